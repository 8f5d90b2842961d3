/*
 * Shows one node of the library as a page: a file as a document view, a folder as a grid of cards,
 * or a notice when the folder is empty. A page opened on the root first shows placeholders while
 * loadTree() asks the repository for the sections; other pages show the node they were given.
 * m_node and m_loading decide what the body holds, so a change to either must be followed by
 * rebuildBody(). Activating a card pushes a new library page whose route arguments carry the
 * child.
 */
#include "features/library/pages/library_screen.h"

#include "core/theme/app_style.h"

#include "core/di/service_locator.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/card_grid_view.h"
#include "core/widgets/external_link.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/page_header.h"
#include "core/widgets/shimmer.h"
#include "features/library/library_routes.h"
#include "features/library/repositories/library_repository.h"
#include "features/library/widgets/library_grid_model.h"
#include "features/library/widgets/modern_file_view.h"
#include "features/library/widgets/modern_folder_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <QtDebug>

namespace {

const QString kFileDescription = QStringLiteral(
    "هذا الملف متاح حصرياً لطلاب منصة تيلفارا. يمكنك تصفحه أو تحميله بصيغة PDF فوراً بجودة عالية للمذاكرة "
    "والطباعة بكل سهولة.");
const QString kFileTypeLabel = QStringLiteral("ملف PDF");
const QString kPublisher = QStringLiteral("منصة تيلفارا التعليمية");

const QString kFolderWatermark = QStringLiteral("book");
const QString kFileWatermark = QStringLiteral("picture_as_pdf");

QList<DocumentDetailAttribute> fileAttributes() {
    return {
        {QStringLiteral("picture_as_pdf"), QStringLiteral("الصيغة"), QStringLiteral("PDF")},
        {QStringLiteral("download"), QStringLiteral("متاح لـ"), QStringLiteral("التحميل المجاني")},
        {QStringLiteral("print"), QStringLiteral("دقة العرض"), QStringLiteral("عالية جداً")},
    };
}

} // namespace

LibraryScreen *LibraryScreen::fromArguments(const QVariantMap &arguments) {
    LibraryRoute::Arguments read = LibraryRoute::read(arguments);
    return new LibraryScreen(std::move(read.node), std::move(read.parentTitle));
}

QString LibraryScreen::breadcrumbFor(const std::optional<QString> &parentTitle) {
    // Without a parent title the breadcrumb is the home entry alone.
    return parentTitle ? kHome + QStringLiteral(" / ") + *parentTitle : kHome;
}

namespace {

ScaffoldPage::Options libraryFrame() {
    ScaffoldPage::Options options;
    options.maxContentWidth = LibraryScreen::kMaxContentWidth;
    options.insets = QMargins(20, 24, 20, 0);
    options.spacing = 28;
    options.footerGap = 60;
    // updateNarrow() treats width class 0 as narrow, so it relies on kNarrowBelow being the first
    // step.
    options.widthSteps = {LibraryScreen::kNarrowBelow};
    options.measure = ScaffoldPage::Measure::Window;
    return options;
}

} // namespace

// m_loading is taken from m_node, as the parameter `node` has already been moved from. It starts
// true just for a node with the root title.
LibraryScreen::LibraryScreen(LibraryNode node, std::optional<QString> parentTitle, QWidget *parent)
    : ScaffoldPage(libraryFrame(), parent)
    , m_node(std::move(node))
    , m_parentTitle(std::move(parentTitle))
    , m_loading(m_node.isRoot()) {
    setWindowTitle(m_node.isRoot() ? QStringLiteral("المكتبة") : m_node.title());
    setObjectName(QStringLiteral("LibraryScreen"));

    QWidget *content = column();
    QVBoxLayout *column = columnLayout();
    // Created with empty texts; updateHeader() fills them in here and again after a load.
    m_pageHeader = new PageHeader(QString(), QString(), QString(), QString(), content);
    column->addWidget(m_pageHeader);

    m_state = new LoadStateView(content);
    m_state->setSpinnerShown(false); // the placeholders say it
    // No request will run for this page, so nothing else would mark it as loaded.
    if (!m_loading) m_state->setLoaded();
    connect(m_state, &LoadStateView::retryRequested, this, [this] {
        // Set before the rebuild, so that the body goes back to placeholders while the new request
        // runs.
        m_loading = true;
        rebuildBody();
        loadTree();
    });
    column->addWidget(m_state);

    m_body = new QWidget(content);
    m_body->setObjectName(QStringLiteral("LibraryBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_body);

    connect(this, &ScaffoldPage::widthClassChanged, this, &LibraryScreen::updateNarrow);
    auto *back = new QShortcut(QKeySequence::Back, this);
    connect(back, &QShortcut::activated, this, &LibraryScreen::goBack);

    // These two calls use m_pageHeader, m_state and m_bodyLayout, so they have to come after all
    // of those are created.
    updateHeader();
    rebuildBody();
    // Asked once the page is on the stack, so that even an answer that comes at once finds it there.
    if (m_loading)
        QMetaObject::invokeMethod(
            this, [this] { loadTree(); }, Qt::QueuedConnection);
}

QCoro::Task<> LibraryScreen::loadTree() {
    // The page may be deleted while the request is awaited. A QPointer becomes null when that
    // happens, so after the co_await the members are reached through `self`, and only once
    // stillShown() has agreed.
    QPointer<LibraryScreen> self(this);
    bool failed = false;
    m_state->setLoading();
    try {
        QList<LibraryNode> sections =
            co_await requests()->run([] { return sl().get<LibraryRepository>().getLibraryNodes(); });
        if (!stillShown(self)) co_return;
        // The answer holds just the sections. Wrapping them under the root title keeps isRoot()
        // true, so the header and the children's breadcrumb still treat this page as the root.
        self->m_node = LibraryNode(LibraryNode::kRootTitle, LibraryNodeType::folder, std::move(sections));
        self->m_state->setLoaded();
    } catch (const LibraryAnswerNotAList &e) {
        // Not an error the user can act on: the tree the page was opened with stays, silently.
        qWarning().noquote() << "Library: keeping the built-in tree:" << e.message();
        // `failed` stays false, so the code after the handlers rebuilds the page from the
        // unchanged m_node and shows no message.
        if (stillShown(self)) self->m_state->setLoaded();
    } catch (...) {
        if (!stillShown(self)) co_return;
        // Must come before finishLoading(): rebuildBody() asks isFailed() to decide whether the
        // empty notice may appear. m_node is not touched, so the children it already has are shown
        // again.
        self->m_state->setFailed(std::current_exception());
        // When setFailed() does not leave the view in its failed state, the load ends here: no
        // rebuild, no message and no loaded() signal.
        if (!self->m_state->isFailed()) co_return;
        failed = true;
    }
    if (!stillShown(self)) co_return;
    self->finishLoading();
    // Shown last, when the page has already left its loading state.
    if (failed) AppSnackbar::showError(self, kLoadError);
}

void LibraryScreen::finishLoading() {
    // Cleared first because rebuildBody() would otherwise build placeholders again. The signal
    // goes out last, so its receivers find the new body in place.
    m_loading = false;
    updateHeader();
    rebuildBody();
    Q_EMIT loaded();
}

void LibraryScreen::updateHeader() {
    const bool root = m_node.isRoot();
    m_pageHeader->setTitle(root ? kRootHeaderTitle : m_node.title());
    m_pageHeader->setSubtitle(root ? kRootSubtitle : kSubtitle);
    m_pageHeader->setWatermarkIcon(m_node.isFile() ? kFileWatermark : kFolderWatermark);
    m_pageHeader->setBreadcrumb(breadcrumbFor(m_parentTitle));
}

// Empties the body and builds it again from m_node, m_loading and the state view. It ends with a
// single widget, or with none when a load failed and the folder has no children.
void LibraryScreen::rebuildBody() {
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater() keeps the widget alive until the event loop runs again, so it is
            // hidden at once. Deleting the layout item below does not delete the widget.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // The old widgets are about to be deleted, and not every branch below creates new ones.
    // applyGrid() and updateNarrow() test these pointers, so they must not keep old addresses.
    m_grid = nullptr;
    m_fileView = nullptr;
    m_empty = nullptr;

    const ThemeColors &colors = AppTheme::instance()->colors();
    if (m_node.isFile()) {
        // A page starts loading only when its node has the root title, so this case is for a file
        // record that carries that title.
        if (m_loading) {
            auto *placeholder = new Shimmer(m_body);
            placeholder->setObjectName(QStringLiteral("LibraryFilePlaceholder"));
            placeholder->setCornerRadius(24);
            placeholder->setFixedHeight(400);
            m_bodyLayout->addWidget(placeholder);
            placeholder->show();
            return;
        }
        ModernFileView::Content content;
        content.title = m_node.title();
        content.description = kFileDescription;
        content.typeLabel = kFileTypeLabel;
        content.publisher = kPublisher;
        content.typeIcon = QStringLiteral("picture_as_pdf");
        content.coverIcon = QStringLiteral("book");
        content.attributes = fileAttributes();
        // Reads the url when pressed, through openDocument(), not when the view is built.
        content.action = [this] { openDocument(); };
        content.actionLabel = kDownloadLabel;
        content.actionIcon = QStringLiteral("cloud_download");
        m_fileView = new ModernFileView(std::move(content), m_body);
        m_fileView->setNarrow(m_narrow);
        m_bodyLayout->addWidget(m_fileView);
        m_fileView->show();
        return;
    }

    const bool hasChildren = m_node.childCount() > 0;
    // Loading is tested first: the built-in root already has children, yet placeholders are shown
    // until the answer arrives.
    if (m_loading || hasChildren) {
        m_grid = new CardGridView(std::make_shared<FolderCardPainter>(), m_body);
        m_grid->setObjectName(QStringLiteral("LibraryGrid"));
        m_grid->setAccessibleName(m_node.title());
        if (m_loading) {
            m_grid->setPlaceholderCount(kPlaceholderCards);
        } else {
            // The grid owns the model, so both go together at the next rebuild.
            auto *model = new LibraryGridModel(m_grid);
            // children() cannot be null here, since hasChildren is true in this branch.
            // openChild() uses the activated row as an index into this same list, so the model's
            // rows must keep its order.
            model->setNodes(*m_node.children());
            m_grid->setModel(model);
            connect(m_grid, &CardGridView::cardActivated, this,
                    [this](const QModelIndex &index) { openChild(index.row()); });
        }
        applyGrid();
        m_bodyLayout->addWidget(m_grid);
        m_grid->show();
        return;
    }

    // A tree that did not arrive is not an empty library.
    if (m_state->isFailed()) return;
    m_empty = new QWidget(m_body);
    m_empty->setObjectName(QStringLiteral("LibraryEmpty"));
    auto *column = new QVBoxLayout(m_empty);
    column->setContentsMargins(0, 40, 0, 20);
    column->setSpacing(20);
    auto *picture = new QLabel(m_empty);
    picture->setFixedSize(200, 200);
    picture->setPixmap(AppIcon::pixmap(QStringLiteral(":/assets/icons/folder.svg"), 200, colors.amber));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto *text = new QLabel(kEmpty, m_empty);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(AppTypography::styled(AppTypography::Style::h4, 18, 700));
    AppStyle::setTone(text, AppStyle::Tone::Secondary);
    column->addWidget(text);
    m_bodyLayout->addWidget(m_empty);
    m_empty->show();
}

// Does nothing when the body has no grid. rebuildBody() calls it for a new grid, updateNarrow()
// for the one on screen.
void LibraryScreen::applyGrid() {
    if (m_grid) m_grid->setGrid(m_narrow ? 1 : 3, m_narrow ? 1.6 : 1.3, FolderCardPainter::kSpacing);
}

// The body's texts and pictures take their colours when built.
void LibraryScreen::themeChanged() {
    // m_node and m_loading stay as they are, so a theme change sends no new request.
    rebuildBody();
}

void LibraryScreen::updateNarrow() {
    const bool narrow = widthClass() == 0;
    // Leaves early unless the page crosses the narrow limit. A crossing adjusts the existing
    // widgets instead of rebuilding the body.
    if (narrow == m_narrow) return;
    m_narrow = narrow;
    applyGrid();
    if (m_fileView) m_fileView->setNarrow(narrow);
}

void LibraryScreen::mouseReleaseEvent(QMouseEvent *event) {
    // The mouse's back button does the same as the Back shortcut; other buttons go on to the base
    // class.
    if (event->button() == Qt::BackButton) {
        goBack();
        event->accept();
        return;
    }
    Page::mouseReleaseEvent(event);
}

void LibraryScreen::goBack() {
    Navigator *navigator = Navigator::root();
    // Pops only when this page is on top and the navigator can pop, so a covered page cannot close
    // the one above it.
    if (navigator && navigator->top() == this && navigator->canPop()) navigator->pop();
}

void LibraryScreen::openChild(int row) {
    const QList<LibraryNode> *children = m_node.children();
    // Guards the at() call below, which requires a valid index, and ignores activations during a
    // load.
    if (m_loading || !children || row < 0 || row >= children->size()) return;
    // The child travels with its whole subtree, so the next page needs no request unless the child
    // has the root title. From the root the next breadcrumb ends in kRootCrumb; one level further
    // down it ends in the title of the folder just left.
    Navigator::pushOnRoot(
        Routes::library,
        LibraryRoute::arguments(children->at(row), m_node.isRoot() ? kRootCrumb : m_node.title()));
}

void LibraryScreen::openDocument() {
    const std::optional<QString> &url = m_node.url();
    // A node without a url has nothing to open, so the press has no effect and shows no message.
    if (!url) return;
    // Only web addresses are handed on; anything else (file:, UNC paths, custom schemes) is refused.
    if (!ExternalLink::open(*url)) AppSnackbar::showError(this, kOpenError);
}
