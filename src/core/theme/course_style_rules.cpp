#include "core/theme/course_style_rules.h"

#include "core/theme/contrast.h"

namespace {
QString hex(const QColor &c) {
    return c.name(QColor::HexRgb);
}
QString argb(QColor c, float alpha) {
    c.setAlphaF(alpha);
    return c.name(QColor::HexArgb);
}
} // namespace

QString courseStyleRules(const ThemeColors &c) {
    // White text on the green needs a darker green than the theme's bright success colour.
    const QColor green = Contrast::readable(c.success, c.onPrimary);
    const QColor ring = Contrast::readable(c.amber, c.pageBackground, 3.0);
    const QColor onSurface = Contrast::readable(c.primaryText, c.surface);
    QString css;
    css +=
        QStringLiteral("QPushButton[variant=\"success\"] { background-color: %1; color: %2; }"
                       "QPushButton[variant=\"success\"]:hover { background-color: %3; }"
                       "QPushButton[variant=\"success\"]:focus { border: 2px solid %4; padding: 14px 22px; }")
            .arg(hex(green), hex(c.onPrimary), hex(green.darker(115)), hex(ring));
    css += QStringLiteral(
               "QPushButton[variant=\"bannerAction\"] { background-color: %1; color: %2;"
               " border-radius: 20px; padding: 8px 16px; }"
               "QPushButton[variant=\"bannerAction\"]:hover { background-color: %3; }"
               "QPushButton[variant=\"bannerAction\"]:focus { border: 2px solid %2; padding: 6px 14px; }")
               .arg(argb(c.onPrimary, 0.16f), hex(c.onPrimary), argb(c.onPrimary, 0.26f));
    css += QStringLiteral("QWidget[variant=\"unitBlock\"] { background-color: %1; border: 1px solid %2;"
                          " border-radius: 12px; }"
                          "QWidget[variant=\"sideCard\"] { background-color: %1; border: 1px solid %2;"
                          " border-radius: 16px; }"
                          "QWidget[variant=\"note\"] { background-color: %3; border-radius: 12px; }")
               .arg(hex(c.surface), hex(c.divider), argb(c.primary, c.isDark ? 0.25f : 0.08f));
    css += QStringLiteral(
               "QToolButton[variant=\"unitHeader\"] { background: transparent; color: %1; border: none;"
               " padding: 12px 16px; }"
               "QToolButton[variant=\"unitHeader\"]:hover { background-color: %2; border-radius: 12px; }"
               "QToolButton[variant=\"unitHeader\"]:focus { border: 2px solid %3; border-radius: 12px;"
               " padding: 10px 14px; }")
               .arg(hex(c.textMain), argb(c.primary, 0.06f), hex(onSurface));
    css += QStringLiteral(
               "QProgressBar[variant=\"progress\"] { background-color: %1; border: none;"
               " border-radius: 4px; max-height: 8px; min-height: 8px; }"
               "QProgressBar[variant=\"progress\"]::chunk { background-color: %2; border-radius: 4px; }")
               .arg(hex(c.divider), hex(c.success));
    return css;
}
