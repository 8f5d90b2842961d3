/*
 * Turns one table of sizes, weights, line heights and letter spacings into font objects that the
 * rest of the program borrows by reference. The fonts are built together on the first request and
 * looked up by the style's enum value. Line heights come straight from the table, or from font
 * metrics where the table leaves them unset.
 */
#include "core/theme/app_typography.h"

#include <QFontMetrics>

#include <array>
#include <cmath>

namespace {

struct StyleSpec {
    int size;
    int weight;
    qreal lineHeight; // 0: unset
    qreal letterSpacing;
};

// Rows stand in the order of the Style enumerators, because every lookup uses the enum value as
// the index: a style added or moved there needs the same change here.
constexpr std::array<StyleSpec, 12> kSpecs = {{
    {32, 700, 1.2, -0.5}, // h1
    {24, 700, 1.3, -0.3}, // h2
    {20, 600, 1.4, -0.2}, // h3
    {18, 600, 1.4, -0.1}, // h4
    {16, 600, 1.5, 0.0},  // h5
    {14, 600, 1.5, 0.0},  // h6
    {16, 400, 1.5, 0.15}, // bodyLarge
    {14, 400, 1.5, 0.25}, // bodyMedium
    {12, 400, 1.5, 0.4},  // bodySmall
    {14, 600, 0.0, 0.5},  // button
    {14, 500, 0.0, 0.1},  // labelLarge
    {12, 500, 0.0, 0.5},  // labelMedium
}};

QFont build(const StyleSpec &spec) {
    QFont font(AppTypography::family);
    font.setPixelSize(spec.size);
    font.setWeight(QFont::Weight(spec.weight));
    if (spec.letterSpacing != 0.0) font.setLetterSpacing(QFont::AbsoluteSpacing, spec.letterSpacing);
    // Arabic needs its contextual shaping; kerning stays on, no synthetic styles.
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

const QFont &AppTypography::font(Style style) {
    // Filled on the first call and kept until the program ends, so the returned references stay
    // valid.
    static const std::array<QFont, 12> fonts = [] {
        std::array<QFont, 12> built;
        for (size_t i = 0; i < kSpecs.size(); ++i)
            built[i] = build(kSpecs[i]);
        return built;
    }();
    return fonts[size_t(style)];
}

qreal AppTypography::lineHeight(Style style) {
    return kSpecs[size_t(style)].lineHeight;
}

int AppTypography::lineHeightPx(Style style) {
    const auto &spec = kSpecs[size_t(style)];
    // Rounded up so that a line is not cut short: h1 gives 32 * 1.2 = 38.4, so 39. The button and
    // label styles have 0 and take the font's own height.
    if (spec.lineHeight > 0) return int(std::ceil(spec.size * spec.lineHeight));
    return QFontMetrics(font(style)).height();
}

QFont AppTypography::styled(Style style, int pixelSize, int weight) {
    // Works on a copy, so the shared font keeps its size. The letter spacing is absolute and does
    // not scale with a new pixel size.
    QFont copy = font(style);
    if (pixelSize > 0) copy.setPixelSize(pixelSize);
    if (weight > 0) copy.setWeight(QFont::Weight(weight));
    return copy;
}
