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
// `colour` at `alpha` over `base`, as painted.
QColor over(const QColor &base, const QColor &colour, float alpha) {
    const auto mix = [alpha](float b, float c) { return b * (1 - alpha) + c * alpha; };
    return QColor::fromRgbF(mix(base.redF(), colour.redF()), mix(base.greenF(), colour.greenF()),
                            mix(base.blueF(), colour.blueF()));
}
} // namespace

QString dashboardStyleRules(const ThemeColors &c) {
    // Text buttons sit on the page and on cards: readable on the darker of the two.
    // With a margin over 4.5:1 for the thin edges of small glyphs.
    const QColor brandOnPage =
        Contrast::readable(Contrast::readable(c.primary, c.pageBackground, 5.0), c.surface, 5.0);
    // The theme's ring: 3:1 on the page and on the cards alike (an amber made just readable on the
    // page falls under that on a white card).
    const QColor ring = c.focusRing;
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
    // On a warning box (a faint red wash over the page) amber does not stand out: the theme's
    // focus colour does.
    const QColor warningFill = over(c.pageBackground, c.error, AppColors::warningWashAlpha / 255.0f);
    css += QStringLiteral(
               "QWidget[variant=\"warning\"] QPushButton[variant=\"dashText\"]:focus { border-color: %1; }")
               .arg(hex(Contrast::readable(c.focusRing, warningFill, 3.0)));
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
    // A main button whose action is under way: a grey dark enough for its white text and spinner.
    css += QStringLiteral("QPushButton[variant=\"dashBusy\"], QPushButton[variant=\"dashBusy\"]:hover,"
                          " QPushButton[variant=\"dashBusy\"]:pressed { background-color: %1; color: %2; }")
               .arg(hex(Contrast::readable(QColor(0x75, 0x75, 0x75), c.onPrimary)), hex(c.onPrimary));
    // A text button for an action that ends something (signing out), on cards.
    css += QStringLiteral(
               "QPushButton[variant=\"dashDanger\"] { background-color: transparent; color: %1; padding: 8px "
               "12px;"
               " border-radius: 10px; }"
               "QPushButton[variant=\"dashDanger\"]:hover { background-color: %2; }"
               "QPushButton[variant=\"dashDanger\"]:focus { border: 2px solid %3; padding: 6px 10px; }")
               .arg(hex(Contrast::readable(c.error, c.surface, 5.0)), argb(c.error, 0.08f), hex(ring));
    // A round button over a picture: a dark disc under a white icon, whatever the picture.
    css +=
        QStringLiteral("QToolButton[variant=\"dashOverPicture\"] { background-color: %1; border-radius: 22px;"
                       " border: 2px solid transparent; padding: 8px; }"
                       "QToolButton[variant=\"dashOverPicture\"]:hover { background-color: %2; }"
                       "QToolButton[variant=\"dashOverPicture\"]:focus { border: 2px solid %3; }")
            .arg(argb(Qt::black, 0.45f), argb(Qt::black, 0.6f), hex(c.amber));
    // Small tinted tags on cards (a course name, a status, a figure): the text in the tag's colour,
    // darkened until it reads on the tint, with a margin for the edges of small glyphs.
    const struct {
        const char *name;
        QColor colour;
        float alpha;
    } tags[] = {
        {"dashBlue", c.primary, 0.10f}, {"dashGreen", c.success, 0.14f}, {"dashOrange", c.amber, 0.18f}};
    for (const auto &tag : tags) {
        const QColor fill = over(c.surface, tag.colour, tag.alpha);
        css += QStringLiteral("QLabel[variant=\"%1\"] { background-color: %2; color: %3; border-radius: 10px;"
                              " padding: 4px 12px; }")
                   .arg(QLatin1String(tag.name), hex(fill), hex(Contrast::readable(tag.colour, fill, 5.0)));
    }
    return css;
}
