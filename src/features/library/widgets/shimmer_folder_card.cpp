/*
 * Paints one still-loading folder card. It draws the card's rounded surface and border, builds one
 * path of three stacked blocks, and hands that path to the shared shimmer while the painter is
 * clipped to both shapes.
 */
#include "features/library/widgets/shimmer_folder_card.h"

#include "core/theme/app_theme.h"
#include "core/widgets/shimmer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ShimmerFolderCard {

void paint(QPainter &painter, const QRect &rect, Qt::LayoutDirection direction) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    const bool rtl = direction == Qt::RightToLeft;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards on each side, so the one-pixel border falls on whole pixels and stays
    // inside the given rectangle.
    const QRectF card = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    painter.fillPath(shape, colors.surface);
    painter.setPen(QPen(colors.fieldBorder, 1.0));
    painter.drawPath(shape);
    painter.setClipPath(shape);

    // Seven percent of the width, held between 14 and 22: a card 300 wide gets about 20.9, one 150
    // wide gets 14.
    const qreal padding = std::clamp(card.width() * 0.07, 14.0, 22.0);
    const QRectF inner = card.adjusted(padding, padding, -padding, -padding);
    // Blocks start at the reading start of the line and never run past the card.
    auto block = [&](qreal top, qreal width, qreal height, qreal radius) {
        width = std::min(width, inner.width());
        const QRectF box(rtl ? inner.right() - width : inner.left(), top, width, height);
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        return path;
    };
    QPainterPath blocks = block(inner.top(), 50, 50, 12);
    blocks.addPath(block(inner.top() + 50 + 18, 140, 24, 6));
    blocks.addPath(block(inner.top() + 50 + 18 + 24 + 10, 90, 16, 6));
    // Intersecting keeps the card's clip in force, so on a low card the lower blocks are cut at
    // its edge.
    painter.setClipPath(blocks, Qt::IntersectClip);
    painter.setLayoutDirection(direction);
    Shimmer::paint(painter, blocks);
    painter.restore();
}

} // namespace ShimmerFolderCard
