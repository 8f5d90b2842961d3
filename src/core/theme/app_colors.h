#pragma once

#include <QColor>

// The fixed palette. Pages never use these directly for text or backgrounds that change with the
// light/dark theme: they read AppTheme::instance()->colors() instead.
namespace AppColors {
inline constexpr QRgb primary = 0xFF004678;
inline constexpr QRgb secondary = 0xFF764BA2;
inline constexpr QRgb error = 0xFFC0392B; // white on it and it on white: 5.4:1
inline constexpr QRgb success = 0xFF00990D;
inline constexpr QRgb amber = 0xFFFFBF00;
inline constexpr QRgb textMainLight = 0xFF2D3436;
inline constexpr QRgb textSecondary = 0xFF636E72;
inline constexpr QRgb pageBackgroundLight = 0xFFF8F9FA;
inline constexpr QRgb fieldBorder = 0xFFDFE6E9;
inline constexpr QRgb dividerLight = 0xFFECF0F1;
inline constexpr QRgb pageBackgroundDark = 0xFF1A1A2E;
inline constexpr QRgb surfaceDark = 0xFF16213E;
inline constexpr QRgb textMainDark = 0xFFB2BEC3;
inline constexpr QRgb white = 0xFFFFFFFF;
// A warning box is the error colour at this alpha (of 255) over the page.
inline constexpr int warningWashAlpha = 26;
} // namespace AppColors

// The colours of one theme (light or dark), as every widget of the program reads them.
struct ThemeColors {
    bool isDark = false;

    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor error;
    QColor success;
    QColor amber;
    // The brand colours where they are text or thin lines on the page or a card: as dark (light
    // theme) or as light (dark theme) as a 4.5:1 contrast needs.
    QColor primaryText;
    QColor accentText;
    // Warnings and field errors written as text (the error colour itself fills buttons and notices
    // under white text).
    QColor errorText;
    // The ring around the control that has the keyboard focus: 3:1 or more against the page, the
    // cards and the fields. Filled buttons keep the amber ring, which stands out from their fill.
    QColor focusRing;

    QColor textMain;      // titles and body text on the page background
    QColor textSecondary; // medium and small body text
    QColor hint;          // placeholder text in fields
    QColor pageBackground;
    QColor surface; // cards, menus, dialogs
    QColor fieldFill;
    QColor fieldBorder;
    QColor divider;
    QColor icon;
    QColor barrier; // the dimmed layer behind modal dialogs
    QColor shimmerBase;
    QColor shimmerHighlight;

    static ThemeColors light();
    static ThemeColors dark();
    static ThemeColors forDark(bool dark) { return dark ? ThemeColors::dark() : light(); }

    bool operator==(const ThemeColors &) const = default;
};
