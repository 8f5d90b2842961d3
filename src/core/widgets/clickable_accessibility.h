#pragma once

// Makes every clickable HoverScaleHandler a button to assistive technology: the button role, a
// name (its accessible name, or the texts shown inside it), and a press action. Installed once,
// at the first handler built.
namespace ClickableAccessibility {
void install();
}
