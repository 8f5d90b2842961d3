#include "core/widgets/hover_scale_handler.h"

#include "core/theme/app_theme.h"
#include "core/widgets/clickable_accessibility.h"
#include "core/widgets/focus_indicator.h"
#include "core/widgets/transform_effect.h"

#include <QPainter>
#include <QPainterPath>

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// A rounded ring over the whole card, drawn above its content; lets the mouse through.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget *card)
        : QWidget(card) {
        setObjectName(QStringLiteral("FocusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        card->installEventFilter(this);
        setGeometry(card->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }

    void paintEvent(QPaintEvent *) override {
        // Cards are surfaces on the page: the ring stands out from both. A handler on a dark band
        // names its ground (property "focusBackdrop") so that the ring stands out from that.
        QPainter painter(this);
        const auto *handler = static_cast<const HoverScaleHandler *>(parentWidget());
        const QVariant backdrop = handler->property("focusBackdrop");
        const int inset = handler->ringInset();
        // A ring inside a card lies on the card's surface; one round an inset child, on the page.
        const ThemeColors &colors = AppTheme::instance()->colors();
        const QColor ground = backdrop.isValid() ? backdrop.value<QColor>()
                              : inset > 0        ? colors.pageBackground
                                                 : colors.surface;
        QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        // A grown card is drawn scaled about its centre, this ring with it: drawn as much smaller,
        // it lands on the card's resting edge, which the card's container never cuts off.
        if (const qreal scale = handler->currentScale(); inset == 0 && scale > 1.0) {
            const qreal dx = ring.width() * (1.0 - 1.0 / scale) / 2;
            const qreal dy = ring.height() * (1.0 - 1.0 / scale) / 2;
            ring.adjust(dx, dy, -dx, -dy);
        }
        FocusIndicator::paint(painter, ring, handler->ringRadius(), ground);
    }
};

} // namespace

HoverScaleHandler::HoverScaleHandler(QWidget *child, std::function<void()> action, QWidget *parent)
    : QWidget(parent)
    , m_child(child) {
    ClickableAccessibility::install();
    setObjectName(QStringLiteral("HoverScaleHandler"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child) layout->addWidget(child);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kDurationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyScale(value.toReal()); });
    setAction(std::move(action));
}

void HoverScaleHandler::keepGrowthInside(qreal childRadius) {
    m_keepInside = true;
    m_childRadius = childRadius;
    updateInsets();
}

// The room is worked out from the handler's own size (what grows), and only ever widened, so that
// a container that gives the handler a little more room for it cannot make it shrink back and forth.
void HoverScaleHandler::updateInsets() {
    if (!m_keepInside) return;
    constexpr int kGap = 2; // between the child and its ring
    QSize size = this->size();
    if (!isVisible() || size.isEmpty())
        size = m_child ? m_child->sizeHint().expandedTo(m_child->minimumSize()) : QSize();
    const int growth = int(std::ceil(std::max(size.width(), size.height()) * (kHoverScale - 1.0) / 2.0)) + 1;
    // Only a handler Tab reaches draws a ring.
    const int ring = isClickable() ? int(std::ceil(FocusIndicator::kWidth)) + kGap : 0;
    m_ringRadius = m_childRadius < 0 ? -1 : m_childRadius + ring;
    if (growth <= m_ringInset && ring == m_ringSpace) return;
    m_ringInset = std::max(growth, m_ringInset);
    m_ringSpace = ring;
    const int inset = m_ringInset + ring;
    layout()->setContentsMargins(inset, inset, inset, inset);
    if (m_focusRing) m_focusRing->update();
}

void HoverScaleHandler::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateInsets();
}

void HoverScaleHandler::setAction(std::function<void()> action) {
    m_action = std::move(action);
    updateInsets();
    // Reached with Tab, not taken by a click: a clicked card must shrink back when the pointer leaves.
    setFocusPolicy(m_action ? Qt::TabFocus : Qt::NoFocus);
    // Only what does something when clicked shows the hand.
    if (m_action)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void HoverScaleHandler::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    growTo(kHoverScale);
    QWidget::enterEvent(event);
}

void HoverScaleHandler::leaveEvent(QEvent *event) {
    m_hovered = false;
    if (!m_keyboardFocus) growTo(1.0);
    QWidget::leaveEvent(event);
}

void HoverScaleHandler::focusInEvent(QFocusEvent *event) {
    // Only focus reached from the keyboard shows: a window that merely became active does not
    // make its first card look hovered.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (m_keyboardFocus) growTo(kHoverScale);
    showFocusRing(m_keyboardFocus);
    QWidget::focusInEvent(event);
}

void HoverScaleHandler::focusOutEvent(QFocusEvent *event) {
    m_keyboardFocus = false;
    showFocusRing(false);
    if (!m_hovered) growTo(1.0);
    QWidget::focusOutEvent(event);
}

void HoverScaleHandler::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void HoverScaleHandler::mouseReleaseEvent(QMouseEvent *event) {
    const bool wasPressed = m_pressed;
    m_pressed = false;
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        activate();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void HoverScaleHandler::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_action) {
            activate();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void HoverScaleHandler::activate() {
    Q_EMIT clicked();
    if (m_action) m_action();
}

void HoverScaleHandler::showFocusRing(bool shown) {
    if (!shown) {
        delete m_focusRing;
        m_focusRing = nullptr;
        return;
    }
    if (!m_focusRing) m_focusRing = new FocusRing(this);
    m_focusRing->raise();
    m_focusRing->show();
}

void HoverScaleHandler::growTo(qreal target) {
    if (qFuzzyCompare(target, m_scale) && m_animation->state() != QAbstractAnimation::Running) return;
    m_animation->stop();
    m_animation->setStartValue(m_scale);
    m_animation->setEndValue(target);
    m_animation->start();
}

void HoverScaleHandler::applyScale(qreal scale) {
    m_scale = scale;
    if (m_focusRing) m_focusRing->update();
    // At rest nothing extra is drawn: the effect costs an off-screen pass, so it only lives
    // while the handler is grown or growing.
    if (qFuzzyCompare(scale, 1.0))
        m_transform.reset();
    else
        m_transform.setScale(scale);
}
