#pragma once

#include <QPalette>

#include <optional>

// Tells whether the operating system asks for dark windows. Qt 6.4 has no colour-scheme API:
// on Windows the "AppsUseLightTheme" registry value is read; elsewhere the platform palette's
// window colour decides. TILVARA_THEME=dark|light overrides both (tests, snapshots).
class SystemThemeProbe {
public:
    virtual ~SystemThemeProbe() = default;

    // platformPalette: the palette the platform would give without our theme installed.
    virtual bool prefersDark(const QPalette &platformPalette) const;

    static std::optional<bool> environmentOverride();
    static bool isDarkPalette(const QPalette &palette);
};
