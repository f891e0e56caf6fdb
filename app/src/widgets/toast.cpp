#include "widgets/toast.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>

#include "utils/icons.h"
#include "utils/theme.h"

namespace {
constexpr int fadeMs = 250;
constexpr int windowMargin = 24;  // kept clear on each side of the window
// A glance, then about four characters a second, up to a limit for a text nobody reads whole.
constexpr double glanceSeconds = 1.0;
constexpr double secondsPerChar = 0.25;
constexpr double longestSeconds = 10.0;
const QColor errorRed(0xD3, 0x2F, 0x2F);

QColor colourOf(Toast::Kind kind) { return kind == Toast::Kind::Error ? errorRed : theme::primary; }

double readingSeconds(const QString &text) {
    return std::min(glanceSeconds + secondsPerChar * double(text.size()), longestSeconds);
}
}

Toast::Toast(QWidget *window) : window_(window) {
    view_ = new QWidget(window);
    view_->setObjectName(QStringLiteral("toast"));
    view_->setAttribute(Qt::WA_TransparentForMouseEvents);
    view_->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(view_);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(8);
    icon_ = new QLabel(view_);
    label_ = new QLabel(view_);
    label_->setWordWrap(true);
    // The icon keeps its own size; a long text takes the rest of the row and wraps beside it.
    icon_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(icon_);
    row->addWidget(label_, 1);
    opacity_ = new QGraphicsOpacityEffect(view_);
    view_->setGraphicsEffect(opacity_);
    view_->hide();

    fade_ = new QPropertyAnimation(opacity_, "opacity", this);
    fade_->setDuration(fadeMs);
    fade_->setStartValue(1.0);
    fade_->setEndValue(0.0);
    connect(fade_, &QPropertyAnimation::finished, this, &Toast::finish);

    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Toast::fadeOut);
    window->installEventFilter(this);
}

Toast::~Toast() {
    if (window_)
        delete view_;
}

void Toast::show(const QString &text, double seconds, Kind kind) {
    queue_.enqueue({text, seconds, kind});
    if (!showing_)
        showNext();
}

void Toast::showNext() {
    if (queue_.isEmpty() || !window_)
        return;
    const Request request = queue_.dequeue();
    showing_ = true;
    current_ = request.text;
    kind_ = request.kind;
    const QColor colour = colourOf(kind_);
    const bool error = kind_ == Kind::Error;
    icon_->setPixmap(iconPixmap(error ? IconKind::Error : IconKind::Info, 20, colour));
    view_->setStyleSheet(QStringLiteral("#toast { background: %1; border-radius: 6px; }")
                             .arg(error ? QStringLiteral("rgba(255, 235, 238, 235)") : QStringLiteral("rgba(255, 255, 255, 220)")));
    label_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; color: %1;").arg(colour.name()));
    label_->setText(request.text);
    opacity_->setOpacity(1.0);
    place();
    view_->show();
    view_->raise();
    asked_ = request.seconds;
    timer_.start(static_cast<int>(std::max(request.seconds, readingSeconds(request.text)) * 1000));
    Q_EMIT shown(request.text);
}

void Toast::fadeOut() { fade_->start(); }

void Toast::finish() {
    view_->hide();
    showing_ = false;
    const QString text = std::exchange(current_, QString());
    Q_EMIT gone(text);
    showNext();
}

void Toast::place() {
    if (!window_)
        return;
    // As wide as the text needs, but never wider than the window less its margins: a long text
    // wraps onto more lines instead.
    // A wrapping label asks for a narrow width of its own accord: measure the text on one line.
    label_->setWordWrap(false);
    const int natural = view_->sizeHint().width();
    label_->setWordWrap(true);
    const int width = std::min(natural, window_->width() - 2 * windowMargin);
    view_->resize(width, view_->heightForWidth(width));
    const int x = (window_->width() - view_->width()) / 2;
    const int y = window_->height() - view_->height() - window_->height() / 10;
    view_->move(x, y);
}

bool Toast::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}
