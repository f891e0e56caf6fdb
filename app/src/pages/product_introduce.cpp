/*
 * Stacks a carousel of pictures over a fixed band whose button opens the login page. The
 * constructor fills the carousel before setting its interval, then adds the band made by
 * buildBand().
 */
#include "pages/product_introduce.h"

#include <QPushButton>

#include "navigator.h"
#include "registry.h"
#include "utils/theme.h"
#include "widgets/carousel.h"
#include "widgets/fitted_image.h"

ProductIntroduce::ProductIntroduce(QWidget *parent) : QWidget(parent), carousel_(new Carousel(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The picture resources are numbered from 1, so this loads product1.svg to product5.svg;
    // raising imageCount needs a matching resource.
    for (int i = 1; i <= imageCount; ++i)
        carousel_->addPage(new FittedImage(QStringLiteral(":/images/product%1.svg").arg(i)));
    carousel_->setAutoAdvanceInterval(autoAdvanceMs);
    // The stretch gives the carousel all the height that the 50-pixel band leaves.
    layout->addWidget(carousel_, 1);
    layout->addWidget(buildBand());
}

QWidget *ProductIntroduce::buildBand() {
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("productBand"));
    band->setFixedHeight(50);
    band->setAttribute(Qt::WA_StyledBackground);
    // The selector names the band, so the background is not passed on to the button inside it.
    band->setStyleSheet(QStringLiteral("#productBand { background: %1; }").arg(theme::primary.name()));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);
    auto *login = new QPushButton(QStringLiteral("轻松管理您的全球资产配置之旅>>"), band);
    login->setObjectName(QStringLiteral("productLogin"));
    login->setFlat(true);
    login->setCursor(Qt::PointingHandCursor);
    login->setStyleSheet(QStringLiteral("QPushButton { color: white; font-size: 16px; font-weight: bold; "
                                        "border: none; background: transparent; padding: 0 12px; }"));
    // The navigator is looked up at the click, so it need not be registered while this page is
    // built.
    connect(login, &QPushButton::clicked, this, [] { Registry::find<Navigator>().toNamed(QStringLiteral("/login")); });
    row->addWidget(login, 0, Qt::AlignCenter);
    return band;
}
