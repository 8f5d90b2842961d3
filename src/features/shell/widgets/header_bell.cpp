/*
 * Paints a fixed-size button whose badge follows one stored number. setCount keeps the number and
 * asks for a repaint; paintEvent then draws from back to front: focus ring, faint disc, icon and,
 * for a positive number, the badge. Colours are read from the theme at each paint.
 */
#include "features/shell/widgets/header_bell.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/focus_indicator.h"

#include <QPainter>

HeaderBell::HeaderBell(QWidget *parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("HeaderBell"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("الإشعارات"));
    setToolTip(QStringLiteral("الإشعارات"));
    setFixedSize(sizeHint());
}

void HeaderBell::setCount(int count) {
    // An unchanged count ends here, so repeating a value costs neither a repaint nor a new
    // description.
    if (count == m_count) return;
    m_count = count;
    // Zero or less clears the description, in step with paintEvent, which then stops before the
    // badge.
    setAccessibleDescription(count > 0 ? QStringLiteral("%1 غير مقروءة").arg(count) : QString());
    update();
}

void HeaderBell::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (hasFocus()) FocusIndicator::paint(painter, QRectF(rect()), -1, colors.surface);
    if (underMouse() || hasFocus()) {
        QColor hover = colors.primary;
        hover.setAlphaF(0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
    const int icon = 26;
    painter.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                       AppIcon::pixmap(QStringLiteral("notification"), icon, colors.icon));
    if (m_count <= 0) return;
    // The badge sits on the bell's upper corner at the line's end.
    const QString text = QString::number(m_count);
    QFont font = AppTypography::styled(AppTypography::Style::labelMedium, 10, 700);
    const QFontMetrics metrics(font);
    const int badgeHeight = 18;
    // Never narrower than high: a text 7 wide gives max(18, 15) = 18, a circle; one 21 wide gives
    // 29, a pill.
    const int badgeWidth = std::max(badgeHeight, metrics.horizontalAdvance(text) + 8);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Painter coordinates are not mirrored by the layout direction, so the side is picked by hand.
    const QRect badge(rtl ? 2 : width() - badgeWidth - 2, 3, badgeWidth, badgeHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.error);
    painter.drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
    painter.setPen(colors.onPrimary);
    painter.setFont(font);
    painter.drawText(badge, Qt::AlignCenter, text);
}
