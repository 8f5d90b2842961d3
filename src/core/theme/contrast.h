#pragma once

#include <QColor>

// Contrast between colours as the accessibility guidelines measure it (WCAG 2 relative luminance).
namespace Contrast {

// From 1 (same luminance) to 21 (black on white).
qreal ratio(const QColor &a, const QColor &b);

// `colour`, or the nearest shade of it (darker on a light background, lighter on a dark one) that
// stands out from `background` by at least `minimum`.
QColor readable(const QColor &colour, const QColor &background, qreal minimum = 4.5);

} // namespace Contrast
