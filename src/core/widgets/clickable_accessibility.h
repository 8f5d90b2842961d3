#pragma once

// Makes every clickable HoverScaleHandler a button to assistive technology: the button role, a
// name (its accessible name, or the texts shown inside it), and a press action; and names the
// clear button of fields. Installed once, by the root window or the first handler built.
class QAbstractButton;

namespace ClickableAccessibility {
void install();

// A button that opens a menu or a panel: a menu button to screen readers, expanded while what it
// opened is shown. Mark it when it is built, before anything asks for its accessible interface.
void markPopupButton(QAbstractButton *button);
void setExpanded(QAbstractButton *button, bool expanded);
} // namespace ClickableAccessibility
