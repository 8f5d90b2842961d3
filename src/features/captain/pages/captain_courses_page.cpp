/*
 * Loads the instructor's courses from the repository and turns them into cards. The constructor
 * builds the heading, retry band, spinner, empty label and grid, then queues the first request.
 * That request and refresh() both run the coroutine fetch(), which fills m_courses and the grid's
 * model from the same answer, sets the retry band and leaves it to showState() to pick what is
 * visible. A card's row is its course's index in m_courses, which openCourse() relies on.
 */
#include "features/captain/pages/captain_courses_page.h"

#include "core/di/service_locator.h"
#include "core/errors/failure_text.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/card_grid_view.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/spinner_ring.h"
#include "features/captain/repositories/captain_repository.h"
#include "features/captain/widgets/page_heading.h"
#include "features/catalogue/widgets/course_card_painter.h"
#include "features/catalogue/widgets/course_grid_model.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

DashboardPage::Options coursesFrame() {
    DashboardPage::Options options;
    options.widthSteps = {CaptainCoursesPage::kNarrowBelow};
    options.measure = DashboardPage::Measure::Window;
    return options;
}

CourseCard cardOf(const CaptainCourse &course, int row) {
    CourseCard card;
    card.title = course.title.value_or(QString());
    card.teacherName = course.teacherName.value_or(CaptainCoursesPage::kDefaultTeacher);
    card.teacherImage = course.teacherImage;
    card.priceLabel = course.price.value_or(QStringLiteral("0")) + CaptainCoursesPage::kCurrency;
    card.picture = course.featuredImage.value_or(QString());
    card.courses = {row};
    return card;
}

} // namespace

// Both limits are exclusive: 1001 gives 4 columns, 1000 gives 2, 701 gives 2 and 700 gives 1.
int CaptainCoursesPage::columnsFor(int width) {
    return width > 1000 ? 4 : width > 700 ? 2 : 1;
}

CaptainCoursesPage::CaptainCoursesPage(QWidget *parent)
    : DashboardPage(coursesFrame(), parent) {
    setObjectName(QStringLiteral("CaptainCoursesPage"));
    setWindowTitle(kTitle);
    QWidget *content = column();
    QVBoxLayout *layout = columnLayout();

    m_heading = new PageHeading(kTitle, kSubtitle, content);
    layout->addWidget(m_heading);

    m_staleBand = new LoadStateView(content);
    m_staleBand->setSpinnerShown(false); // the loading block says it
    connect(m_staleBand, &LoadStateView::retryRequested, this, &CaptainCoursesPage::refresh);
    layout->addWidget(m_staleBand);

    m_progress = new QWidget(content);
    auto *progress = new QVBoxLayout(m_progress);
    progress->setContentsMargins(0, 120, 0, 120);
    auto *ring = new SpinnerRing(AppTheme::instance()->colors().primary, 40, m_progress);
    ring->setAccessibleName(QStringLiteral("جارٍ التحميل"));
    progress->addWidget(ring, 0, Qt::AlignCenter);
    layout->addWidget(m_progress);

    m_empty = new QLabel(kEmpty, content);
    m_empty->setObjectName(QStringLiteral("CaptainCoursesEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setMinimumHeight(280);
    AppStyle::setFont(m_empty, AppTypography::styled(AppTypography::Style::bodyLarge, 18, 500));
    AppStyle::setTone(m_empty, AppStyle::Tone::Secondary);
    layout->addWidget(m_empty);

    m_grid = new CardGridView(std::make_shared<CourseCardPainter>(), content);
    m_grid->setObjectName(QStringLiteral("CaptainCourseGrid"));
    m_grid->setAccessibleName(kTitle);
    m_grid->setGrid(1, kCardAspect, kSpacing);
    // Passing the rule hands the column count to columnsFor(), so the 1 given to setGrid() above
    // is just a starting value.
    m_grid->setColumnRule(&CaptainCoursesPage::columnsFor);
    m_model = new CourseGridModel(m_grid);
    m_grid->setModel(m_model);
    connect(m_grid, &CardGridView::cardActivated, this,
            [this](const QModelIndex &index) { openCourse(index.row()); });
    layout->addWidget(m_grid);
    layout->addSpacing(40); // the bottom gap

    // Class 0 is the range below the single step, kNarrowBelow.
    connect(this, &DashboardPage::widthClassChanged, this,
            [this](int widthClass) { m_heading->setNarrow(widthClass == 0); });
    showState();
    // Asked once the page is on the stack, so that even an answer that comes at once finds it there.
    QMetaObject::invokeMethod(
        this, [this] { fetch(); }, Qt::QueuedConnection);
}

void CaptainCoursesPage::refresh() {
    fetch();
}

QCoro::Task<> CaptainCoursesPage::fetch() {
    // The page may be destroyed while the request is awaited, so after the await its members are
    // reached through this guarded pointer instead of through this.
    QPointer<CaptainCoursesPage> self(this);
    // Each call takes the next number. If request 1 is still running when a refresh starts request
    // 2, the answer to 1 finds m_generation at 2 and is dropped, whichever ends first.
    const quint64 generation = ++m_generation;
    m_loading = true;
    showState();
    std::optional<std::vector<CaptainCourse>> answer;
    std::exception_ptr failure;
    try {
        answer = co_await requests()->run([] { return sl().get<CaptainRepository>().getMyCourses(); });
    } catch (...) {
        // co_await is not allowed inside a handler and the handling below is shared with success,
        // so the exception is stored and dealt with after the try block.
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("Error fetching teacher courses: ") + failureText(failure);
    // A superseded request leaves without touching m_loading or emitting coursesLoaded(); the
    // newer one does both when it ends.
    if (!stillShown(self) || generation != self->m_generation) co_return;
    if (answer) {
        // The list and the cards are replaced together, with no await in between, so a row in the
        // grid keeps meaning the same index in m_courses. After a failure neither is touched.
        self->m_courses = std::move(*answer);
        QList<CourseCard> cards;
        for (int row = 0; row < int(self->m_courses.size()); ++row)
            cards.append(cardOf(self->m_courses[std::size_t(row)], row));
        self->m_model->setCards(std::move(cards));
    }
    self->m_stale = bool(failure);
    if (failure)
        self->m_staleBand->setFailed(failure);
    else
        self->m_staleBand->setLoaded();
    self->m_loading = false;
    // Comes after the band and m_loading are set, since showState() reads both.
    self->showState();
    Q_EMIT self->coursesLoaded();
}

// Shows at most one of spinner, empty label and grid. When the first request fails, m_courses is
// empty without an answer behind it, so the band's hasContent() keeps the empty label from
// claiming there are no courses.
void CaptainCoursesPage::showState() {
    m_progress->setVisible(m_loading);
    // "None" only from a list that arrived.
    const bool known = m_staleBand->hasContent();
    m_empty->setVisible(!m_loading && known && m_courses.empty());
    m_grid->setVisible(!m_loading && known && !m_courses.empty());
}

void CaptainCoursesPage::openCourse(int row) const {
    // Rejects a row outside the list, such as the -1 of an invalid QModelIndex.
    if (row < 0 || row >= int(m_courses.size())) return;
    Navigator::pushOnRoot(Routes::courseDetails,
                          {{QStringLiteral("courseId"), m_courses[std::size_t(row)].id},
                           {QStringLiteral("isPurchased"), true},
                           {QStringLiteral("isCaptainMode"), true}});
}
