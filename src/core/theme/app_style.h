#pragma once

#include <QWidget>

// Style variants that the application style sheet colours (AppTheme::styleSheetFor), so a widget
// states what it is once and follows every theme change without rebuilding its own sheet.
namespace AppStyle {

// The colour of a label's text (property "tone").
enum class Tone {
    Main,      // titles and body text on the page or a card
    Secondary, // quieter body text
    Primary,   // the brand colour: section titles, links
    Faint,     // small print on dark bands
    OnColor,   // white text on a coloured band
    Error,     // a warning or an action that undoes something
    Accent,    // the warm accent: headings that invite a choice
};

void setTone(QWidget *widget, Tone tone);

// Sets a widget's font and keeps it: the application style sheet, when it polishes a widget again
// (a tone or theme change), puts back the font the widget had when first polished, which would
// undo a size chosen later (a compact layout's smaller heading).
void setFont(QWidget *widget, const QFont &font);

// Any other named variant of a widget (property "variant": "text", "outlined", "divider", …).
void setVariant(QWidget *widget, const char *variant);

} // namespace AppStyle
