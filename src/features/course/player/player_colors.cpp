/*
 * Builds each colour of the player at call time, from the app palette or fixed values; played()
 * and error() are adjusted against background(), so a new background can shift both.
 */
#include "features/course/player/player_colors.h"

#include "core/theme/app_colors.h"
#include "core/theme/contrast.h"

namespace PlayerColors {

QColor background() {
    return Qt::black;
}

QColor foreground() {
    return QColor(AppColors::white);
}

QColor played() {
    return Contrast::readable(QColor(AppColors::primary), background(), 4.5);
}

QColor buffered() {
    QColor amber(AppColors::amber);
    amber.setAlphaF(0.45f);
    return amber;
}

QColor track() {
    // Alpha 70 of 255 is about 27 %: the picture shows through.
    return QColor(255, 255, 255, 70);
}

QColor focusRing() {
    return QColor(AppColors::amber);
}

QColor labelBox() {
    return QColor(0, 0, 0, 140);
}

QColor error() {
    return Contrast::readable(QColor(AppColors::error), background(), 4.5);
}

} // namespace PlayerColors
