/*
 * Picks a focus ring colour that contrasts with what lies under it, then strokes the ring within
 * the given area.
 */
#include "core/widgets/focus_indicator.h"

#include "core/theme/app_theme.h"
#include "core/theme/contrast.h"

#include <QPainter>

namespace FocusIndicator {

// The first theme colour to reach 3:1 wins, so the order is the preference; Contrast::readable is
// the fallback when none does.
QColor colourOn(const QColor &fill) {
    const ThemeColors &c = AppTheme::instance()->colors();
    if (Contrast::ratio(c.focusRing, fill) >= 3.0) return c.focusRing;
    if (Contrast::ratio(c.amber, fill) >= 3.0) return c.amber;
    // A white control on the dark theme: the brand blue stands out from it.
    if (Contrast::ratio(c.primary, fill) >= 3.0) return c.primary;
    return Contrast::readable(c.focusRing, fill, 3.0);
}

void paint(QPainter &painter, const QRectF &area, qreal radius, const QColor &fill) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    painter.setPen(QPen(colourOn(fill), kWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path: moving the path in by 1 px keeps the whole 2 px stroke inside
    // the area.
    const qreal inset = kWidth / 2;
    const QRectF ring = area.adjusted(inset, inset, -inset, -inset);
    if (radius < 0)
        painter.drawEllipse(ring);
    else
        painter.drawRoundedRect(ring, radius, radius);
    painter.restore();
}

} // namespace FocusIndicator
