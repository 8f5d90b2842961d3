/*
 * Computes how strongly two colours differ in luminance and, when that is too little, searches for
 * the smallest shift towards black or white that is enough. Alpha plays no part in the
 * measurement; a shifted colour keeps the alpha it came with.
 */
#include "core/theme/contrast.h"

#include <cmath>

namespace {

qreal channel(qreal value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

qreal luminance(const QColor &c) {
    const QColor rgb = c.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

QColor mix(const QColor &from, const QColor &to, qreal t) {
    const QColor a = from.toRgb(), b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF()));
}

} // namespace

namespace Contrast {

qreal ratio(const QColor &a, const QColor &b) {
    const qreal la = luminance(a), lb = luminance(b);
    // Ordering the two luminances makes the argument order irrelevant, and the 0.05 keeps the
    // divisor above zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readable(const QColor &colour, const QColor &background, qreal minimum) {
    if (ratio(colour, background) >= minimum) return colour;
    // Near a luminance of 0.18 black and white do equally well: 0.23 / 0.05 = 4.6 against 1.05 /
    // 0.23 = 4.57.
    const QColor target = luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    // The least step towards black or white that is enough.
    qreal low = 0, high = 1;
    // Bisection: high is either 1 or a step that reached the minimum, so the result errs on the
    // readable side. If even pure black or white falls short, high stays at 1 and that colour is
    // returned.
    for (int i = 0; i < 20; ++i) {
        const qreal mid = (low + high) / 2;
        if (ratio(mix(colour, target, mid), background) >= minimum)
            high = mid;
        else
            low = mid;
    }
    return mix(colour, target, high);
}

} // namespace Contrast
