/*
 * Holds the layout rules shared by the grid pages: the starting options, the compact test and the
 * switch between the two looks. The options and the test use the same threshold, so the page's
 * width step and isCompact() agree.
 */
#include "features/catalogue/pages/catalogue_frame.h"

#include "core/theme/app_style.h"
#include "core/theme/app_typography.h"

#include <QLabel>
#include <QVBoxLayout>

namespace CatalogueFrame {

ScaffoldPage::Options options(int spacing, int footerGap) {
    ScaffoldPage::Options options;
    options.maxContentWidth = kMaxContentWidth;
    options.insets = QMargins(40, 40, 40, 40);
    options.spacing = spacing;
    options.footerGap = footerGap;
    options.widthSteps = {kCompactBelow};
    options.measure = ScaffoldPage::Measure::Window;
    return options;
}

bool isCompact(const ScaffoldPage *page) {
    // A negative width is treated as wide, not compact; 699 is compact and 700 is wide.
    return page->measuredWidth() >= 0 && page->measuredWidth() < kCompactBelow;
}

void apply(ScaffoldPage *page, QLabel *heading, bool compact) {
    const int inset = compact ? 10 : 40;
    page->columnLayout()->setContentsMargins(inset, inset, inset, inset);
    // The heading may be null, in which case only the insets change.
    if (heading)
        AppStyle::setFont(heading, AppTypography::styled(AppTypography::Style::h2, compact ? 24 : 32, 700));
}

} // namespace CatalogueFrame
