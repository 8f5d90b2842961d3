/*
 * Paints an icon in one of two layouts: centred on a filled circle, or at the reading start with
 * text after it. The setters store what paintEvent and sizeHint read, so a change that affects the
 * size must also call updateGeometry.
 */
#include "features/course/widgets/icon_chip.h"

#include "core/widgets/app_icon.h"

#include <QPainter>

namespace {
constexpr int kGap = 8;
constexpr int kPad = 6;
} // namespace

IconChip::IconChip(const QString &icon, const QString &text, int iconSize, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_text(text)
    , m_iconSize(iconSize)
    , m_font(font()) {
    // Mouse events pass through to the widget underneath, which handles the press.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconChip::setColours(const QColor &foreground, std::optional<QColor> circle) {
    m_foreground = foreground;
    m_circle = circle;
    update();
}

// Hides QWidget::setFont, which is not virtual: a call through a QWidget pointer leaves m_font,
// and so the drawn text, unchanged.
void IconChip::setFont(const QFont &font) {
    m_font = font;
    updateGeometry();
    update();
}

void IconChip::setText(const QString &text) {
    m_text = text;
    updateGeometry();
    update();
}

void IconChip::setIcon(const QString &icon) {
    m_icon = icon;
    update();
}

QSize IconChip::sizeHint() const {
    // On a circle the text takes no room: a 16 px icon gives 16 + 12 + 4 = 32 px each way.
    if (m_circle) return {m_iconSize + 2 * kPad + 4, m_iconSize + 2 * kPad + 4};
    const QFontMetrics metrics(m_font);
    const int text = m_text.isEmpty() ? 0 : kGap + metrics.horizontalAdvance(m_text);
    return {m_iconSize + text + 2 * kPad, std::max(m_iconSize, metrics.height()) + 2 * kPad};
}

void IconChip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_circle) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*m_circle);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        // QRect::center() rounds down, hence the - 1: in a 32 px square it is 15, and 15 - (8 - 1)
        // = 8 leaves 8 px on both sides of a 16 px icon.
        const QRect icon(rect().center() - QPoint(m_iconSize / 2 - 1, m_iconSize / 2 - 1),
                         QSize(m_iconSize, m_iconSize));
        painter.drawPixmap(icon, AppIcon::pixmap(m_icon, m_iconSize, m_foreground));
        return;
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int y = (height() - m_iconSize) / 2;
    const QRect icon(rtl ? width() - kPad - m_iconSize : kPad, y, m_iconSize, m_iconSize);
    painter.drawPixmap(icon, AppIcon::pixmap(m_icon, m_iconSize, m_foreground));
    if (m_text.isEmpty()) return;
    // The text gets what the icon leaves. At 76 px wide with a 16 px icon, it starts at 21 + 8 =
    // 29 left to right, or ends at 54 - 8 = 46 right to left.
    QRect text = rect().adjusted(kPad, 0, -kPad, 0);
    if (rtl)
        text.setRight(icon.left() - kGap);
    else
        text.setLeft(icon.right() + kGap);
    painter.setPen(m_foreground);
    painter.setFont(m_font);
    painter.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), m_text);
}
