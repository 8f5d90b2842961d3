/*
 * Shows one line of text at the bottom of a window and removes it after a set time. showMessage()
 * finds the window, clears earlier bars from its notice layer, then builds, places and shows a new
 * bar and starts its timer. The bar watches its parent layer and places itself again on each
 * resize. An accessibility factory, installed with the first bar, gives it the alert role and its
 * message as name.
 */
#include "core/widgets/bottom_message_bar.h"

#include "core/cache/auth_helper.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_style.h"
#include "core/theme/app_typography.h"
#include "core/utils/test_hooks.h"
#include "core/widgets/overlay_host.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// Lower bound in milliseconds for the display time; 0 leaves the times given to showMessage() as
// they are.
int minimumDisplayMs = 0;
[[maybe_unused]] const bool kHookRegistered =
    TestHooks::add("BottomMessageBar", [] { minimumDisplayMs = 0; });

// Falls back from the context's window to the navigator's, then to the active one. The result is
// null when no window is active, so callers check it.
QWidget *windowOf(QWidget *context) {
    if (context) return context->window();
    if (auto *navigator = qobject_cast<QWidget *>(AuthHelper::navigatorKey())) return navigator->window();
    return QApplication::activeWindow();
}

class AccessibleMessage : public QAccessibleWidget {
public:
    explicit AccessibleMessage(QWidget *bar)
        : QAccessibleWidget(bar, QAccessible::AlertMessage) {}
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<const BottomMessageBar *>(widget())->message();
        return QAccessibleWidget::text(t);
    }
};

// The class name check is what makes the static_cast in AccessibleMessage::text() valid. Null lets
// Qt go on to other factories.
QAccessibleInterface *messageFactory(const QString &className, QObject *object) {
    if (className == QLatin1String("BottomMessageBar") && object && object->isWidgetType())
        return new AccessibleMessage(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

BottomMessageBar::BottomMessageBar(const QString &message, QWidget *noticeLayer)
    : QWidget(noticeLayer)
    , m_message(message) {
    static const bool accessible = [] {
        QAccessible::installFactory(&messageFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setObjectName(QStringLiteral("BottomMessageBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(message);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 14, 20, 14);
    auto *text = new QLabel(message, this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(AppTypography::styled(AppTypography::Style::bodyMedium, 15, 500));
    AppStyle::setTone(text, AppStyle::Tone::OnColor);
    row->addWidget(text);
    // place() depends on the layer's size, so the bar listens for its resizes.
    noticeLayer->installEventFilter(this);
}

void BottomMessageBar::showMessage(QWidget *context, const QString &message, int displayMs) {
    QWidget *window = windowOf(context);
    if (!window) return;
    QWidget *layer = OverlayHost::of(window)->noticeLayer();
    // hide() takes effect at once while deleteLater() waits for the event loop; without it the old
    // and new bars would show together.
    for (BottomMessageBar *old : layer->findChildren<BottomMessageBar *>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    auto *bar = new BottomMessageBar(message, layer);
    bar->place();
    bar->show();
    bar->raise();
    QAccessibleEvent announce(bar, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
    QPointer<BottomMessageBar> guard(bar);
    // With 1500 asked and a minimum of 5000 the bar stays 5000 ms. The bar is the timer's context,
    // so a bar deleted earlier takes its timer along.
    QTimer::singleShot(std::max(displayMs, minimumDisplayMs), bar, [guard] {
        if (!guard) return;
        guard->hide();
        guard->deleteLater();
    });
}

QStringList BottomMessageBar::visibleMessages(QWidget *context) {
    QStringList messages;
    QWidget *window = windowOf(context);
    if (!window) return messages;
    // Replaced bars stay children until they are deleted, so visibility decides.
    for (BottomMessageBar *bar : OverlayHost::of(window)->noticeLayer()->findChildren<BottomMessageBar *>())
        if (bar->isVisible()) messages.append(bar->message());
    return messages;
}

void BottomMessageBar::setMinimumDisplayDuration(int ms) {
    minimumDisplayMs = std::max(ms, 0);
}

void BottomMessageBar::place() {
    QWidget *layer = parentWidget();
    // Leaves 16 pixels at each side of a narrow layer: a width of 400 gives a bar of 368 at x 16,
    // a width of 1000 gives 560 at x 220. The text wraps, so the height follows from this width.
    const int width = std::max(0, std::min(kMaxWidth, layer->width() - 32));
    const int height =
        layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
    setGeometry((layer->width() - width) / 2, layer->height() - height - kBottomMargin, width, height);
}

bool BottomMessageBar::eventFilter(QObject *watched, QEvent *event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

// The same dark band in both themes, so the white text keeps its contrast.
void BottomMessageBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(path, QColor(AppColors::textMainLight));
}
