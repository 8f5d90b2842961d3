/*
 * Lists a department's courses as cards that can be searched, filtered by price and opened, with
 * some cards standing for a group of courses. load() fetches the list into m_catalogue, and
 * refresh() is where the catalogue, search text, price choice and open group become visible
 * widgets. setSearchText(), openCard(), closeGroup() and applyFilters() change one part of that
 * state and then call refresh(). refresh() does nothing while m_loading is set, so load() settles
 * the state view and clears the flag before calling it.
 */
#include "features/catalogue/pages/courses_screen.h"

#include "core/di/service_locator.h"
#include "core/errors/failure_text.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/card_grid_view.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_header.h"
#include "features/catalogue/pages/catalogue_frame.h"
#include "features/catalogue/repositories/courses_repository.h"
#include "features/catalogue/widgets/course_card_painter.h"
#include "features/catalogue/widgets/course_grid_model.h"
#include "features/catalogue/widgets/course_search_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtDebug>

CoursesScreen::CoursesScreen(CatalogueRoute::CoursesArguments arguments, QWidget *parent)
    : ScaffoldPage(CatalogueFrame::options(26, 40), parent)
    , m_arguments(std::move(arguments)) {
    setObjectName(QStringLiteral("CoursesScreen"));
    setWindowTitle(m_arguments.title.isEmpty() ? kHeading : m_arguments.title);
    // Fetched before the next line, whose local variable hides the column() method for the rest of
    // the constructor.
    QWidget *content = column();
    QVBoxLayout *column = columnLayout();

    m_pageHeader =
        new PageHeader(m_arguments.title, kSubtitle, QStringLiteral("school"), kBreadcrumb, content);
    column->addWidget(m_pageHeader);

    m_searchBar = new CourseSearchBar(content);
    column->addWidget(m_searchBar);
    connect(m_searchBar, &CourseSearchBar::textChanged, this, &CoursesScreen::setSearchText);
    connect(m_searchBar, &CourseSearchBar::filterRequested, this, [this] { showFilters(); });

    m_heading = new HeadingLabel(kHeading, 2, content);
    AppStyle::setTone(m_heading, AppStyle::Tone::Primary);
    column->addWidget(m_heading);

    m_groupRow = new QWidget(content);
    m_groupRow->setObjectName(QStringLiteral("CourseGroupRow"));
    auto *groupLayout = new QHBoxLayout(m_groupRow);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(8);
    m_groupBack = new QToolButton(m_groupRow);
    m_groupBack->setObjectName(QStringLiteral("CourseGroupBack"));
    m_groupBack->setAccessibleName(kCloseGroup);
    m_groupBack->setToolTip(kCloseGroup);
    m_groupBack->setCursor(Qt::PointingHandCursor);
    m_groupBack->setIconSize(QSize(24, 24));
    groupLayout->addWidget(m_groupBack);
    m_groupLabel = new QLabel(m_groupRow);
    // Rich text lets refresh() set the group's name in bold, which is why the name has to be
    // escaped there.
    m_groupLabel->setTextFormat(Qt::RichText);
    AppStyle::setFont(m_groupLabel, AppTypography::styled(AppTypography::Style::h5, 18, 500));
    AppStyle::setTone(m_groupLabel, AppStyle::Tone::Main);
    groupLayout->addWidget(m_groupLabel, 1);
    m_groupRow->hide();
    column->addWidget(m_groupRow);
    connect(m_groupBack, &QToolButton::clicked, this, &CoursesScreen::closeGroup);

    m_grid = new CardGridView(std::make_shared<CourseCardPainter>(), content);
    m_grid->setObjectName(QStringLiteral("CourseGrid"));
    m_grid->setAccessibleName(kHeading);
    m_grid->setColumnRule(&CoursesScreen::columnsFor);
    m_grid->setPlaceholderCount(kPlaceholders);
    m_model = new CourseGridModel(m_grid);
    m_grid->setModel(m_model);
    connect(m_grid, &CardGridView::cardActivated, this,
            [this](const QModelIndex &index) { openCard(index.row()); });
    column->addWidget(m_grid);

    m_state = new LoadStateView(content);
    m_state->setSpinnerShown(false); // the grid's placeholders say it
    connect(m_state, &LoadStateView::retryRequested, this, [this] { load(); });
    column->addWidget(m_state);

    m_empty = new QLabel(kEmpty, content);
    m_empty->setObjectName(QStringLiteral("CoursesEmpty"));
    m_empty->setTextFormat(Qt::PlainText); // it may quote what was typed
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    AppStyle::setFont(m_empty, AppTypography::styled(AppTypography::Style::bodyLarge, 18, 500));
    AppStyle::setTone(m_empty, AppStyle::Tone::Secondary);
    m_empty->hide();
    column->addWidget(m_empty);

    connect(this, &ScaffoldPage::widthClassChanged, this, &CoursesScreen::updateCompact);
    // updateCompact() returns early when nothing has changed, so starting from true makes a wide
    // page get its layout here.
    m_compact = true;
    updateCompact();
    // The icon is made with a colour of the current theme, so it has to be made again when the
    // theme changes.
    connect(AppTheme::instance(), &AppTheme::changed, this, [this] {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        m_groupBack->setIcon(
            AppIcon::icon(rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"),
                          AppTheme::instance()->colors().primaryText));
    });
    m_groupBack->setIcon(
        AppIcon::icon(QStringLiteral("arrow_forward"), AppTheme::instance()->colors().primaryText));

    // Queued, so the request starts after the constructor has returned and loaded() can be
    // connected to first.
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

// The limits are exclusive: 1001 gives 3 columns, 1000 gives 2, and 700 gives 1.
int CoursesScreen::columnsFor(int width) {
    return width > 1000 ? 3 : width > 700 ? 2 : 1;
}

QCoro::Task<> CoursesScreen::load() {
    QPointer<CoursesScreen> self(this);
    // With either id missing there is nothing to ask for. The state view is marked loaded so that
    // refresh() treats the empty catalogue as a known result and shows the empty notice, not a
    // failure.
    if (!m_arguments.universityId || !m_arguments.collegeId) {
        m_state->setLoaded(); // no department: honestly none
        m_loading = false;
        refresh();
        Q_EMIT loaded();
        co_return;
    }
    // Copied into the coroutine's own variables, which outlive the wait, so the lambda can capture
    // them by reference without reaching into the page. Both are qint64, so the compiler would not
    // notice if the college and the university were swapped in the call.
    const qint64 college = *m_arguments.collegeId;
    const qint64 university = *m_arguments.universityId;
    m_state->setLoading();
    try {
        QList<CourseModel> courses = co_await requests()->run(
            [&] { return sl().get<CoursesRepository>().getSubjects(college, university); });
        if (!stillShown(self)) co_return;
        self->m_catalogue = CourseCatalogue(std::move(courses));
        self->m_state->setLoaded();
    } catch (...) {
        if (!stillShown(self)) co_return;
        self->m_state->setFailed(std::current_exception());
        // The notice appears only if the view took the exception as a failure. m_catalogue is left
        // untouched on this path.
        if (self->m_state->isFailed()) AppSnackbar::showError(self, kLoadError);
    }
    // Reached after success and failure alike, so the placeholders go away and loaded() is emitted
    // in both cases.
    self->m_loading = false;
    self->refresh();
    Q_EMIT self->loaded();
}

// A value that is neither the free nor the paid one, such as no choice at all, means no price
// filter.
CourseCatalogue::Price CoursesScreen::priceChoice() const {
    if (m_choices.price == CourseFilterSheet::kFree) return CourseCatalogue::Price::Free;
    if (m_choices.price == CourseFilterSheet::kPaid) return CourseCatalogue::Price::Paid;
    return CourseCatalogue::Price::All;
}

// Sets the visibility of the grid, group row and notice afresh on each call, so it can be called
// after any change of state. While loading it returns at once and leaves the placeholders
// standing.
void CoursesScreen::refresh() {
    if (m_loading) return;
    m_grid->setPlaceholderCount(0);
    // No list arrived (the first load failed): neither cards nor "none".
    const bool known = m_state->hasContent();
    const bool none = m_catalogue.isEmpty();
    m_empty->setVisible(known && none);
    m_grid->setVisible(known && !none);
    m_groupRow->setVisible(m_openGroup.has_value());
    if (m_openGroup) {
        // The label renders rich text, so the prefix and the name are escaped; a title containing
        // < is then shown as written. The accessible name is plain text and takes them unescaped.
        m_groupLabel->setText(kVersionsPrefix.toHtmlEscaped() + QStringLiteral("<b>") +
                              m_openGroupName.value_or(QString()).toHtmlEscaped() + QStringLiteral("</b>"));
        m_groupLabel->setAccessibleName(kVersionsPrefix + m_openGroupName.value_or(QString()));
        // An open group lists its own courses; the search text and price choice are not applied to
        // it.
        m_model->setCards(m_catalogue.groupCards(*m_openGroup));
    } else {
        m_model->setCards(m_catalogue.cards(m_search, priceChoice()));
    }
    // A search or a filter that leaves nothing says so, rather than leave a blank area.
    if (!none && m_model->rowCount() == 0) {
        // With a blank search only the filter can have emptied the list, so the text blames the
        // filter; otherwise it quotes the trimmed search, even if a filter is set as well.
        m_empty->setText(m_search.trimmed().isEmpty() ? kNoneForFilter : noMatchText(m_search.trimmed()));
        m_empty->setVisible(true);
        m_grid->setVisible(false);
    } else {
        // Puts back the general text, which an earlier search without matches may have replaced.
        m_empty->setText(kEmpty);
    }
}

// Keeps the field and m_search in step whichever side changes first. Called from code with "abc"
// while the field is empty, it only fills the field; the call that comes back finds them equal,
// stores "abc" and refreshes.
void CoursesScreen::setSearchText(const QString &text) {
    if (m_searchBar->field()->text() != text) {
        m_searchBar->field()->setText(text); // comes back here through textChanged
        return;
    }
    if (text == m_search) return;
    m_search = text;
    // An open group shows its courses whatever is typed.
    if (!m_openGroup) refresh();
}

void CoursesScreen::openCard(int row) {
    if (m_loading || row < 0 || row >= m_model->rowCount()) return;
    const CourseCard &card = m_model->card(row);
    if (card.isGroup()) {
        // The card may refer into the model, whose cards refresh() replaces, so the indexes and
        // the title are copied out first.
        m_openGroup = card.courses;
        m_openGroupName = card.title;
        refresh();
        // The tapped card is no longer in the grid, so keyboard focus moves to the button that
        // leads back.
        m_groupBack->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A card's courses are indexes into the catalogue's list, not ids. The card of a single course
    // must hold at least one, because first() needs a list that is not empty.
    const CourseModel &course = m_catalogue.courses().at(card.courses.first());
    Navigator::pushOnRoot(Routes::courseDetails, {{QStringLiteral("id"), course.id()}});
}

// Text typed while the group was open was stored without a refresh, so it takes effect here. Focus
// goes to the grid because the back button is hidden along with its row.
void CoursesScreen::closeGroup() {
    if (!m_openGroup) return;
    m_openGroup.reset();
    m_openGroupName.reset();
    refresh();
    m_grid->setFocus(Qt::OtherFocusReason);
}

// With a group open the choices are kept but change nothing on show until closeGroup() lists the
// catalogue again.
void CoursesScreen::applyFilters(const CourseFilterSheet::Choices &choices) {
    m_choices = choices;
    refresh();
    AppSnackbar::showSuccess(this, kFiltersApplied);
}

QCoro::Task<> CoursesScreen::showFilters() {
    QPointer<CoursesScreen> self(this);
    // The sheet starts from the choices in force, so reopening it shows what was applied last.
    auto *sheet = new CourseFilterSheet(m_choices);
    connect(sheet, &CourseFilterSheet::applied, sheet,
            [sheet](const CourseFilterSheet::Choices &) { OverlayHost::close(sheet, true); });
    // The choices are read before the sheet closes: the host deletes it afterwards.
    CourseFilterSheet::Choices chosen = m_choices;
    connect(sheet, &CourseFilterSheet::applied, sheet,
            [&chosen](const CourseFilterSheet::Choices &choices) { chosen = choices; });
    SheetOptions options;
    options.maxWidth = 640;
    const std::optional<bool> applied = co_await OverlayHost::of(this)->showBottomSheet<bool>(sheet, options);
    // Closing the sheet without a true result leaves the filters as they were. The page is checked
    // too, since it may have gone while the sheet was open.
    if (!applied || !*applied || !stillShown(self)) co_return;
    self->applyFilters(chosen);
}

// Acts only when the state flips. The grid is given the column count for its current width, so the
// change of proportions keeps the count that columnsFor() sets.
void CoursesScreen::updateCompact() {
    const bool compact = CatalogueFrame::isCompact(this);
    if (compact == m_compact) return;
    m_compact = compact;
    CatalogueFrame::apply(this, m_heading, compact);
    m_grid->setGrid(m_grid->columnsFor(m_grid->width()), compact ? 0.9 : 0.85, kSpacing);
}
