#pragma once

class QLineEdit;
class QAction;

// The button that empties a field, in place of Qt's own (QLineEdit::setClearButtonEnabled), whose
// grey cross is drawn at a fixed, faint colour: this one is the theme's secondary ink, which reads
// at 3:1 or more on the theme's field fill, and follows the theme. Shown while there is text.
namespace ClearTextAction {

inline constexpr const char *kName = "مسح النص";

// Adds the button at the end of `edit`. The action belongs to the field.
QAction *install(QLineEdit *edit);

} // namespace ClearTextAction
