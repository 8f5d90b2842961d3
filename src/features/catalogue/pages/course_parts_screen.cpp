/*
 * Shows the two parts of a study track as course cards that are built into the code, not fetched.
 * The constructor builds the header, heading and grid, lays them out and starts load(), which
 * waits kLoadingMs before it replaces the placeholders with the cards. The window's width drives
 * both the column count and applyLayout(), and a tap reaches openCard() through the grid's signal.
 */
#include "features/catalogue/pages/course_parts_screen.h"

#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_style.h"
#include "core/theme/app_typography.h"
#include "core/utils/owned_delay.h"
#include "core/widgets/card_grid_view.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/page_header.h"
#include "features/catalogue/widgets/course_card_painter.h"
#include "features/catalogue/widgets/course_grid_model.h"

#include <QPointer>
#include <QVBoxLayout>

#include <chrono>

namespace {

ScaffoldPage::Options frame() {
    ScaffoldPage::Options options;
    options.maxContentWidth = 1200;
    options.insets = QMargins(40, 40, 40, 40);
    options.spacing = 30;
    options.footerGap = 60;
    options.widthSteps = {CoursePartsScreen::kCompactBelow};
    options.measure = ScaffoldPage::Measure::Window;
    return options;
}

// The two cards differ in title, picture and index; the teacher and the price are the same for
// both.
CourseCard samplePart(const QString &title, const QString &picture, int index) {
    CourseCard card;
    card.title = title;
    card.teacherName = CoursePartsScreen::kSampleTeacher;
    card.teacherImage = QStringLiteral(":/assets/images/samples/teacher.png");
    card.priceLabel = QStringLiteral("5 د.أ");
    card.picture = picture;
    card.courses = {index};
    return card;
}

QList<CourseCard> sampleParts() {
    return {samplePart(QStringLiteral("مادة الميد (المنتصف)"),
                       QStringLiteral(":/assets/images/samples/part-mid.jpg"), 0),
            samplePart(QStringLiteral("مادة الفاينل (النهائي)"),
                       QStringLiteral(":/assets/images/samples/part-final.jpg"), 1)};
}

} // namespace

CoursePartsScreen::CoursePartsScreen(const QString &title, QWidget *parent)
    : ScaffoldPage(frame(), parent)
    , m_title(title) {
    setObjectName(QStringLiteral("CoursePartsScreen"));
    setWindowTitle(m_title);
    QVBoxLayout *column = columnLayout();
    m_pageHeader = new PageHeader(m_title, kSubtitle, QStringLiteral("layers"),
                                  QStringLiteral("الرئيسية / الكورسات / ") + m_title, this->column());
    column->addWidget(m_pageHeader);
    auto *heading = new HeadingLabel(kHeading, 2, this->column());
    heading->setWordWrap(true);
    AppStyle::setTone(heading, AppStyle::Tone::Accent);
    heading->setObjectName(QStringLiteral("CoursePartsHeading"));
    column->addWidget(heading);

    m_grid = new CardGridView(std::make_shared<CourseCardPainter>(), this->column());
    m_grid->setObjectName(QStringLiteral("CoursePartsGrid"));
    m_grid->setAccessibleName(kHeading);
    // The rule ignores the width the grid passes in and uses the window's, falling back to the
    // page's own width while the measured one is still negative.
    m_grid->setColumnRule(
        [this](int) { return columnsFor(measuredWidth() < 0 ? width() : measuredWidth()); });
    m_grid->setPlaceholderCount(kPlaceholders);
    m_model = new CourseGridModel(m_grid);
    m_grid->setModel(m_model);
    connect(m_grid, &CardGridView::cardActivated, this,
            [this](const QModelIndex &index) { openCard(index.row()); });
    column->addWidget(m_grid);

    connect(this, &ScaffoldPage::measuredWidthChanged, this, &CoursePartsScreen::applyLayout);
    applyLayout();
    // Runs up to its first co_await inside the constructor and then returns, so it comes last,
    // when the grid and model it will use exist.
    load();
}

// The limits are exclusive: 1101 gives 3 columns, 1100 gives 2, and 700 gives 1.
int CoursePartsScreen::columnsFor(int windowWidth) {
    return windowWidth > 1100 ? 3 : windowWidth > 700 ? 2 : 1;
}

// Runs on each change of the measured width, because the column count has limits besides
// kCompactBelow. The heading is found by its object name, so that name must match the one set in
// the constructor.
void CoursePartsScreen::applyLayout() {
    const bool compact = measuredWidth() >= 0 && measuredWidth() < kCompactBelow;
    const int inset = compact ? 10 : 40;
    columnLayout()->setContentsMargins(inset, inset, inset, inset);
    if (auto *heading = findChild<HeadingLabel *>(QStringLiteral("CoursePartsHeading")))
        AppStyle::setFont(heading, AppTypography::styled(AppTypography::Style::h2, compact ? 24 : 32, 700));
    m_grid->setGrid(m_grid->columnsFor(m_grid->width()), compact ? 0.85 : 0.8, 30);
}

QCoro::Task<> CoursePartsScreen::load() {
    QPointer<CoursePartsScreen> self(this);
    co_await OwnedDelay(this, std::chrono::milliseconds(kLoadingMs));
    // The page may have been closed during the delay, so nothing of it is touched before this
    // check.
    if (!self) co_return;
    // Cleared first, because openCard() ignores taps while it is set; loaded() comes last, when
    // the cards are in place.
    self->m_loading = false;
    self->m_model->setCards(sampleParts());
    self->m_grid->setPlaceholderCount(0);
    Q_EMIT self->loaded();
}

// Taps on placeholders are ignored through m_loading, and rows outside the model are refused.
void CoursePartsScreen::openCard(int row) {
    if (m_loading || row < 0 || row >= m_model->rowCount()) return;
    Navigator::pushOnRoot(Routes::courseDetails);
}
