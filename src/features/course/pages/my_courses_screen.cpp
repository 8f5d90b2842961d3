/*
 * Keeps the page's grid in step with the list last fetched and the search text. load() fetches the
 * list into m_courses; refresh() filters it by title into m_shown, which holds indexes into
 * m_courses, and builds a card for each match. A grid row is therefore a position in m_shown, and
 * openCourse() goes through both lists to reach the course. Until the first load has ended
 * m_loading is true, and refresh() and openCourse() do nothing.
 */
#include "features/course/pages/my_courses_screen.h"

#include "core/di/service_locator.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/card_grid_view.h"
#include "core/widgets/clear_text_action.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/page_header.h"
#include "features/catalogue/models/course_catalogue.h"
#include "features/catalogue/pages/catalogue_frame.h"
#include "features/catalogue/repositories/courses_repository.h"
#include "features/catalogue/widgets/course_card_painter.h"
#include "features/catalogue/widgets/course_grid_model.h"
#include "features/course/course_routes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QtDebug>

MyCoursesScreen::MyCoursesScreen(QWidget *parent)
    : ScaffoldPage(CatalogueFrame::options(26, 40), parent) {
    setObjectName(QStringLiteral("MyCoursesScreen"));
    setWindowTitle(kTitle);
    QWidget *content = column();
    QVBoxLayout *column = columnLayout();

    m_pageHeader = new PageHeader(kTitle, kSubtitle, QStringLiteral("school"), kBreadcrumb, content);
    column->addWidget(m_pageHeader);

    m_search = new CustomTextField(kSearchHint, kSearchHint, content);
    m_search->setObjectName(QStringLiteral("MyCoursesSearch"));
    m_search->setLabelShown(false);
    m_search->setLeadingIcon(QStringLiteral("search"));
    ClearTextAction::install(m_search->lineEdit());
    column->addWidget(m_search);
    connect(m_search, &CustomTextField::textChanged, this, &MyCoursesScreen::setSearchText);

    m_heading = new HeadingLabel(kHeading, 2, content);
    AppStyle::setTone(m_heading, AppStyle::Tone::Primary);
    column->addWidget(m_heading);

    m_grid = new CardGridView(std::make_shared<CourseCardPainter>(), content);
    m_grid->setObjectName(QStringLiteral("MyCoursesGrid"));
    m_grid->setAccessibleName(kHeading);
    m_grid->setColumnRule(&MyCoursesScreen::columnsFor);
    m_grid->setPlaceholderCount(kPlaceholders);
    m_model = new CourseGridModel(m_grid);
    m_grid->setModel(m_model);
    connect(m_grid, &CardGridView::cardActivated, this,
            [this](const QModelIndex &index) { openCourse(index.row()); });
    column->addWidget(m_grid);

    m_state = new LoadStateView(content);
    m_state->setSpinnerShown(false); // the grid's placeholders say it
    connect(m_state, &LoadStateView::retryRequested, this, [this] { load(); });
    column->addWidget(m_state);

    m_empty = new QWidget(content);
    m_empty->setObjectName(QStringLiteral("MyCoursesEmpty"));
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 24, 0, 24);
    emptyColumn->setSpacing(12);
    auto *emptyIcon = new QLabel(m_empty);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    auto *emptyTitle = new QLabel(kEmpty, m_empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    emptyTitle->setWordWrap(true);
    AppStyle::setTone(emptyTitle, AppStyle::Tone::Main);
    AppStyle::setFont(emptyTitle, AppTypography::styled(AppTypography::Style::h5, 20, 700));
    emptyColumn->addWidget(emptyTitle);
    auto *emptyHint = new QLabel(kEmptyHint, m_empty);
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setWordWrap(true);
    AppStyle::setTone(emptyHint, AppStyle::Tone::Secondary);
    AppStyle::setFont(emptyHint, AppTypography::styled(AppTypography::Style::bodyLarge, 16));
    emptyColumn->addWidget(emptyHint);
    // Stays hidden until refresh() finds a loaded list with nothing to show, so the first load
    // does not flash it.
    m_empty->hide();
    column->addWidget(m_empty);
    // The pixmap is drawn in one fixed colour, so a theme change needs a new one. The label is the
    // connection's context, which drops the connection when the label is destroyed.
    const auto paintIcon = [emptyIcon] {
        emptyIcon->setPixmap(
            AppIcon::pixmap(QStringLiteral("school"), 72, AppTheme::instance()->colors().textSecondary));
    };
    connect(AppTheme::instance(), &AppTheme::changed, emptyIcon, paintIcon);
    paintIcon();

    connect(this, &ScaffoldPage::widthClassChanged, this, &MyCoursesScreen::updateCompact);
    updateCompact();
    // Queued, so the first load starts from the event loop after the constructor has returned, and
    // whoever creates the page can connect to loaded() first.
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

// Both limits are exclusive: a width of 1000 gives 2 columns and 1001 gives 3; 700 gives 1 and 701
// gives 2.
int MyCoursesScreen::columnsFor(int width) {
    return width > 1000 ? 3 : width > 700 ? 2 : 1;
}

// Serves the first load, a retry and the return from a details page. m_loading is cleared here and
// never set again, so later loads leave the current cards in place while they wait. If the page is
// no longer shown when the request ends, the method stops without touching members and loaded() is
// not emitted.
QCoro::Task<> MyCoursesScreen::load() {
    QPointer<MyCoursesScreen> self(this);
    m_state->setLoading();
    try {
        QList<CourseModel> courses =
            co_await requests()->run([&] { return sl().get<CoursesRepository>().getMyCourses(); });
        if (!stillShown(self)) co_return;
        // Reached only when the request did not throw, so a failure leaves the previous list
        // whole. m_shown still indexes the old list until refresh() below rebuilds it.
        m_courses = std::move(courses);
        m_state->setLoaded();
    } catch (...) {
        // What was shown stays; the block says why nothing newer is.
        if (!stillShown(self)) co_return;
        m_state->setFailed(std::current_exception());
    }
    // Must come before refresh(), which returns at once while this is true. The load state is set
    // earlier still, because refresh() asks it whether there is content.
    m_loading = false;
    refresh();
    Q_EMIT loaded();
}

QList<CourseModel> MyCoursesScreen::shownCourses() const {
    QList<CourseModel> shown;
    for (int index : m_shown)
        shown.append(m_courses.at(index));
    return shown;
}

void MyCoursesScreen::refresh() {
    if (m_loading) return;
    const QString search = m_searchText.toLower();
    m_shown.clear();
    QList<CourseCard> cards;
    for (int i = 0; i < m_courses.size(); ++i) {
        const CourseModel &course = m_courses.at(i);
        if (!search.isEmpty() && !course.title().toLower().contains(search)) continue;
        // Of courses 0, 1 and 2, a search that matches 0 and 2 leaves m_shown as {0, 2}, so grid
        // row 1 is course 2.
        m_shown.append(i);
        CourseCard card;
        card.title = course.title();
        card.teacherName = course.teacherName().value_or(kPlatformTeacher);
        card.teacherImage = course.teacherImage();
        card.picture = course.featuredImage().value_or(QString());
        card.courses = {i};
        cards.append(card);
    }
    m_grid->setPlaceholderCount(0);
    m_model->setCards(std::move(cards));
    // Only a list that arrived can be empty; a failed first load shows no list and no "none".
    const bool known = m_state->hasContent();
    const bool none = m_shown.isEmpty();
    m_grid->setVisible(known && !none);
    m_empty->setVisible(known && none);
}

// Keeps the field and the filter equal from either side. Text from code that differs from the
// field goes into the field first, whose signal calls this again with equal texts; that second
// pass stores the text and filters. Repeating the current text ends without rebuilding the cards.
void MyCoursesScreen::setSearchText(const QString &text) {
    if (m_search->text() != text) {
        m_search->setText(text); // comes back here through textChanged
        return;
    }
    if (text == m_searchText) return;
    m_searchText = text;
    refresh();
}

QCoro::Task<> MyCoursesScreen::openCourse(int row) {
    if (m_loading || row < 0 || row >= m_shown.size()) co_return;
    QPointer<MyCoursesScreen> self(this);
    Navigator *navigator = Navigator::root();
    if (!navigator) co_return;
    // Taken before the wait, since m_courses and m_shown can be rebuilt while the details page is
    // open.
    const qint64 id = m_courses.at(m_shown.at(row)).id();
    co_await navigator->push(Routes::courseDetails, CourseRoute::purchasedDetails(id));
    if (!stillShown(self)) co_return;
    co_await load(); // no placeholders: the grid is replaced when the list arrives
}

void MyCoursesScreen::updateCompact() {
    const bool compact = CatalogueFrame::isCompact(this);
    CatalogueFrame::apply(this, m_heading, compact);
    m_grid->setGrid(m_grid->columnsFor(m_grid->width()), compact ? 0.9 : 0.85, kSpacing);
}
