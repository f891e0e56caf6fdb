#include "utils/app_style.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

#include "utils/theme.h"
#include "utils/trace.h"

namespace {

void loadQtTranslations(QApplication &app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), folder))
        QApplication::installTranslator(translator);
    else
        trace(QStringLiteral("translations: qtbase_zh_CN not found in ") + folder);
}

QPalette lightPalette() {
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, theme::background);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, theme::primary);
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::WindowText, theme::text);
    palette.setColor(QPalette::Text, theme::text);
    return palette;
}

}  // namespace

void applyAppStyle(QApplication &app) {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    loadQtTranslations(app);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(lightPalette());
    // Fusion draws a scrollbar's handle a shade lighter than the button colour: with this
    // palette's white buttons it vanishes into the page, and the bar looks as if it did not move.
    QPalette scrollBars = lightPalette();
    scrollBars.setColor(QPalette::Button, QColor(0xB8, 0xB8, 0xB8));
    QApplication::setPalette(scrollBars, "QScrollBar");
}
