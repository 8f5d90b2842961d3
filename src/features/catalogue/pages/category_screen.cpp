/*
 * Shows a grid of categories to choose from, once for universities and once for the departments of
 * one university. The base class builds the page from a Design, loads the list and reacts to width
 * changes; the subclasses supply the request and what opening a card does. A subclass constructor
 * calls start(), which queues load(), and both success and a shown failure end with the loaded()
 * signal. The model's row order links a clicked card back to its category.
 */
#include "features/catalogue/pages/category_screen.h"

#include "core/di/service_locator.h"
#include "core/errors/failure_text.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_style.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/card_grid_view.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/page_header.h"
#include "features/catalogue/catalogue_routes.h"
#include "features/catalogue/pages/catalogue_frame.h"
#include "features/catalogue/widgets/category_card_painter.h"
#include "features/catalogue/widgets/category_grid_model.h"
#include "features/home/repositories/home_repository.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QtDebug>

// The widgets are added in reading order: header, heading, grid, then the load state below it. The
// texts are read from m_design because the parameter has already been moved from.
CategoryScreen::CategoryScreen(Design design, QWidget *parent)
    : ScaffoldPage(CatalogueFrame::options(30, 60), parent)
    , m_design(std::move(design)) {
    setWindowTitle(m_design.windowTitle);
    QVBoxLayout *column = columnLayout();
    m_pageHeader = new PageHeader(m_design.title, m_design.subtitle, m_design.watermarkIcon,
                                  m_design.breadcrumb, this->column());
    column->addWidget(m_pageHeader);
    m_heading = new HeadingLabel(m_design.heading, 2, this->column());
    m_heading->setWordWrap(true);
    AppStyle::setTone(m_heading, AppStyle::Tone::Accent);
    column->addWidget(m_heading);

    // The page and the grid share this painter, so updateCompact() can change its metrics later
    // without replacing it.
    m_painter = std::make_shared<CategoryCardPainter>(CategoryCardPainter::Metrics{});
    m_grid = new CardGridView(m_painter, this->column());
    m_grid->setObjectName(QStringLiteral("CategoryGrid"));
    m_grid->setAccessibleName(m_design.heading);
    m_grid->setColumnRule(m_design.columns);
    m_grid->setPlaceholderCount(m_design.placeholders);
    m_model = new CategoryGridModel(m_design.defaultPicture, kChooseLabel, m_grid);
    m_grid->setModel(m_model);
    connect(m_grid, &CardGridView::cardActivated, this,
            [this](const QModelIndex &index) { openCard(index.row()); });
    column->addWidget(m_grid);

    m_state = new LoadStateView(this->column());
    m_state->setSpinnerShown(false); // the grid's placeholders say it
    connect(m_state, &LoadStateView::retryRequested, this, [this] { load(); });
    column->addWidget(m_state);

    connect(this, &ScaffoldPage::widthClassChanged, this, &CategoryScreen::updateCompact);
    m_compact = true; // so that the first update applies the wide layout when it is wide
    updateCompact();
}

// The subclass constructors call this last. The queued call runs from the event loop, after
// construction has finished, and Qt drops it if the page is destroyed first.
void CategoryScreen::start() {
    // Asked once the page is on the stack, so that even an answer that comes at once finds it there.
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

QCoro::Task<> CategoryScreen::load() {
    // The page can be destroyed while the request is awaited, so after the await members are
    // reached through this guarded pointer, and only once stillShown() agrees.
    QPointer<CategoryScreen> self(this);
    auto pending = request();
    // No request means there is nothing to ask for; the page then finishes as a successful load
    // with an empty list, not as an error.
    if (!pending) {
        finish({});
        co_return;
    }
    m_state->setLoading();
    try {
        // The task is move-only and is handed over by move. The lambda can capture it by reference
        // because the coroutine frame keeps it alive across the await.
        std::vector<CategoryModel> categories = co_await requests()->run([&] { return std::move(*pending); });
        if (!stillShown(self)) co_return;
        self->finish(std::move(categories));
    } catch (...) {
        if (!stillShown(self)) co_return;
        self->m_state->setFailed(std::current_exception());
        // An exception that does not put the view into its failed state ends here, without a
        // snackbar or the loaded() signal.
        if (!self->m_state->isFailed()) co_return;
        // What was shown stays; with nothing shown yet there is no grid at all.
        self->m_loading = false;
        self->m_grid->setPlaceholderCount(0);
        self->m_grid->setVisible(self->m_state->hasContent());
        AppSnackbar::showError(self, self->m_design.loadError);
        Q_EMIT self->loaded();
    }
}

// The signal goes out last, so its listeners find the model filled, the placeholders gone and the
// loading flag cleared. The grid is shown again explicitly because an earlier failure may have
// hidden it.
void CategoryScreen::finish(std::vector<CategoryModel> categories) {
    m_loading = false;
    m_state->setLoaded();
    m_model->setCategories(QList<CategoryModel>(categories.begin(), categories.end()));
    m_grid->setPlaceholderCount(0);
    m_grid->setVisible(true);
    Q_EMIT loaded();
}

void CategoryScreen::updateCompact() {
    const bool compact = CatalogueFrame::isCompact(this);
    // Work is done only when the layout class changes; resizing within one class stops here.
    if (compact == m_compact) return;
    m_compact = compact;
    CatalogueFrame::apply(this, m_heading, compact);
    // The grid draws with this same painter, so the new metrics must be followed by the repaint
    // requested at the end.
    m_painter->setMetrics({compact ? m_design.pictureCompact : m_design.picture,
                           compact ? m_design.namePlaceholderCompact : m_design.namePlaceholder,
                           m_design.pillPlaceholder});
    // The column count is worked out from the grid's own width, while the aspect ratio follows the
    // compact flag, which comes from the window's width.
    m_grid->setGrid(m_grid->columnsFor(m_grid->width()),
                    compact ? m_design.aspectCompact : m_design.aspectWide, m_design.spacing);
    m_grid->viewport()->update();
}

// Universities.

UniversitiesScreen::UniversitiesScreen(QWidget *parent)
    : CategoryScreen(
          Design{
              QStringLiteral("الجامعات"),
              QStringLiteral("الجامعات"),
              QStringLiteral("تصفح الجامعات المتاحة ووصولك المباشر لجميع الدوسيات والمناهج الخاصة بكليتك."),
              QStringLiteral("account_balance"),
              QStringLiteral("الرئيسية / الجامعات"),
              QStringLiteral("اختر الجامعة"),
              kLoadError,
              kDefaultPicture,
              1.4,
              1.2,
              30,
              4,
              210,
              140,
              150,
              100,
              100,
              &UniversitiesScreen::columnsFor,
          },
          parent) {
    setObjectName(QStringLiteral("UniversitiesScreen"));
    start();
}

int UniversitiesScreen::columnsFor(int width) {
    // The limits themselves belong to the narrower layout: 1001 gives three columns, 1000 gives
    // two and 700 gives one.
    return width > 1000 ? 3 : width > 700 ? 2 : 1;
}

std::optional<QCoro::Task<std::vector<CategoryModel>>> UniversitiesScreen::request() {
    return sl().get<HomeRepository>().getUniversities();
}

void UniversitiesScreen::openCard(int row) {
    // Clicks are ignored while loading, and the range test also stops the row -1 of an invalid
    // index before at() is reached.
    if (isLoading() || row < 0 || row >= model()->categories().size()) return;
    const CategoryModel &university = model()->categories().at(row);
    Navigator::pushOnRoot(Routes::departments,
                          CatalogueRoute::departments(university.id(), university.name()));
}

// Departments.

DepartmentsScreen::DepartmentsScreen(std::optional<qint64> universityId, QWidget *parent)
    : CategoryScreen(
          Design{
              QStringLiteral("أقسام الجامعة"),
              QStringLiteral("أقسام الجامعة"),
              QStringLiteral(
                  "تصفح جميع الكليات والأقسام الأكاديمية المتاحة لتجد ما تبحث عنه بدقة وبشكل منظم."),
              QStringLiteral("layers"),
              QStringLiteral("الجامعات / الأقسام"),
              QStringLiteral("اختر القسم المطلوب"),
              kLoadError,
              kDefaultPicture,
              1.6,
              1.1,
              25,
              8,
              170,
              115,
              130,
              90,
              90,
              &DepartmentsScreen::columnsFor,
          },
          parent)
    , m_universityId(universityId) {
    setObjectName(QStringLiteral("DepartmentsScreen"));
    start();
}

int DepartmentsScreen::columnsFor(int width) {
    // As with the universities, each limit falls to the smaller count: 1000 gives three columns,
    // 700 gives two and 500 gives one.
    return width > 1000 ? 4 : width > 700 ? 3 : width > 500 ? 2 : 1;
}

std::optional<QCoro::Task<std::vector<CategoryModel>>> DepartmentsScreen::request() {
    // Without a university there is nothing to look up, and load() turns this into an empty grid.
    if (!m_universityId) return std::nullopt;
    return sl().get<HomeRepository>().getColleges(*m_universityId);
}

void DepartmentsScreen::openCard(int row) {
    // The university id is tested here as well because it is dereferenced below: the course list
    // is opened with both the university's and the department's id.
    if (isLoading() || !m_universityId || row < 0 || row >= model()->categories().size()) return;
    const CategoryModel &department = model()->categories().at(row);
    Navigator::pushOnRoot(Routes::courses,
                          CatalogueRoute::courses(department.name(), *m_universityId, department.id()));
}
