#include "core/widgets/card_painting.h"

#include "core/theme/app_theme.h"
#include "core/widgets/focus_indicator.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace CardPainting {

void paintSurface(QWidget *widget, qreal radius) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // Half a pixel in, so that the one-pixel border falls on whole pixels.
    card.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(card, colors.surface);
    painter.setPen(QPen(colors.fieldBorder, 1));
    painter.drawPath(card);
}

void paintRaised(QPainter &painter, const QPainterPath &shape, bool hovered, bool focused) {
    Q_UNUSED(focused); // the view draws the ring over the finished card
    const ThemeColors &colors = AppTheme::instance()->colors();
    QColor shadow = colors.textMain;
    for (int i = 1; i <= 4; ++i) {
        shadow.setAlphaF(float((hovered ? 0.035 : 0.02) * (5 - i) / 4.0));
        painter.fillPath(QPainterPath(shape).translated(0, i + (hovered ? 2 : 0)), shadow);
    }
    painter.fillPath(shape, colors.surface);
    painter.setPen(QPen(colors.fieldBorder, 1.0));
    painter.drawPath(shape);
}

void paintFocusRing(QPainter &painter, const QRectF &card, qreal radius) {
    // Just outside the card's edge, on the page: over the card it could fall on a picture of any
    // colour, while the page's colour is known.
    const ThemeColors &colors = AppTheme::instance()->colors();
    const qreal half = FocusIndicator::kWidth / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(FocusIndicator::colourOn(colors.pageBackground), FocusIndicator::kWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(card.adjusted(-half, -half, half, half), radius + half, radius + half);
    painter.restore();
}

void scaleAbout(QPainter &painter, const QRectF &rect, qreal scale) {
    if (qFuzzyCompare(scale, 1.0)) return;
    const QPointF centre = rect.center();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
}

void drawCover(QPainter &painter, const QRectF &target, const QImage &image) {
    if (image.isNull() || target.isEmpty()) return;
    const qreal scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    const QRectF source(QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2),
                        shown);
    painter.drawImage(target, image, source);
}

} // namespace CardPainting
