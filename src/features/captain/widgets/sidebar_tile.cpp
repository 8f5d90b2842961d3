/*
 * Paints and animates one sidebar row by hand. The state splits in two: m_active is the logical
 * answer and changes at once, while m_activeness trails it between 0 and 1 and supplies the
 * colours in paintEvent(). Setters change state and ask for a repaint, and the animation does the
 * same on each step. The label lives in the button's own text(), which sizing, tooltip and
 * painting all read.
 */
#include "features/captain/widgets/sidebar_tile.h"

#include "core/routes/navigator.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_icon.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr qreal kRadius = 12;
// With the 12 px side margins of SidebarContent, a 72 px bar leaves 48, and 13 + 22 + 13 = 48.
constexpr int kPadding = 13; // the icon sits in the middle of the 72 wide collapsed bar

// Mixes each channel linearly, alpha included: t = 0 gives a, t = 1 gives b, and 0.2 to 0.6 at t =
// 0.5 gives 0.4.
QColor blend(const QColor &a, const QColor &b, qreal t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
} // namespace

SidebarTile::SidebarTile(const QString &icon, const QString &label, bool isLogout, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_logout(isLogout) {
    setObjectName(isLogout ? QStringLiteral("SidebarSignOut") : QStringLiteral("SidebarTile"));
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(AppTypography::styled(AppTypography::Style::labelLarge, 16, 700));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_fade = new QVariantAnimation(this);
    m_fade->setDuration(kFadeMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_activeness = value.toReal();
        update();
    });
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void SidebarTile::setActive(bool active) {
    if (m_logout) active = false; // signing out is an action, never a place
    if (active == m_active) return;
    m_active = active;
    setProperty("active", active);
    // Stopped before either path below, because a running fade would go on overwriting
    // m_activeness.
    m_fade->stop();
    // Kept as qreal so both ends of the animation hold the same type, which QVariantAnimation
    // needs to interpolate.
    const qreal target = active ? 1 : 0;
    if (!Navigator::animationsEnabled() || !isVisible()) {
        m_activeness = target;
        update();
        return;
    }
    // Starts from the colour now on screen: a row switched off at 0.4 fades from 0.4 to 0, with no
    // jump to full colour first.
    m_fade->setStartValue(m_activeness);
    m_fade->setEndValue(target);
    m_fade->start();
}

void SidebarTile::setLabelShown(bool shown) {
    if (shown == m_labelShown) return;
    m_labelShown = shown;
    setToolTip(shown ? QString() : text());
    updateGeometry();
    update();
}

QColor SidebarTile::labelColourAt(qreal activeness) const {
    const ThemeColors &c = AppTheme::instance()->colors();
    const QColor idle = Contrast::readable(m_logout ? c.error : c.textMain, c.surface);
    return blend(idle, c.onPrimary, activeness);
}

QColor SidebarTile::fillColourAt(qreal activeness) const {
    const ThemeColors &c = AppTheme::instance()->colors();
    // Starts from the brand colour at zero alpha, so only the opacity changes during the fade, not
    // the hue.
    QColor none = c.primary;
    none.setAlphaF(0);
    return blend(none, c.primary, activeness);
}

QColor SidebarTile::labelColour() const {
    return labelColourAt(m_active ? 1 : 0);
}

QColor SidebarTile::fillColour() const {
    return fillColourAt(m_active ? 1 : 0);
}

QSize SidebarTile::sizeHint() const {
    const int label = m_labelShown ? fontMetrics().horizontalAdvance(text()) + 14 : 0;
    return {kPadding * 2 + kIconSize + label, kHeight};
}

// Leaves out the label even when it is shown, so the layout may go down to 48 px and paintEvent()
// cuts the text.
QSize SidebarTile::minimumSizeHint() const {
    return {kPadding * 2 + kIconSize, kHeight};
}

void SidebarTile::paintEvent(QPaintEvent *) {
    const ThemeColors &c = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);

    QColor fill = fillColourAt(m_activeness);
    if ((m_hovered || isDown()) && m_activeness < 1) {
        QColor tint = c.primary;
        tint.setAlphaF(isDown() ? 0.16f : 0.08f);
        // The tint shows only where the row has no fill yet; once a fade has made the fill
        // visible, the fill wins.
        fill = fill.alpha() == 0 ? tint : fill;
    }
    painter.fillPath(shape, fill);
    if (hasFocus()) {
        // The ring stands out from the sidebar and from the active fill alike.
        const QColor ring = m_active ? c.onPrimary : Contrast::readable(c.amber, c.surface, 3.0);
        painter.setPen(QPen(ring, 2));
        // The 2 px pen is centred on a path 2 px inside the widget, so the ring's outer edge meets
        // the edge of the fill.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }

    const QColor ink = labelColourAt(m_activeness);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const int iconX = rightToLeft ? width() - kPadding - kIconSize : kPadding;
    const QRect iconRect(iconX, (height() - kIconSize) / 2, kIconSize, kIconSize);
    painter.drawPixmap(iconRect, AppIcon::pixmap(m_icon, kIconSize, ink, devicePixelRatioF()));
    if (!m_labelShown) return;
    const int textStart = kPadding + kIconSize + 14;
    // At 236 px wide the text gets 236 - 49 - 13 = 174; at 62 px or less there is no room and only
    // the icon is drawn.
    const int textWidth = width() - textStart - kPadding;
    if (textWidth <= 0) return;
    const QRect textRect =
        rightToLeft ? QRect(kPadding, 0, textWidth, height()) : QRect(textStart, 0, textWidth, height());
    painter.setPen(ink);
    painter.setFont(font());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, textWidth);
    painter.drawText(textRect,
                     Qt::AlignVCenter | Qt::AlignAbsolute | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                         Qt::TextSingleLine,
                     shown);
}

void SidebarTile::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The base class handles Space; accepting the event here keeps Enter from travelling on to
        // a parent widget.
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SidebarTile::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SidebarTile::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
