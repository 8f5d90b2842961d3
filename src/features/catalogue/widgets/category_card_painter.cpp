#include "features/catalogue/widgets/category_card_painter.h"

#include "core/services/thumbnails.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/card_painting.h"
#include "core/widgets/shimmer.h"
#include "core/widgets/text_painting.h"
#include "features/catalogue/widgets/category_grid_model.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr qreal kRadius = 10;
constexpr qreal kPadding = 16;
constexpr qreal kPillHeight = 35;
constexpr qreal kNameHeight = 56; // two lines of the name
constexpr qreal kGap = 12;

// Tied to kNameHeight: a larger size needs a taller name box for two lines to fit.
QFont nameFont() {
    return AppTypography::styled(AppTypography::Style::h4, 22, 700);
}

QFont pillFont() {
    return AppTypography::styled(AppTypography::Style::bodyMedium, 14, 700);
}

} // namespace

// The name and the pill have fixed heights and the picture takes what is left, up to its metric.
// With a 210 metric, a 300 x 380 card has a 267 x 347 inner box and 232 of room, so the picture is
// 210. At 300 x 320 the room is 172 and the picture shrinks to that.
CategoryCardPainter::Boxes CategoryCardPainter::layout(const QRect &rect, Qt::LayoutDirection direction,
                                                       qreal pillWidth) const {
    const bool rtl = direction == Qt::RightToLeft;
    Boxes b;
    // Half a pixel in, so that a one-pixel outline falls on whole pixels and stays inside the
    // cell.
    b.card = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const QRectF inner = b.card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    // The picture gives way first when the card is short.
    const qreal room = inner.height() - kGap - kNameHeight - kGap - kPillHeight;
    // Without the lower bound of 0, an inner height under 115 would give a negative side. At 0 the
    // picture is empty and paintCard skips it.
    const qreal side = std::max<qreal>(0, std::min({qreal(m_metrics.picture), room, inner.width()}));
    b.picture = QRectF(inner.center().x() - side / 2, inner.top(), side, side);
    b.name = QRectF(inner.left(), b.picture.bottom() + kGap, inner.width(), kNameHeight);
    pillWidth = std::min(pillWidth, inner.width());
    // Anchored to the bottom and not to the name, so pills in a row of equal cards line up however
    // large the pictures are. It sits at the reading end: left in right-to-left, right otherwise.
    b.pill = QRectF(rtl ? inner.left() : inner.right() - pillWidth, inner.bottom() - kPillHeight, pillWidth,
                    kPillHeight);
    return b;
}

void CategoryCardPainter::paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
                                    const State &state) const {
    const ThemeColors &colors = AppTheme::instance()->colors();
    // The label belongs to the model and not to a row. With another model type, such as a proxy in
    // between, the cast gives null and the pill shows only its arrow.
    const auto *model = qobject_cast<const CategoryGridModel *>(index.model());
    const QString label = model ? model->actionLabel() : QString();
    const QFont pill = pillFont();
    const qreal arrowSize = 16;
    // Label, arrow, a gap of 6 and two side insets of 16: a label 80 wide gives 134. The insets
    // and the gap are used again below to place the arrow and text, so they must change together.
    const qreal pillWidth = QFontMetricsF(pill).horizontalAdvance(label) + arrowSize + 6 + 32;

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Applied before anything is drawn, so the whole card scales together while the layout keeps
    // using unscaled coordinates.
    CardPainting::scaleAbout(painter, rect, state.scale);
    const Boxes b = layout(rect, state.direction, pillWidth);
    QPainterPath shape;
    shape.addRoundedRect(b.card, kRadius, kRadius);
    CardPainting::paintRaised(painter, shape, state.hovered, state.focused);

    // The picture; an empty square while it loads or when it cannot be had.
    if (!b.picture.isEmpty()) {
        QPainterPath square;
        square.addRoundedRect(b.picture, 8, 8);
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // Asks for the width in device pixels: a 210 picture at scale 1 on a 1.5 ratio screen
        // requests 315. Leaving out either factor would give a blurred picture on dense screens or
        // enlarged cards.
        const Thumbnails::Lookup picture =
            Thumbnails::instance()->get(index.data(CategoryGridModel::PictureRole).toString(),
                                        int(b.picture.width() * state.scale * dpr));
        // The clip rounds the picture's corners and has to be undone before the name and pill,
        // which lie outside it.
        painter.save();
        painter.setClipPath(square);
        if (picture.state == Thumbnails::State::Ready)
            CardPainting::drawCover(painter, b.picture, picture.image);
        else
            painter.fillPath(square, colors.shimmerBase);
        painter.restore();
    }

    TextPainting::drawElided(painter, b.name, index.data(Qt::DisplayRole).toString(), nameFont(), 2,
                             colors.accentText, state.direction);

    // White on the brand colour; under the pointer the accent colour, with dark text for contrast.
    QPainterPath pillShape;
    pillShape.addRoundedRect(b.pill, kPillHeight / 2, kPillHeight / 2);
    const QColor fill = state.hovered ? colors.amber : colors.primary;
    const QColor ink = state.hovered ? QColor(AppColors::textMainLight) : colors.onPrimary;
    painter.fillPath(pillShape, fill);
    const bool rtl = state.direction == Qt::RightToLeft;
    const QRectF inside = b.pill.adjusted(16, 0, -16, 0);
    // The arrow takes the pill's outer end and points in the reading direction, so both its place
    // and its icon follow the layout direction.
    const QRectF arrow(rtl ? inside.left() : inside.right() - arrowSize, inside.center().y() - arrowSize / 2,
                       arrowSize, arrowSize);
    painter.drawPixmap(arrow.toRect(),
                       AppIcon::pixmap(rtl ? QStringLiteral("arrow_back") : QStringLiteral("arrow_forward"),
                                       int(arrowSize), ink));
    painter.setFont(pill);
    painter.setPen(ink);
    // Takes the arrow and its gap off the same end where the arrow was drawn, so the label is
    // centred in what remains and does not run under it.
    const QRectF text =
        rtl ? inside.adjusted(arrowSize + 6, 0, 0, 0) : inside.adjusted(0, 0, -arrowSize - 6, 0);
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignHCenter, label);
}

void CategoryCardPainter::paintPlaceholder(QPainter &painter, const QRect &rect,
                                           Qt::LayoutDirection direction) const {
    const ThemeColors &colors = AppTheme::instance()->colors();
    const bool rtl = direction == Qt::RightToLeft;
    painter.setRenderHint(QPainter::Antialiasing);
    // No label is available here, so the pill's width comes from the metrics; layout still limits
    // it to the card's inner width.
    const Boxes b = layout(rect, direction, m_metrics.pillPlaceholder);
    QPainterPath shape;
    shape.addRoundedRect(b.card, kRadius, kRadius);
    painter.fillPath(shape, colors.surface);
    painter.setPen(QPen(colors.fieldBorder, 1.0));
    painter.drawPath(shape);

    QPainterPath blocks;
    blocks.addRoundedRect(b.picture, 8, 8);
    // The name block is one bar, 25 high, at the reading start of the two-line name box, and never
    // wider than that box.
    const qreal nameWidth = std::min<qreal>(m_metrics.namePlaceholder, b.name.width());
    blocks.addRoundedRect(
        QRectF(rtl ? b.name.right() - nameWidth : b.name.left(), b.name.top(), nameWidth, 25), 6, 6);
    blocks.addRoundedRect(b.pill, kPillHeight / 2, kPillHeight / 2);
    painter.setClipPath(blocks);
    Shimmer::paint(painter, blocks);
}

// The same radius as both card shapes above, so anything drawn to it follows their corners.
qreal CategoryCardPainter::cornerRadius() const {
    return kRadius;
}
