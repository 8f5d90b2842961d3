#pragma once

#include "core/theme/app_theme.h"

#include <QString>

// The style sheet rules of the course pages' variants (part of AppTheme::styleSheetFor):
//   QPushButton[variant="success"]      a filled green button with white text ("تعلّم الآن")
//   QPushButton[variant="bannerAction"] a light pill on the coloured banner (favourite, share)
//   QWidget[variant="unitBlock"]        a curriculum unit's card
//   QToolButton[variant="unitHeader"]   the unit's title, opening and closing it
//   QWidget[variant="sideCard"]         the course page's side card
//   QWidget[variant="note"]             a tinted note (the privacy note of the enrolment dialog)
//   QProgressBar[variant="progress"]    the green completion bar, 8 high
// and the lesson player's: playerButton, playerTeacher, playerTime, playerVolume, playerMessage,
// playerError, playerRetry, resumeNotice/resumeText/resumeAction, speedRow(Chosen), learningTab.
QString courseStyleRules(const ThemeColors &colors);
