#pragma once

#include <QFont>
#include <QString>

// The twelve named text styles, all in the "Tajawal" family. Sizes are in pixels. A style sets no
// colour: colours come from the theme or the page. Pages take a style and change its size or
// weight where they need to:  QFont f = AppTypography::h4(); f.setPixelSize(18);
class AppTypography {
public:
    enum class Style {
        h1,
        h2,
        h3,
        h4,
        h5,
        h6,
        bodyLarge,
        bodyMedium,
        bodySmall,
        button,
        labelLarge,
        labelMedium
    };

    static inline const QString family = QStringLiteral("Tajawal");
    // The display family of the product name; mapped to a shipped font by AppTheme::loadFonts().
    static inline const QString displayFamily = QStringLiteral("XBFontEng2");

    static const QFont &font(Style style);
    // The line height as a multiple of the font size, or 0 when the style leaves it to the font.
    static qreal lineHeight(Style style);
    // The line height in pixels for the style's own size (the font's natural height when unset).
    static int lineHeightPx(Style style);

    static const QFont &h1() { return font(Style::h1); }
    static const QFont &h2() { return font(Style::h2); }
    static const QFont &h3() { return font(Style::h3); }
    static const QFont &h4() { return font(Style::h4); }
    static const QFont &h5() { return font(Style::h5); }
    static const QFont &h6() { return font(Style::h6); }
    static const QFont &bodyLarge() { return font(Style::bodyLarge); }
    static const QFont &bodyMedium() { return font(Style::bodyMedium); }
    static const QFont &bodySmall() { return font(Style::bodySmall); }
    static const QFont &button() { return font(Style::button); }
    static const QFont &labelLarge() { return font(Style::labelLarge); }
    static const QFont &labelMedium() { return font(Style::labelMedium); }

    // A copy of the style at another pixel size and/or weight (weight 0 keeps the style's own).
    static QFont styled(Style style, int pixelSize, int weight = 0);
};
