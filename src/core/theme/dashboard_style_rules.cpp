#include "core/theme/dashboard_style_rules.h"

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

QString dashboardStyleRules(const ThemeColors &c) {
    // Text buttons sit on the page and on cards: readable on the darker of the two.
    const QColor brandOnPage = Contrast::readable(Contrast::readable(c.primary, c.pageBackground), c.surface);
    const QColor ring = Contrast::readable(c.amber, c.pageBackground, 3.0);
    QString css;
    css += QStringLiteral(
               "QPushButton[variant=\"dateChip\"] { background-color: %1; color: %2; border: 1px solid %3;"
               " border-radius: 20px; padding: 8px 16px; }"
               "QPushButton[variant=\"dateChip\"]:hover { background-color: %4; }"
               "QPushButton[variant=\"dateChip\"]:focus { border: 2px solid %5; padding: 7px 15px; }")
               .arg(hex(c.surface), hex(c.textMain), hex(c.fieldBorder), argb(c.primary, 0.08f), hex(ring));
    css +=
        QStringLiteral(
            "QPushButton[variant=\"dashText\"] { background-color: transparent; color: %1; padding: 8px 12px;"
            " border-radius: 10px; }"
            "QPushButton[variant=\"dashText\"]:hover { background-color: %2; }"
            "QPushButton[variant=\"dashText\"]:focus { border: 2px solid %3; padding: 6px 10px; }")
            .arg(hex(brandOnPage), argb(c.primary, 0.10f), hex(ring));
    // The range picker's month bar: the month and year on the card, not on a coloured band.
    css += QStringLiteral(
               "QCalendarWidget#RangeCalendar QWidget#qt_calendar_navigationbar { background-color: %1; }"
               "QCalendarWidget#RangeCalendar QToolButton { color: %2; font-size: 15px; font-weight: 700;"
               " padding: 4px 8px; }"
               "QCalendarWidget#RangeCalendar QToolButton::menu-indicator { image: none; width: 0px; }")
               .arg(hex(c.surface), hex(c.textMain));
    css +=
        QStringLiteral("QLabel[variant=\"dashMuted\"] { color: %1; }")
            .arg(hex(Contrast::readable(Contrast::readable(c.textSecondary, c.pageBackground), c.surface)));
    return css;
}
