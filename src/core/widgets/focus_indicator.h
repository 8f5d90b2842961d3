#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The ring a custom-painted control draws while it has the keyboard focus: 2 px, in the theme's
// ring colour, or in the amber when the control's own fill would swallow that colour, so that it
// always stands out by 3:1 from what it surrounds.
namespace FocusIndicator {

inline constexpr qreal kWidth = 2.0;

// The ring's colour on `fill` (the control's own background, or the page's when it has none).
QColor colourOn(const QColor &fill);

// Draws the ring just inside `area`, rounded by `radius` (an ellipse when `radius` is negative).
void paint(QPainter &painter, const QRectF &area, qreal radius, const QColor &fill);

} // namespace FocusIndicator
