#include "pages/uc/avatar_change.h"

#include <QFile>
#include <QFileDialog>

#include "registry.h"

namespace {

QString chooseImage(QWidget *parent) {
    if (const ImageChooser *chooser = Registry::tryFind<ImageChooser>())
        return chooser->choose(parent);
    return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                        QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
}

}  // namespace

void startAvatarChange(QWidget *from) {
    const QString path = chooseImage(from);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    Q_UNUSED(bytes);  // the crop page takes them
}
