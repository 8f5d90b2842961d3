/*
 * Settles dark or light by asking up to three sources in turn and stopping at the first that
 * answers: the environment variable, the Windows registry, then the palette's window colour.
 */
#include "core/theme/system_theme_probe.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

// Spaces and letter case are ignored, so " Dark " counts; an unset or different value leaves the
// choice to the next source.
std::optional<bool> SystemThemeProbe::environmentOverride() {
    const QString value = qEnvironmentVariable("TILVARA_THEME").trimmed().toLower();
    if (value == QLatin1String("dark")) return true;
    if (value == QLatin1String("light")) return false;
    return std::nullopt;
}

bool SystemThemeProbe::isDarkPalette(const QPalette &palette) {
    // Lightness runs from 0 to 255; exactly 128 counts as light.
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

bool SystemThemeProbe::prefersDark(const QPalette &platformPalette) const {
    if (const auto forced = environmentOverride()) return *forced;
#ifdef Q_OS_WIN
    const QSettings personalize(
        QStringLiteral(
            "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    // An absent value is invalid and falls through to the palette; 0 means dark.
    if (light.isValid()) return light.toInt() == 0;
#endif
    return isDarkPalette(platformPalette);
}
