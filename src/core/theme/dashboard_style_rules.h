#pragma once

#include "core/theme/app_colors.h"

#include <QString>

// The style sheet rules of the instructor dashboard's variants (part of AppTheme::styleSheetFor):
//   QPushButton[variant="dateChip"]   the period chip: a raised pill with an icon
//   QPushButton[variant="dashText"]   a text button in the brand colour, readable on both themes
//   QLabel[variant="dashMuted"]       quieter text, readable on both themes
QString dashboardStyleRules(const ThemeColors &colors);
