#include "pages/uc/avatar_change.h"

#include <QFile>
#include <QFileDialog>

#include "navigator.h"
#include "pages/uc/crop_image.h"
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
    QImage image = QImage::fromData(file.readAll());
    if (image.isNull())
        return;  // not an image after all: there is nothing to crop
    Registry::find<Navigator>().push(new CropImage(std::move(image)));
}
