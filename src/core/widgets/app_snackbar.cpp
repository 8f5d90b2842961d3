/*
 * Shows short coloured notices that slide into a window, stay a while, slide out and delete
 * themselves. The show functions meet in AppSnackbar::show(), which finds the window, puts a
 * TopSnackBarWidget on its overlay's notice layer and calls start(). From there the widget runs
 * itself: slide() animates m_y, place() turns m_y into a geometry, and a timer calls leave(). No
 * list of notices is kept; notices() reads them back from the layer's children. The display time
 * is one setting for the whole process, which tests can shorten and a hook resets.
 */
#include "core/widgets/app_snackbar.h"

#include "core/theme/app_style.h"
#include "core/utils/test_hooks.h"

#include "core/cache/auth_helper.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/overlay_host.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// Returns a reference, so setDisplayDuration() writes through it to the same variable that
// displayDuration() reads.
int &displayMsSetting() {
    static int ms = AppSnackbar::kDisplayMs;
    return ms;
}

QString iconOf(TopSnackBarWidget::Kind kind) {
    switch (kind) {
    case TopSnackBarWidget::Kind::Error:
        return QStringLiteral("error_outline");
    case TopSnackBarWidget::Kind::Success:
        return QStringLiteral("check_circle_outline");
    case TopSnackBarWidget::Kind::Info:
        return QStringLiteral("info_outline");
    }
    return {};
}

// The given context wins, then the navigator's window, then the active window, then the first
// visible top-level window that is neither a tooltip nor a popup. A navigator that is null or not
// a widget fails the cast and the search goes on. Null means there is nowhere to show a notice.
QWidget *rootWindow(QWidget *context) {
    if (context) return context->window();
    if (auto *navigator = qobject_cast<QWidget *>(AuthHelper::navigatorKey())) return navigator->window();
    if (QWidget *active = QApplication::activeWindow()) return active;
    const auto windows = QApplication::topLevelWidgets();
    const auto visible = std::find_if(windows.cbegin(), windows.cend(), [](QWidget *w) {
        return w->isVisible() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup;
    });
    return visible == windows.cend() ? nullptr : *visible;
}

// A notice is an alert to assistive technology: its role says so, its name is the message, and
// its arrival is announced without taking the focus from what the user is doing.
class AccessibleNotice : public QAccessibleWidget {
public:
    explicit AccessibleNotice(QWidget *notice)
        : QAccessibleWidget(notice, QAccessible::AlertMessage) {}

    // The name is read from the widget at each query. The cast holds because noticeFactory()
    // creates this interface only for a TopSnackBarWidget.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<const TopSnackBarWidget *>(widget())->message();
        return QAccessibleWidget::text(t);
    }
};

// Qt offers the class name of an object that needs an interface; null leaves it to other factories
// or the default. The string must match the class's name: if the two part, notices lose the alert
// role without any error.
QAccessibleInterface *noticeFactory(const QString &className, QObject *object) {
    if (className == QLatin1String("TopSnackBarWidget") && object && object->isWidgetType())
        return new AccessibleNotice(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

TopSnackBarWidget::TopSnackBarWidget(Kind kind, const QString &message, QWidget *noticeLayer)
    : QWidget(noticeLayer)
    , m_kind(kind)
    , m_message(message) {
    // The static runs the lambda once, with the first notice, so the factory is installed before
    // any notice announces itself.
    static const bool accessible = [] {
        QAccessible::installFactory(&noticeFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("TopSnackBarWidget"));
    // Clicks go through the notice to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(message);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);

    m_icon = new QLabel(this);
    m_icon->setPixmap(AppIcon::pixmap(iconOf(kind), 24, Qt::white));
    m_icon->setFixedSize(24, 24);
    row->addWidget(m_icon, 0, Qt::AlignTop);

    m_text = new QLabel(message, this);
    // Messages may come from the server: never interpret them as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 15, 700));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_text->setPalette(palette);
    AppStyle::setTone(m_text, AppStyle::Tone::OnColor);
    row->addWidget(m_text, 1);

    // The layer's size is outside any layout of this widget, so its resize events are watched to
    // keep the band centred and its width right.
    noticeLayer->installEventFilter(this);
}

QColor TopSnackBarWidget::colour() const {
    QRgb base = AppColors::primary;
    switch (m_kind) {
    case Kind::Error:
        base = AppColors::error;
        break;
    case Kind::Success:
        base = AppColors::success;
        break;
    case Kind::Info:
        break;
    }
    // Deep enough for the white text on it to read at 4.5:1.
    return Contrast::readable(QColor(base), QColor(Qt::white));
}

void TopSnackBarWidget::start(int displayMs) {
    m_y = 0;
    place(); // sizes the band for the layer's width, so its height is known
    m_y = hiddenY();
    place();
    show();
    raise();
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
    // OutElastic runs past its end value and swings back, so the band overshoots its resting place
    // before it settles.
    QEasingCurve elastic(QEasingCurve::OutElastic);
    elastic.setAmplitude(1.0);
    elastic.setPeriod(0.4);
    slide(restingY(), kEntranceMs, elastic, {});
    // The time counts from here, so the entrance is part of displayMs. With the widget as context,
    // the timer does nothing if the widget is destroyed first.
    QTimer::singleShot(displayMs, this, [this] { leave(); });
}

void TopSnackBarWidget::leave() {
    // A second call would start the exit slide again from wherever the band is.
    if (m_leaving) return;
    m_leaving = true;
    slide(hiddenY(), kExitMs, QEasingCurve(QEasingCurve::InCubic), [this] {
        hide();
        deleteLater();
    });
}

// Starts from the current m_y, so an exit that interrupts the entrance does not jump. An animation
// stopped before its end does not emit finished, so the `done` of an interrupted slide is not run.
void TopSnackBarWidget::slide(int toY, int ms, const QEasingCurve &curve, std::function<void()> done) {
    if (m_animation) m_animation->stop();
    auto *animation = new QVariantAnimation(this);
    m_animation = animation;
    animation->setStartValue(m_y);
    animation->setEndValue(qreal(toY));
    animation->setDuration(ms);
    animation->setEasingCurve(curve);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_y = value.toReal();
        place();
    });
    if (done) connect(animation, &QVariantAnimation::finished, this, std::move(done));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Takes the vertical place from m_y and works out the rest from the layer, so it can be called at
// any moment of a slide. A layer 400 wide gives 400 - 32 = 368, if kMaxWidth allows, with 16 free
// on each side; below 32 the width is 0, not negative. The height follows the width because the
// text wraps.
void TopSnackBarWidget::place() {
    QWidget *layer = parentWidget();
    const int width = std::max(0, std::min(kMaxWidth, layer->width() - 32));
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry((layer->width() - width) / 2, qRound(m_y), width, height);
}

bool TopSnackBarWidget::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    // The event is only observed; the layer still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void TopSnackBarWidget::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn in by half a pixel so that the smoothed edge stays inside the widget.
    const QRectF band = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(band, 12, 12);
    painter.fillPath(path, colour());
}

void AppSnackbar::showError(QWidget *context, const QString &message) {
    show(context, TopSnackBarWidget::Kind::Error, message);
}

void AppSnackbar::showSuccess(QWidget *context, const QString &message) {
    show(context, TopSnackBarWidget::Kind::Success, message);
}

void AppSnackbar::showInfo(QWidget *context, const QString &message) {
    show(context, TopSnackBarWidget::Kind::Info, message);
}

// Zero or less restores the default, which the test hook below relies on. The value is read when a
// notice starts, so those already up keep their time.
void AppSnackbar::setDisplayDuration(int ms) {
    displayMsSetting() = ms > 0 ? ms : kDisplayMs;
}

namespace {
// Registered during static initialisation; the lambda itself runs only when the hooks are reset.
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("AppSnackbar", [] { AppSnackbar::setDisplayDuration(0); });
} // namespace

int AppSnackbar::displayDuration() {
    return displayMsSetting();
}

void AppSnackbar::show(QWidget *context, TopSnackBarWidget::Kind kind, const QString &message) {
    QWidget *window = rootWindow(context);
    OverlayHost *host = window ? OverlayHost::of(window) : nullptr;
    if (!host) {
        qWarning("AppSnackbar: no window to show a notice in");
        return;
    }
    // The layer is the parent and owns the notice, which normally deletes itself after its exit.
    // Earlier notices are not ended here, so several can be up at once, the newest raised above
    // the others.
    auto *notice = new TopSnackBarWidget(kind, message, host->noticeLayer());
    notice->start(displayDuration());
}

QList<TopSnackBarWidget *> AppSnackbar::notices(QWidget *context) {
    QWidget *window = rootWindow(context);
    if (!window) return {};
    // Only a host that is a direct child of the window counts; without one the list is empty.
    auto *host = window->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly);
    if (!host) return {};
    QList<TopSnackBarWidget *> list;
    // A notice that has finished leaving is hidden before its deferred deletion, so the visibility
    // test leaves it out. Notices in a window that is not shown are left out too.
    for (QObject *child : host->noticeLayer()->children())
        if (auto *notice = qobject_cast<TopSnackBarWidget *>(child); notice && notice->isVisible())
            list.append(notice);
    return list;
}

QStringList AppSnackbar::visibleMessages(QWidget *context) {
    QStringList messages;
    for (const TopSnackBarWidget *notice : notices(context))
        messages.append(notice->message());
    return messages;
}
