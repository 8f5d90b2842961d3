#include "features/catalogue/widgets/course_card_painter.h"

#include "core/services/thumbnails.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/card_painting.h"
#include "core/widgets/shimmer.h"
#include "core/widgets/text_painting.h"
#include "features/catalogue/models/course_catalogue.h"
#include "features/catalogue/widgets/course_grid_model.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The radius is shared by the card's outline, the picture's top corners and cornerRadius(), so the
// three stay aligned when it changes.
constexpr qreal kRadius = 15;
constexpr qreal kPadding = 16;
constexpr qreal kAvatar = 30;
constexpr qreal kPillHeight = 32;

// The card's outline, the picture at its top and the padded text area below, all in the painter's
// unscaled coordinates.
struct Boxes {
    QRectF card, picture, lower;
};

// The picture takes 5 of 11 shares of the height, the text the other 6.
Boxes layout(const QRect &rect) {
    Boxes b;
    // The half-pixel inset centres a one-pixel outline on whole pixels, which keeps it sharp and
    // inside the rect.
    b.card = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal upper = b.card.height() * 5.0 / 11.0;
    b.picture = QRectF(b.card.left(), b.card.top(), b.card.width(), upper);
    // For a rect of 301 by 441 at the origin the card is 300 by 440 and the picture 200 high,
    // ending at 200.5. The text area then starts at 212.5 and is 268 wide and 212 high, ending 16
    // above the card's bottom edge.
    b.lower = QRectF(b.card.left() + kPadding, b.picture.bottom() + 12, b.card.width() - 2 * kPadding,
                     b.card.bottom() - b.picture.bottom() - 12 - kPadding);
    return b;
}

// Rounds the top corners only: the rounded rectangle is made one radius taller than r, so its
// lower corners fall below r and the intersection cuts them off, leaving a straight bottom edge.
QPainterPath topRounded(const QRectF &r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r.adjusted(0, 0, 0, radius), radius, radius);
    QPainterPath cut;
    cut.addRect(r);
    return path.intersected(cut);
}

// Falls back to 1 when the painter has no device, so thumbnail sizes can still be worked out.
qreal deviceRatio(const QPainter &painter) {
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

// Draws the picture area under a clip that the closing restore() removes, so the text painted
// afterwards is not cut. A card with no picture gets an icon, and one whose thumbnail is not ready
// shows the base colour alone; the shade and the play button go over all of these.
void paintPicture(QPainter &painter, const Boxes &b, const CourseCard &card, qreal scale) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    const QPainterPath area = topRounded(b.picture, kRadius);
    painter.save();
    painter.setClipPath(area);
    painter.fillPath(area, colors.shimmerBase);
    if (card.picture.isEmpty()) {
        // The icon takes 45 % of the height up to 80: a picture 200 high would give 90 and so gets
        // 80, while one 100 high gets 45.
        const int icon = int(std::min(b.picture.height() * 0.45, 80.0));
        painter.drawPixmap(
            QRectF(b.picture.center().x() - icon / 2.0, b.picture.center().y() - icon / 2.0, icon, icon)
                .toRect(),
            AppIcon::pixmap(QStringLiteral("image_not_supported"), icon, colors.textSecondary));
    } else {
        // The size asked for is the longer side in device pixels, with the card's current scale
        // included because the painter enlarges the result. A 300 by 200 picture at scale 1 on a
        // display of ratio 2 asks for 600.
        const Thumbnails::Lookup picture =
            Thumbnails::instance()->get(card.picture, int(std::max(b.picture.width(), b.picture.height()) *
                                                          scale * deviceRatio(painter)));
        if (picture.state == Thumbnails::State::Ready)
            CardPainting::drawCover(painter, b.picture, picture.image);
    }
    // A dark gradient toward the bottom and a translucent play button in the centre.
    QLinearGradient shade(b.picture.topLeft(), b.picture.bottomLeft());
    shade.setColorAt(0.0, QColor(0, 0, 0, 0));
    shade.setColorAt(1.0, QColor(0, 0, 0, 110));
    painter.fillRect(b.picture, shade);
    // At a height of 200 the button is 56 wide (40 % would be 80). The inset of a fifth on each
    // side leaves 0.6 of that for the glyph, the same share the pixmap is requested at.
    const qreal play = std::min(56.0, b.picture.height() * 0.4);
    const QRectF button(b.picture.center().x() - play / 2, b.picture.center().y() - play / 2, play, play);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawEllipse(button);
    painter.drawPixmap(button.adjusted(play * 0.2, play * 0.2, -play * 0.2, -play * 0.2).toRect(),
                       AppIcon::pixmap(QStringLiteral("play_circle"), int(play * 0.6), Qt::white));
    painter.restore();
}

// Initials are drawn only when the teacher has no image. With an image that is not ready the
// circle stays in the base colour, so initials do not flash up before the photograph.
void paintAvatar(QPainter &painter, const QRectF &box, const CourseCard &card) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainterPath circle;
    circle.addEllipse(box);
    if (card.teacherImage && !card.teacherImage->isEmpty()) {
        const Thumbnails::Lookup picture =
            Thumbnails::instance()->get(*card.teacherImage, int(box.width() * deviceRatio(painter)));
        painter.save();
        painter.setClipPath(circle);
        painter.fillPath(circle, colors.shimmerBase);
        if (picture.state == Thumbnails::State::Ready) CardPainting::drawCover(painter, box, picture.image);
        painter.restore();
        return;
    }
    // A copy of the text colour is faded for the circle, and the initials use it at full strength,
    // so the pair follows the theme together.
    QColor fill = colors.primaryText;
    fill.setAlphaF(0.14f);
    painter.fillPath(circle, fill);
    painter.setPen(colors.primaryText);
    painter.setFont(AppTypography::styled(AppTypography::Style::bodySmall, 12, 700));
    painter.drawText(box, Qt::AlignCenter, CourseCatalogue::initials(card.teacherName));
}

} // namespace

QColor CourseCardPainter::priceColor(bool dark) {
    return dark ? QColor(0x4C, 0xD9, 0x64) : QColor(0x00, 0x7A, 0x0A);
}

// Places every row by measuring upward from the bottom of the text area, and mirrors the rows by
// hand for right-to-left, since the painter does not swap coordinates. The title is drawn last
// because its height depends on the teacher row.
void CourseCardPainter::paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
                                  const State &state) const {
    // The cast needs the index to come directly from a CourseGridModel. An invalid index or one
    // from a proxy model gives null, and nothing is painted.
    const auto *model = qobject_cast<const CourseGridModel *>(index.model());
    if (!model) return;
    const CourseCard &card = model->card(index.row());
    const ThemeColors &colors = AppTheme::instance()->colors();
    const bool rtl = state.direction == Qt::RightToLeft;

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The scaling goes into the painter before any drawing, so the boxes below are computed from
    // the unscaled rect and must not be multiplied again.
    CardPainting::scaleAbout(painter, rect, state.scale);
    const Boxes b = layout(rect);
    QPainterPath shape;
    shape.addRoundedRect(b.card, kRadius, kRadius);
    CardPainting::paintRaised(painter, shape, state.hovered, state.focused);
    paintPicture(painter, b, card, state.scale);

    // From the bottom up: the price row, the divider, then the teacher and the title above them.
    const QRectF priceRow(b.lower.left(), b.lower.bottom() - kPillHeight, b.lower.width(), kPillHeight);
    const QFont pillFont = AppTypography::styled(AppTypography::Style::bodyMedium, 14, 700);
    // The extra 32 gives 16 on each side of the text, equal to the radius of the rounded ends, so
    // the word sits on the straight part of the pill.
    const qreal pillWidth = QFontMetricsF(pillFont).horizontalAdvance(kSubscribe) + 32;
    const QRectF pill(rtl ? priceRow.left() : priceRow.right() - pillWidth, priceRow.top(), pillWidth,
                      kPillHeight);
    QPainterPath pillShape;
    pillShape.addRoundedRect(pill, kPillHeight / 2, kPillHeight / 2);
    painter.fillPath(pillShape, state.hovered ? colors.amber : colors.primary);
    painter.setFont(pillFont);
    painter.setPen(state.hovered ? QColor(AppColors::textMainLight) : colors.onPrimary);
    painter.drawText(pill, Qt::AlignCenter, kSubscribe);

    // The price gives up the pill's width and a gap of 8 on the pill's side, so a long price is
    // elided before it can run under the pill.
    const QRectF price =
        rtl ? priceRow.adjusted(pillWidth + 8, 0, 0, 0) : priceRow.adjusted(0, 0, -pillWidth - 8, 0);
    TextPainting::drawElided(painter, price.adjusted(0, (kPillHeight - 22) / 2, 0, 0), card.priceLabel,
                             AppTypography::styled(AppTypography::Style::bodyLarge, 16, 700), 1,
                             priceColor(colors.isDark), state.direction);

    const qreal dividerY = priceRow.top() - 10;
    painter.setPen(QPen(colors.divider, 1));
    painter.drawLine(QPointF(b.lower.left(), dividerY), QPointF(b.lower.right(), dividerY));

    // In the 301 by 441 example the price row starts at 392.5, the divider lies at 382.5 and the
    // teacher row starts at 342.5.
    const QRectF teacherRow(b.lower.left(), dividerY - 10 - kAvatar, b.lower.width(), kAvatar);
    const QRectF avatar(rtl ? teacherRow.right() - kAvatar : teacherRow.left(), teacherRow.top(), kAvatar,
                        kAvatar);
    paintAvatar(painter, avatar, card);
    const QRectF name =
        rtl ? teacherRow.adjusted(0, 6, -kAvatar - 8, 0) : teacherRow.adjusted(kAvatar + 8, 6, 0, 0);
    TextPainting::drawElided(painter, name, card.teacherName, AppTypography::bodySmall(), 1,
                             colors.textSecondary, state.direction);

    // The title ends 8 above the teacher row, which leaves 122 in the same example. On a very
    // short card the difference could fall below zero, so it is held at 0.
    const QRectF title(b.lower.left(), b.lower.top(), b.lower.width(),
                       std::max<qreal>(0, teacherRow.top() - 8 - b.lower.top()));
    TextPainting::drawElided(painter, title, card.title,
                             AppTypography::styled(AppTypography::Style::h5, 17, 700), 2, colors.primaryText,
                             state.direction);
}

void CourseCardPainter::paintPlaceholder(QPainter &painter, const QRect &rect,
                                         Qt::LayoutDirection direction) const {
    const ThemeColors &colors = AppTheme::instance()->colors();
    const bool rtl = direction == Qt::RightToLeft;
    painter.setRenderHint(QPainter::Antialiasing);
    const Boxes b = layout(rect);
    QPainterPath shape;
    shape.addRoundedRect(b.card, kRadius, kRadius);
    painter.fillPath(shape, colors.surface);
    painter.setPen(QPen(colors.fieldBorder, 1.0));
    painter.drawPath(shape);

    // Builds a bar from the reading side's edge. Its width is capped at the text area's, which
    // matters for the fixed 90 of the pill's block on a narrow card.
    auto bar = [&](qreal top, qreal width, qreal height) {
        width = std::min(width, b.lower.width());
        QPainterPath path;
        path.addRoundedRect(QRectF(rtl ? b.lower.right() - width : b.lower.left(), top, width, height), 6, 6);
        return path;
    };
    QPainterPath blocks = topRounded(b.picture, kRadius);
    blocks.addPath(bar(b.lower.top(), b.lower.width() * 0.8, 20));
    blocks.addPath(bar(b.lower.top() + 30, b.lower.width() * 0.5, 14));
    blocks.addPath(bar(b.lower.bottom() - kPillHeight, 90, kPillHeight));
    // All blocks form one path, so a single shimmer call covers them and the clip keeps it off the
    // gaps between.
    painter.setClipPath(blocks);
    Shimmer::paint(painter, blocks);
}

qreal CourseCardPainter::cornerRadius() const {
    return kRadius;
}
