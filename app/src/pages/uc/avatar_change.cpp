#include "pages/uc/avatar_change.h"

#include <QFileDialog>
#include <QImageReader>

#include "navigator.h"
#include "pages/uc/avatar.h"
#include "pages/uc/crop_image.h"
#include "registry.h"

namespace {

QString chooseImage(QWidget *parent) {
    if (const ImageChooser *chooser = Registry::tryFind<ImageChooser>())
        return chooser->choose(parent);
    return QFileDialog::getOpenFileName(parent, QString(), QString(),
                                        QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
}

// A camera's photo is read scaled down to at most Avatar::largestSide a side, keeping its shape:
// at full size one of 8000 × 6000 would hold some 190 MB while it is cropped.
QImage readForCropping(const QString &path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (size.width() > Avatar::largestSide || size.height() > Avatar::largestSide)
        reader.setScaledSize(size.scaled(Avatar::largestSide, Avatar::largestSide, Qt::KeepAspectRatio));
    return reader.read();
}

}  // namespace

void startAvatarChange(QWidget *from) {
    const QString path = chooseImage(from);
    if (path.isEmpty())
        return;
    QImage image = readForCropping(path);
    if (image.isNull())
        return;  // not an image after all: there is nothing to crop
    Registry::find<Navigator>().push(new CropImage(std::move(image)));
}
