/*
 * Paints a dashboard figure as a card: icon and optional badge on top, value and title at the
 * bottom. The value is kept in the button's text(), so setValue(), the accessible name and the
 * painting share one copy. Whether an action was given decides if the card takes focus, tints
 * under the pointer and answers Enter. Text sizes are worked out from the current width at each
 * paint, so a resize needs no extra bookkeeping.
 */
#include "features/captain/widgets/stat_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/card_painting.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int kPadding = 14;
constexpr int kIconSize = 24;
constexpr int kCircle = 44;
constexpr int kValueSize = 18;
constexpr int kTitleSize = 11;
constexpr int kSmallest = 8;
constexpr qreal kRadius = 16;
} // namespace

StatCard::StatCard(const QString &title, const QString &value, const QString &icon, const QString &badge,
                   std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
    , m_icon(icon)
    , m_badge(badge)
    , m_action(std::move(action)) {
    setObjectName(QStringLiteral("StatCard"));
    setText(value);
    // Tests the member, not the parameter, which has been moved from by now.
    setFocusPolicy(m_action ? Qt::StrongFocus : Qt::NoFocus);
    if (m_action) {
        setCursor(Qt::PointingHandCursor);
        connect(this, &QAbstractButton::clicked, this, [this] { m_action(); });
    }
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
    updateAccessibleName();
}

void StatCard::setValue(const QString &value) {
    if (value == text()) return;
    setText(value);
    // The accessible name contains the value, so it is rebuilt with each change.
    updateAccessibleName();
    update();
}

void StatCard::updateAccessibleName() {
    setAccessibleName(m_title + QStringLiteral(": ") + text());
    setAccessibleDescription(m_badge);
}

// A 180 px card gives 180 - 28 = 152; one under 28 px gives 0, not a negative width.
int StatCard::innerWidth() const {
    return std::max(0, width() - 2 * kPadding);
}

// Steps down one pixel at a time and returns the first size at which the text fits. For the value
// that means 18 down to 9; 8 is returned without measuring, so the text may still be too wide and
// paintEvent() cuts it with an ellipsis.
int StatCard::fittedSize(const QString &shown, int pixelSize, int weight, int available) const {
    for (int size = pixelSize; size > kSmallest; --size) {
        const QFont f = AppTypography::styled(AppTypography::Style::bodyMedium, size, weight);
        if (QFontMetrics(f).horizontalAdvance(shown) <= available) return size;
    }
    return kSmallest;
}

int StatCard::valuePixelSize() const {
    return fittedSize(text(), kValueSize, 700, innerWidth());
}

int StatCard::titlePixelSize() const {
    return fittedSize(m_title, kTitleSize, 500, innerWidth());
}

QSize StatCard::sizeHint() const {
    return {180, 130};
}

QSize StatCard::minimumSizeHint() const {
    return {80, 80};
}

void StatCard::paintEvent(QPaintEvent *) {
    // Gets the widget instead of a painter, so it runs before the local QPainter begins; a widget
    // takes one active painter at a time.
    CardPainting::paintSurface(this, kRadius);
    const ThemeColors &c = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    if (m_action && (m_hovered || isDown())) {
        QColor tint = c.primary;
        tint.setAlphaF(isDown() ? 0.10f : 0.05f);
        QPainterPath shape;
        shape.addRoundedRect(box, kRadius, kRadius);
        painter.fillPath(shape, tint);
    }
    if (hasFocus()) {
        painter.setPen(QPen(Contrast::readable(c.amber, c.surface, 3.0), 2));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
    }

    // The icon in its grey circle, at the start edge.
    const QColor circle = c.isDark ? c.pageBackground : c.divider;
    const int circleX = rightToLeft ? width() - kPadding - kCircle : kPadding;
    const QRect circleRect(circleX, kPadding, kCircle, kCircle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(circle);
    painter.drawEllipse(circleRect);
    // Chosen against the circle, not the card, since the circle is what lies behind the icon.
    const QColor iconColour = Contrast::readable(c.textMain, circle, 3.0);
    QRect iconRect(0, 0, kIconSize, kIconSize);
    iconRect.moveCenter(circleRect.center());
    painter.drawPixmap(iconRect, AppIcon::pixmap(m_icon, kIconSize, iconColour, devicePixelRatioF()));

    if (!m_badge.isEmpty()) {
        // Only this exact text gives amber; any other badge gets the success colour.
        const bool withdraw = m_badge == kWithdrawBadge;
        QColor tint = withdraw ? c.amber : c.success;
        // At 0.18, a surface channel of 1.0 under a tint of 0.5 comes out as 0.82 + 0.09 = 0.91 in
        // the mix below.
        tint.setAlphaF(0.18f);
        // The tint over the card, for the contrast of the badge's text.
        const QColor under =
            QColor::fromRgbF(float(c.surface.redF() * (1 - tint.alphaF()) + tint.redF() * tint.alphaF()),
                             float(c.surface.greenF() * (1 - tint.alphaF()) + tint.greenF() * tint.alphaF()),
                             float(c.surface.blueF() * (1 - tint.alphaF()) + tint.blueF() * tint.alphaF()));
        const QColor ink = Contrast::readable(withdraw ? c.amber.darker(170) : c.success, under);
        const QFont badgeFont = AppTypography::styled(AppTypography::Style::labelMedium, 11, 700);
        // Leaves 10 px on each side of the text. A 40 px text makes the pill 60 wide, so on a 180
        // px card it starts at 106, or at 14 right to left. Its top is 14 + (44 - 24) / 2 = 24,
        // level with the circle's middle.
        const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(m_badge) + 20;
        const int badgeX = rightToLeft ? kPadding : width() - kPadding - badgeWidth;
        const QRect badgeRect(badgeX, kPadding + (kCircle - 24) / 2, badgeWidth, 24);
        painter.setBrush(tint);
        // The pen is still off from the circle, so the pill has no outline.
        painter.drawRoundedRect(badgeRect, 12, 12);
        painter.setPen(ink);
        painter.setFont(badgeFont);
        painter.drawText(badgeRect, Qt::AlignCenter, m_badge);
    }

    // The value, then the title, at the bottom of the tile.
    // Physical sides (AlignAbsolute): a right-to-left painter would mirror them again.
    const int textAlign = (rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                          Qt::AlignVCenter | Qt::TextSingleLine;
    const QFont valueFont = AppTypography::styled(AppTypography::Style::h4, valuePixelSize(), 700);
    const QFont titleFont = AppTypography::styled(AppTypography::Style::bodySmall, titlePixelSize(), 500);
    const int titleHeight = QFontMetrics(titleFont).height();
    const int valueHeight = QFontMetrics(valueFont).height();
    // Placed from the bottom up: with a height of 130 and lines of 14 and 22, the title starts at
    // 102 and the value at 102 - 4 - 22 = 76.
    const QRect titleRect(kPadding, height() - kPadding - titleHeight, innerWidth(), titleHeight);
    const QRect valueRect(kPadding, titleRect.top() - 4 - valueHeight, innerWidth(), valueHeight);
    painter.setFont(valueFont);
    // On a card without a badge the pen is still off from the circle, and text drawn with it would
    // not appear.
    painter.setPen(Contrast::readable(c.primary, c.surface));
    painter.drawText(valueRect, textAlign,
                     QFontMetrics(valueFont).elidedText(text(), Qt::ElideRight, innerWidth()));
    painter.setFont(titleFont);
    painter.setPen(Contrast::readable(c.textSecondary, c.surface));
    painter.drawText(titleRect, textAlign,
                     QFontMetrics(titleFont).elidedText(m_title, Qt::ElideRight, innerWidth()));
}

void StatCard::keyPressEvent(QKeyEvent *event) {
    // Enter presses only a card with an action; otherwise the key goes on to the base class.
    if (m_action && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void StatCard::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StatCard::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
