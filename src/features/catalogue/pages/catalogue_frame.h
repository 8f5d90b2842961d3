#pragma once

#include "features/shell/pages/scaffold_page.h"

class QLabel;

// The frame the catalogue's grid pages share: a centred column at most 1200 wide, measured on the
// window, compact below 700 (insets 10 instead of 40, a 24 instead of a 32 heading).
namespace CatalogueFrame {

inline constexpr int kCompactBelow = 700;
inline constexpr int kMaxContentWidth = 1200;

ScaffoldPage::Options options(int spacing, int footerGap);
// Whether the page's measured window width is a compact one.
bool isCompact(const ScaffoldPage *page);
// Sets the column's insets and the heading's size for the layout.
void apply(ScaffoldPage *page, QLabel *heading, bool compact);

} // namespace CatalogueFrame
