#pragma once

#include <QColor>

// The splash screen's own background: a diagonal gradient, one pair of colours per theme.
namespace SplashPalette {
inline constexpr QRgb lightStart = 0xFFF8FAFC;
inline constexpr QRgb lightEnd = 0xFFE2EAF8;
inline constexpr QRgb darkStart = 0xFF1A1A1A;
inline constexpr QRgb darkEnd = 0xFF0D0D0D;
} // namespace SplashPalette
