#include "pages/uc/edit_bar.h"

#include <QPushButton>

#include "components/layout/app_bar.h"
#include "utils/theme.h"

EditBar createEditBar(const QString &title) {
    auto *save = new QPushButton(QStringLiteral("保存"));
    save->setObjectName(QStringLiteral("editSave"));
    save->setFlat(true);
    save->setCursor(Qt::PointingHandCursor);
    // Disabled, it is the grey text of an action that cannot be taken yet.
    save->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 16px; border: none; padding: 0 12px; }"
                                       "QPushButton:disabled { color: #9E9E9E; }")
                            .arg(theme::primary.name()));
    return {createAppbar(title, nullptr, save), save};
}
