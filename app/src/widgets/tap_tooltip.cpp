/*
 * Keeps one label per host and reuses it for each text, moving it and restarting its hide timer.
 * Signs registered through explain lead to showAt on a click or a long press.
 */
#include "widgets/tap_tooltip.h"

#include <QAbstractButton>

#include "widgets/long_press.h"

TapTooltip::TapTooltip(QWidget *host) : QLabel(host) {
    setObjectName(QStringLiteral("tapTooltip"));
    setAlignment(Qt::AlignCenter);
    // Taps go through the tip to whatever it covers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("#tapTooltip { color: white; font-size: 12px; font-weight: bold;"
                                 " background: rgba(33, 33, 33, 220); border-radius: 6px; padding: 4px 8px; }"));
    hide();
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(shownMs);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
}

void TapTooltip::showAt(const QString &text, const QPoint &anchor) {
    setText(text);
    // The size must fit the new text before the position is worked out from it.
    adjustSize();
    const QWidget *host = parentWidget();
    // With a host of 200, a tip of 80 and an anchor at 190, 150 is cut to 120. A tip wider than
    // its host starts at 0.
    const int x = qBound(0, anchor.x() - width() / 2, qMax(0, host->width() - width()));
    const int y = qBound(0, anchor.y() - height() - 8, qMax(0, host->height() - height()));
    move(x, y);
    show();
    raise();
    hideTimer_.start();
}

void TapTooltip::explain(QAbstractButton *sign, const QString &text, Trigger trigger) {
    sign->setToolTip(text);
    // Mapped when shown, so a sign that has moved is still met; it must be a descendant of the
    // host.
    const auto show = [this, sign, text] { showAt(text, sign->mapTo(parentWidget(), QPoint(sign->width() / 2, 0))); };
    if (trigger == Trigger::Click)
        connect(sign, &QAbstractButton::clicked, this, show);
    else
        onLongPress(sign, show);
}
