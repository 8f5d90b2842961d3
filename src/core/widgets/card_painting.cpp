#include "core/widgets/card_painting.h"

#include "core/theme/app_theme.h"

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

} // namespace CardPainting
