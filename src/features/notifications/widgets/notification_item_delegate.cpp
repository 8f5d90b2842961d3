/*
 * Measures and paints the rows of the notification list. The view first asks for a row's size,
 * which is worked out from the title font and the wrapped body and remembered per width; painting
 * then lays the same parts out again inside the rectangle the view gives back. The two must agree
 * on paddings, fonts and the gap of 4 above the body, or the text is cut or leaves a hole.
 * Right-to-left rows mirror the bubble, the title and the date.
 */
#include "features/notifications/widgets/notification_item_delegate.h"

#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/text_painting.h"
#include "features/notifications/widgets/notification_list_model.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int kPadY = 12;
constexpr int kBubble = 40;
constexpr int kGap = 12;

QFont titleFont(bool unread) {
    return AppTypography::styled(AppTypography::Style::labelLarge, 14, unread ? 700 : 400);
}
QFont dateFont() {
    return AppTypography::styled(AppTypography::Style::bodySmall, 11);
}
QFont bodyFont() {
    return AppTypography::styled(AppTypography::Style::bodySmall, 13);
}

} // namespace

// Gives the full viewport width and a height taken from the cache when this body was already
// measured at this width and title weight.
QSize NotificationItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    int width = option.rect.width();
    // The viewport's own width is preferred to the option's rectangle, which need not hold the
    // row's final width while sizes are being asked for.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        width = view->viewport()->width();
    // A floor for a view not laid out yet, so the text width below stays positive: 200 - 32 - 40 -
    // 12 = 116.
    width = std::max(width, 200);
    // Heights hold for one width only, so a new width empties the cache before anything is looked
    // up.
    if (width != m_measuredWidth) {
        m_measuredWidth = width;
        m_heights.clear();
    }
    const bool unread = !index.data(NotificationListModel::ReadRole).toBool();
    const QString body = index.data(NotificationListModel::BodyRole).toString();
    // The mark keeps read and unread rows with the same body apart, as their title fonts may
    // differ in height. The title's text is left out because it takes one line whatever it says.
    const QString key = (unread ? QLatin1Char('u') : QLatin1Char('r')) + body;
    if (const auto known = m_heights.constFind(key); known != m_heights.constEnd()) return {width, *known};

    const qreal textWidth = width - 2 * kPadX - kBubble - kGap;
    const qreal titleHeight = QFontMetricsF(titleFont(unread)).height();
    const qreal bodyHeight = body.isEmpty() ? 0 : 4 + TextPainting::heightFor(body, bodyFont(), textWidth, 2);
    // The bubble sets the least height: with no body and a title 20 high, the content is 40 and
    // the row 40 + 24 = 64.
    const int content = int(std::ceil(std::max<qreal>(kBubble, titleHeight + bodyHeight)));
    const int height = content + 2 * kPadY;
    m_heights.insert(key, height);
    return {width, height};
}

void NotificationItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const {
    const ThemeColors &colors = AppTheme::instance()->colors();
    const bool rtl = option.direction == Qt::RightToLeft;
    const bool unread = !index.data(NotificationListModel::ReadRole).toBool();
    const QRect rect = option.rect;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (unread) {
        QColor tint = colors.primary;
        tint.setAlphaF(colors.isDark ? 0.18f : 0.06f);
        painter->fillRect(rect, tint);
    }
    // Laid over the unread tint rather than replacing it, so an unread row still differs from a
    // read one under the pointer.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        QColor hover = colors.primary;
        hover.setAlphaF(0.05f);
        painter->fillRect(rect, hover);
    }

    // Start edge: the bubble; then the text column.
    const QRect bubble(rtl ? rect.right() - kPadX - kBubble + 1 : rect.left() + kPadX, rect.top() + kPadY,
                       kBubble, kBubble);
    QColor bubbleFill = unread ? colors.primary : colors.textSecondary;
    bubbleFill.setAlphaF(0.12f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(bubbleFill);
    painter->drawEllipse(bubble);
    const int iconSize = 22;
    // QRect::center() of the 40-wide bubble lies 19 from its left; taking off 10 starts the icon
    // at 9, which leaves 9 on either side of its 22 pixels.
    painter->drawPixmap(
        QRect(bubble.center() - QPoint(iconSize / 2 - 1, iconSize / 2 - 1), QSize(iconSize, iconSize)),
        AppIcon::pixmap(QStringLiteral("notification"), iconSize,
                        unread ? colors.primary : colors.textSecondary));

    // QRect::right() is the last pixel inside the rectangle, hence the + 1 before the gap is
    // added.
    const int textLeft = rtl ? rect.left() + kPadX : bubble.right() + 1 + kGap;
    const int textRight = rtl ? bubble.left() - kGap : rect.right() - kPadX;
    const QRectF column(textLeft, rect.top() + kPadY, textRight - textLeft, rect.height() - 2 * kPadY);

    // Title at the start, the date text at the far end of the same line.
    const QString date = index.data(NotificationListModel::DateTextRole).toString();
    const QFontMetricsF dateMetrics(dateFont());
    // Measured before the title is placed, because the title gets only what the date leaves, less
    // a gap of 8.
    const qreal dateWidth = dateMetrics.horizontalAdvance(date) + 2;
    const QFont title = titleFont(unread);
    const qreal titleHeight = QFontMetricsF(title).height();
    const QRectF dateRect(rtl ? column.left() : column.right() - dateWidth, column.top(), dateWidth,
                          titleHeight);
    painter->setFont(dateFont());
    painter->setPen(colors.textSecondary);
    painter->drawText(dateRect, int(Qt::AlignVCenter | Qt::AlignHCenter), date);

    const QRectF titleRect(rtl ? column.left() + dateWidth + 8 : column.left(), column.top(),
                           column.width() - dateWidth - 8, titleHeight);
    TextPainting::drawElided(*painter, titleRect, index.data(Qt::DisplayRole).toString(), title, 1,
                             colors.textMain, option.direction);

    const QString body = index.data(NotificationListModel::BodyRole).toString();
    // An empty body adds no height in sizeHint either, so the title then stands alone beside the
    // bubble.
    if (!body.isEmpty()) {
        const QRectF bodyRect(column.left(), column.top() + titleHeight + 4, column.width(),
                              column.height() - titleHeight - 4);
        TextPainting::drawElided(*painter, bodyRect, body, bodyFont(), 2, colors.textSecondary,
                                 option.direction);
    }

    // The count is of the rows on show, so the last row of a batch gains its divider once more
    // rows follow and it is painted again.
    if (index.row() < index.model()->rowCount() - 1) {
        painter->setPen(QPen(colors.divider, 1));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    painter->restore();
}
