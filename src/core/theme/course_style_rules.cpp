/*
 * Generates style sheet text for the course pages and the lesson player from a set of theme
 * colours. Each block is a template whose numbered places are filled with colour strings, and the
 * selectors match a widget's "variant" property. Colours that must be legible are first passed
 * through Contrast::readable against the background they appear on. The page rules come first and
 * the player's rules are appended at the end. Nothing is stored between calls, so a theme change
 * needs the text generated again.
 */
#include "core/theme/course_style_rules.h"

#include "core/theme/app_colors.h"
#include "core/theme/contrast.h"

namespace {
// Leaves out the alpha, so a translucent colour has to go through argb() instead.
QString hex(const QColor &c) {
    return c.name(QColor::HexRgb);
}
// Takes the colour by value because it changes the alpha. Qt puts the alpha first in the text:
// black at 0.75 becomes #bf000000.
QString argb(QColor c, float alpha) {
    c.setAlphaF(alpha);
    return c.name(QColor::HexArgb);
}
} // namespace

// The lesson player draws on the video, dark whatever the theme; its sheet and tab follow the theme.
static QString lessonPlayerRules(const ThemeColors &c) {
    const QColor white(AppColors::white);
    const QColor ring(AppColors::amber);
    // Measured against black rather than a theme colour, since this error text lies on the video.
    const QColor red = Contrast::readable(QColor(AppColors::error), Qt::black);
    // Measured against the theme's surface, because the speed rows that use it belong to the sheet
    // and not to the video.
    const QColor brand = Contrast::readable(c.primaryText, c.surface);
    QString css;
    // The focus ring takes its 2px out of the padding, 4px becoming 2px + 2px, so the button keeps
    // its size and its neighbours do not move when focus arrives. The other focus rules that
    // shrink the padding follow the same sum.
    css +=
        QStringLiteral("QToolButton[variant=\"playerButton\"] { background: transparent; border: none;"
                       " border-radius: 18px; padding: 4px; }"
                       "QToolButton[variant=\"playerButton\"]:hover { background-color: %1; }"
                       "QToolButton[variant=\"playerButton\"]:focus { border: 2px solid %2; padding: 2px; }")
            .arg(argb(white, 0.16f), hex(ring));
    // The teacher's name carries its own half-transparent black backing, so the white text does
    // not depend on how bright the picture behind it is.
    css += QStringLiteral(
               "QLabel[variant=\"playerTeacher\"] { color: %1; background-color: %2; border-radius: 6px;"
               " padding: 4px 10px; font-weight: 700; }"
               "QLabel[variant=\"playerTime\"] { color: %1; }"
               "QLabel[variant=\"playerMessage\"] { color: %1; }"
               "QLabel[variant=\"playerError\"] { color: %3; }")
               .arg(hex(white), argb(Qt::black, 0.55f), hex(red));
    // The handle reaches 4px beyond the 4px groove on both sides, which makes it 12px high. With a
    // width of 12px and a radius of 6px it is a circle; these numbers have to change together.
    css +=
        QStringLiteral(
            "QSlider[variant=\"playerVolume\"]::groove:horizontal { height: 4px; background: %1;"
            " border-radius: 2px; }"
            "QSlider[variant=\"playerVolume\"]::sub-page:horizontal { background: %2; border-radius: 2px; }"
            "QSlider[variant=\"playerVolume\"]::handle:horizontal { background: %2; width: 12px;"
            " margin: -4px 0; border-radius: 6px; }"
            "QSlider[variant=\"playerVolume\"]:focus { border: 2px solid %3; border-radius: 4px; }")
            .arg(argb(white, 0.3f), hex(white), hex(ring));
    // Fixed white and black, independent of the theme. Focus turns 8px 22px into 6px 20px plus the
    // 2px ring.
    css += QStringLiteral(
               "QPushButton[variant=\"playerRetry\"] { background-color: %1; color: %2; border: none;"
               " border-radius: 18px; padding: 8px 22px; font-weight: 700; }"
               "QPushButton[variant=\"playerRetry\"]:hover { background-color: %3; }"
               "QPushButton[variant=\"playerRetry\"]:focus { border: 2px solid %4; padding: 6px 20px; }")
               .arg(hex(white), hex(Qt::black), hex(QColor(0xE0, 0xE0, 0xE0)), hex(ring));
    css += QStringLiteral(
               "QWidget[variant=\"resumeNotice\"] { background-color: %1; border-radius: 10px; }"
               "QLabel[variant=\"resumeText\"] { color: %2; background: transparent; }"
               "QPushButton[variant=\"resumeAction\"] { background: transparent; color: %3; border: none;"
               " padding: 4px 8px; font-weight: 700; }"
               "QPushButton[variant=\"resumeAction\"]:hover { text-decoration: underline; }"
               "QPushButton[variant=\"resumeAction\"]:focus { border: 2px solid %3; border-radius: 6px;"
               " padding: 2px 6px; }")
               .arg(argb(Qt::black, 0.75f), hex(white), hex(ring));
    // The chosen row's own rule must follow the shared one: both selectors are equally specific,
    // so the later colour wins. The hover tint is much stronger in the dark theme, 0.3 against
    // 0.06, where a faint wash of the primary colour would hardly show.
    css += QStringLiteral(
               "QPushButton[variant=\"speedRow\"], QPushButton[variant=\"speedRowChosen\"] {"
               " background: transparent; border: none; border-radius: 10px; padding: 12px 16px;"
               " text-align: left; color: %1; }"
               "QPushButton[variant=\"speedRowChosen\"] { color: %2; font-weight: 800; }"
               "QPushButton[variant=\"speedRow\"]:hover, QPushButton[variant=\"speedRowChosen\"]:hover {"
               " background-color: %3; }"
               "QPushButton[variant=\"speedRow\"]:focus, QPushButton[variant=\"speedRowChosen\"]:focus {"
               " border: 2px solid %2; padding: 10px 14px; }")
               .arg(hex(c.textMain), hex(brand), argb(c.primary, c.isDark ? 0.3f : 0.06f));
    // Only the right-hand corners are rounded; the left side stays flat. Focus trades 2px of
    // padding on each side for the ring.
    css += QStringLiteral(
               "QToolButton[variant=\"learningTab\"] { background-color: %1; color: %2; border: none;"
               " border-top-right-radius: 12px; border-bottom-right-radius: 12px; padding: 10px 12px;"
               " font-weight: 700; }"
               "QToolButton[variant=\"learningTab\"]:focus { border: 2px solid %3; padding: 8px 10px; }")
               .arg(hex(QColor(AppColors::primary)), hex(white), hex(ring));
    return css;
}

QString courseStyleRules(const ThemeColors &c) {
    // White text on the green needs a darker green than the theme's bright success colour.
    const QColor green = Contrast::readable(c.success, c.onPrimary);
    // The green button's ring replaces its edge: it has to stand out from the green itself.
    const QColor ringOnGreen = Contrast::readable(c.amber, green, 3.0);
    // Used for the unit header's focus ring, which is drawn over the card's surface.
    const QColor onSurface = Contrast::readable(c.primaryText, c.surface);
    QString css;
    // The focused button measures 14px 22px of padding plus a 2px border, 16px 24px in all. The
    // unfocused padding is not set in this block and has to equal that sum, or the button changes
    // size on focus. Hovering darkens the green, which only adds contrast to white text.
    css +=
        QStringLiteral("QPushButton[variant=\"success\"] { background-color: %1; color: %2; }"
                       "QPushButton[variant=\"success\"]:hover { background-color: %3; }"
                       "QPushButton[variant=\"success\"]:focus { border: 2px solid %4; padding: 14px 22px; }")
            .arg(hex(green), hex(c.onPrimary), hex(green.darker(115)), hex(ringOnGreen));
    // The fill is the text colour at low opacity, so the banner's own colour shows through and the
    // pill needs no colour of its own.
    css += QStringLiteral(
               "QPushButton[variant=\"bannerAction\"] { background-color: %1; color: %2;"
               " border-radius: 20px; padding: 8px 16px; }"
               "QPushButton[variant=\"bannerAction\"]:hover { background-color: %3; }"
               "QPushButton[variant=\"bannerAction\"]:focus { border: 2px solid %2; padding: 6px 14px; }")
               .arg(argb(c.onPrimary, 0.16f), hex(c.onPrimary), argb(c.onPrimary, 0.26f));
    // The unit block and the side card differ only in their corner radius. The note's tint is
    // raised from 0.08 to 0.25 in the dark theme to stay visible.
    css += QStringLiteral("QWidget[variant=\"unitBlock\"] { background-color: %1; border: 1px solid %2;"
                          " border-radius: 12px; }"
                          "QWidget[variant=\"sideCard\"] { background-color: %1; border: 1px solid %2;"
                          " border-radius: 16px; }"
                          "QWidget[variant=\"note\"] { background-color: %3; border-radius: 12px; }")
               .arg(hex(c.surface), hex(c.divider), argb(c.primary, c.isDark ? 0.25f : 0.08f));
    // The hover fill and the focus ring use the same 12px radius as the unit block, so they follow
    // the card's corners instead of showing square ones over them.
    css += QStringLiteral(
               "QToolButton[variant=\"unitHeader\"] { background: transparent; color: %1; border: none;"
               " padding: 12px 16px; }"
               "QToolButton[variant=\"unitHeader\"]:hover { background-color: %2; border-radius: 12px; }"
               "QToolButton[variant=\"unitHeader\"]:focus { border: 2px solid %3; border-radius: 12px;"
               " padding: 10px 14px; }")
               .arg(hex(c.textMain), argb(c.primary, 0.06f), hex(onSurface));
    // Equal minimum and maximum heights pin the bar at 8px, and the radius of 4px is half of that,
    // giving round ends. The chunk takes the plain success colour, not the darkened green that was
    // worked out for white text.
    css += QStringLiteral(
               "QProgressBar[variant=\"progress\"] { background-color: %1; border: none;"
               " border-radius: 4px; max-height: 8px; min-height: 8px; }"
               "QProgressBar[variant=\"progress\"]::chunk { background-color: %2; border-radius: 4px; }")
               .arg(hex(c.divider), hex(c.success));
    // The player's variants share no name with the ones above, so neither group overrides the
    // other.
    css += lessonPlayerRules(c);
    return css;
}
