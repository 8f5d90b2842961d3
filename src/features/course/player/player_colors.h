#pragma once

#include <QColor>

// The lesson player draws on the video, which is dark whatever the theme: its colours are its own.
namespace PlayerColors {
QColor background(); // around and behind the picture
QColor foreground(); // symbols and text over the picture
QColor played();     // the played part of the seek bar: the brand blue, light enough on black
QColor buffered();   // the loaded part: a faint amber
QColor track();      // the rest of the bar
QColor focusRing();  // a control with the keyboard focus
QColor labelBox();   // the box behind the teacher's name
QColor error();      // the error text on black
} // namespace PlayerColors
