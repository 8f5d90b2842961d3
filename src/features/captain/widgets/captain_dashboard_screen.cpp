/*
 * Builds the frame around the page stack and decides which parts of it show. Route changes and
 * resizes both end in updateLayout, which picks the sidebar, the top bar or neither from the route
 * and the width. Sidebar and drawer hold separate SidebarContent objects wired to the same
 * activateEntry and signOut. Nothing is laid out until readProfileFlag has filled
 * m_profileComplete, because isReady gates updateLayout. Keyboard movement between frame and page
 * rests on frameTabOrder, which lists what can take the focus in the current layout.
 */
#include "features/captain/widgets/captain_dashboard_screen.h"

#include "core/cache/auth_helper.h"
#include "core/cache/preferences.h"
#include "core/routes/navigator.h"
#include "core/routes/page.h"
#include "core/routes/sign_out.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/offline_band.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/spinner_ring.h"
#include "features/captain/captain_nav.h"
#include "features/captain/pages/dashboard_page.h"
#include "features/captain/widgets/sidebar_content.h"

#include <QApplication>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
const QString kProfileCompleteKey = QStringLiteral("is_profile_complete");
} // namespace

CaptainDashboardScreen::CaptainDashboardScreen(Navigator *content, QWidget *parent)
    : QWidget(parent)
    , m_content(content) {
    setObjectName(QStringLiteral("CaptainDashboardScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_spinner = new SpinnerRing(AppTheme::instance()->colors().primary, 36, this);
    m_spinner->setObjectName(QStringLiteral("DashboardFrameProgress"));
    root->addWidget(m_spinner, 0, Qt::AlignCenter);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("DashboardFrameBody"));
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    m_topBar = new QWidget(m_body);
    m_topBar->setObjectName(QStringLiteral("DashboardTopBar"));
    m_topBar->setFixedHeight(kTopBarHeight);
    auto *bar = new QHBoxLayout(m_topBar);
    bar->setContentsMargins(8, 4, 8, 4);
    m_menuButton = new QToolButton(m_topBar);
    m_menuButton->setObjectName(QStringLiteral("DashboardMenuButton"));
    m_menuButton->setAccessibleName(kMenu);
    m_menuButton->setToolTip(kMenu);
    m_menuButton->setIconSize(QSize(24, 24));
    m_menuButton->setMinimumSize(44, 44);
    m_menuButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_menuButton, &QToolButton::clicked, this, &CaptainDashboardScreen::openDrawer);
    bar->addWidget(m_menuButton);
    bar->addStretch(1);
    body->addWidget(m_topBar);
    body->addWidget(new OfflineBand(m_body));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sidebar = new QWidget(m_body);
    m_sidebar->setObjectName(QStringLiteral("DashboardSidebar"));
    m_sidebar->setFixedWidth(kExpandedWidth);
    auto *sidebarLayout = new QVBoxLayout(m_sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    m_sidebarContent = new SidebarContent(SidebarContent::Mode::Sidebar, m_sidebar);
    sidebarLayout->addWidget(m_sidebarContent);
    connect(m_sidebarContent, &SidebarContent::toggleRequested, this, [this] { setExpanded(!m_expanded); });
    connect(m_sidebarContent, &SidebarContent::entryActivated, this, &CaptainDashboardScreen::activateEntry);
    connect(m_sidebarContent, &SidebarContent::signOutActivated, this, &CaptainDashboardScreen::signOut);
    row->addWidget(m_sidebar); // first in the row: on the right, right to left
    row->addWidget(content, 1);
    body->addLayout(row, 1);
    root->addWidget(m_body, 1);
    // Moving a widget to a new parent hides it, so the page stack is shown again here. It becomes
    // visible on screen together with m_body.
    content->show();

    m_resize = new QVariantAnimation(this);
    m_resize->setDuration(kResizeMs);
    m_resize->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_resize, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_sidebar->setFixedWidth(value.toInt()); });

    // Two regions only, so F6 and Shift+F6 both move to the other one.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::Key_F6), QKeySequence(Qt::ShiftModifier | Qt::Key_F6)}) {
        auto *swap = new QShortcut(keys, this);
        // The window context lets the keys work wherever in the window the focus is.
        swap->setContext(Qt::WindowShortcut);
        connect(swap, &QShortcut::activated, this, &CaptainDashboardScreen::swapFocusRegion);
    }

    connect(AuthHelper::currentRouteNotifier(), &TextNotifier::changed, this,
            &CaptainDashboardScreen::routeChanged);
    // The menu icon is made in a fixed colour, so a theme change has to build it again; update()
    // repaints the areas that paintEvent fills.
    connect(AppTheme::instance(), &AppTheme::changed, this, [this] {
        const ThemeColors &c = AppTheme::instance()->colors();
        m_menuButton->setIcon(AppIcon::icon(QStringLiteral("menu"), c.primaryText, 24));
        update();
    });
    m_menuButton->setIcon(
        AppIcon::icon(QStringLiteral("menu"), AppTheme::instance()->colors().primaryText, 24));

    m_route = AuthHelper::currentRouteNotifier()->value();
    m_body->hide();
    // The store is opened on the next pass of the event loop, as an asynchronous read would finish:
    // until then the frame shows the progress ring alone.
    QMetaObject::invokeMethod(this, &CaptainDashboardScreen::readProfileFlag, Qt::QueuedConnection);
}

// The drawer was handed to the overlay host and is not a child of this widget, so it must be
// dismissed by hand.
CaptainDashboardScreen::~CaptainDashboardScreen() {
    if (m_drawer) OverlayHost::dismiss(m_drawer);
}

// The flag has to be set before updateLayout, which returns early while it is empty. routeChanged
// then gives the sidebar its first current route, since the constructor only stored the route in
// m_route.
void CaptainDashboardScreen::readProfileFlag() {
    m_profileComplete = Preferences::flag(kProfileCompleteKey, false);
    m_spinner->hide();
    m_body->show();
    updateLayout();
    routeChanged(AuthHelper::currentRouteNotifier()->value());
}

// The route is stored first because updateLayout reads m_route. An open drawer is marked too,
// though updateLayout closes it when the new route has no frame.
void CaptainDashboardScreen::routeChanged(const std::optional<QString> &route) {
    m_route = route;
    m_sidebarContent->setCurrentRoute(route);
    if (m_drawer) m_drawer->setCurrentRoute(route);
    updateLayout();
}

// The animation starts from the width the sidebar has now, not from the full or collapsed one. A
// toggle pressed at 150 on the way to 72 therefore runs from 150 back to 240 without a jump. With
// animations off, or while the screen is not visible, the width is set at once.
void CaptainDashboardScreen::setExpanded(bool expanded) {
    if (expanded == m_expanded) return;
    m_expanded = expanded;
    m_sidebarContent->setExpanded(expanded);
    const int target = expanded ? kExpandedWidth : kCollapsedWidth;
    m_resize->stop();
    if (!Navigator::animationsEnabled() || !isVisible()) {
        m_sidebar->setFixedWidth(target);
    } else {
        m_resize->setStartValue(m_sidebar->width());
        m_resize->setEndValue(target);
        m_resize->start();
    }
    if (QWidget *button = m_sidebarContent->toggleButton(); button && m_sidebar->isAncestorOf(focusWidget()))
        button->setFocus(Qt::OtherFocusReason); // the focus stays on the toggle that moved
}

// Exactly 800 counts as narrow and 801 as wide. A framed route shows the sidebar when wide and the
// top bar when narrow; an unframed one shows neither. The drawer belongs to the narrow framed case
// alone, so it is closed in the others, for example when the window is widened while it is open.
void CaptainDashboardScreen::updateLayout() {
    if (!isReady()) return;
    m_wide = width() > kWideAbove;
    m_framed = CaptainNav::showsFrame(m_route);
    m_sidebar->setVisible(m_framed && m_wide);
    m_topBar->setVisible(m_framed && !m_wide);
    if (!m_framed || m_wide) closeDrawer();
}

// One drawer at a time, and none without a frame. m_drawer is a QPointer, so it turns null when
// the content is destroyed by another route than closeDrawer, and the menu button can open a new
// drawer again.
void CaptainDashboardScreen::openDrawer() {
    if (m_drawer || !m_framed) return;
    OverlayHost *host = OverlayHost::of(this);
    if (!host) return;
    auto *drawer = new SidebarContent(SidebarContent::Mode::Drawer);
    // Fresh content knows no route yet; later changes reach it through routeChanged.
    drawer->setCurrentRoute(m_route);
    drawer->setFixedWidth(kDrawerWidth);
    connect(drawer, &SidebarContent::entryActivated, this, &CaptainDashboardScreen::activateEntry);
    connect(drawer, &SidebarContent::signOutActivated, this, &CaptainDashboardScreen::signOut);
    m_drawer = drawer;
    DrawerOptions options;
    options.width = kDrawerWidth;
    host->showDrawer<QVariant>(drawer, options);
}

void CaptainDashboardScreen::closeDrawer() {
    if (m_drawer) OverlayHost::dismiss(m_drawer);
    // Cleared at once, so the drawer counts as closed even if its content is deleted later.
    m_drawer = nullptr;
}

// Serves the sidebar as well, where closeDrawer finds nothing to close. The drawer goes first, so
// it does not stay over the page being opened.
void CaptainDashboardScreen::activateEntry(int index) {
    closeDrawer();
    CaptainNav::open(index);
}

void CaptainDashboardScreen::signOut() {
    closeDrawer();
    // The frame goes with the role; the sign-out runs on its own from the event loop.
    QMetaObject::invokeMethod(
        qApp, [] { SignOut::toSignIn(); }, Qt::QueuedConnection);
}

void CaptainDashboardScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    updateLayout();
}

// An empty list means that there is no frame to enter, and the callers check for it before
// indexing.
QList<QWidget *> CaptainDashboardScreen::frameTabOrder() const {
    if (!m_framed) return {};
    if (!m_wide) return {m_menuButton};
    return m_sidebarContent->tabOrder();
}

// Tab enters at the first item and Shift+Tab at the last. With four items that is index 0 or 3.
// False tells the caller that no focus was moved.
bool CaptainDashboardScreen::takeFocusFromPage(bool next) {
    const QList<QWidget *> frame = frameTabOrder();
    if (frame.isEmpty()) return false;
    frame.at(next ? 0 : frame.size() - 1)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Treats the frame and the page as one ring. In a frame of four, Tab from index 1 goes to 2, while
// Tab from 3 gives 4, which is past the end and moves into the page. Shift+Tab from 0 gives -1 and
// also moves into the page. Without a frame or a page on top, Qt's own order applies.
bool CaptainDashboardScreen::focusNextPrevChild(bool next) {
    const QList<QWidget *> frame = frameTabOrder();
    QWidget *focused = QApplication::focusWidget();
    Page *page = m_content->top();
    if (frame.isEmpty() || !page) return QWidget::focusNextPrevChild(next);
    const qsizetype at = frame.indexOf(focused);
    if (at < 0) {
        // Leaving the page: into the frame at the matching end.
        frame.at(next ? 0 : frame.size() - 1)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    const qsizetype target = next ? at + 1 : at - 1;
    if (target >= 0 && target < frame.size()) {
        frame.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // Past the frame's end: into the page.
    auto *dashboardPage = qobject_cast<DashboardPage *>(page);
    // Going backwards should land on the page's last item, which DashboardPage offers through
    // focusLast. Other pages take their arrival focus in both directions.
    if (dashboardPage && !next)
        dashboardPage->focusLast();
    else
        page->takeArrivalFocus();
    return true;
}

// The test is whether the focus is inside the page stack. If it is anywhere else, even outside the
// frame, the key brings it to the page.
void CaptainDashboardScreen::swapFocusRegion() {
    const QList<QWidget *> frame = frameTabOrder();
    Page *page = m_content->top();
    if (frame.isEmpty() || !page) return;
    if (m_content->isAncestorOf(QApplication::focusWidget())) {
        // The active entry when there is one, as a screen reader user expects to land on it.
        for (QWidget *w : frame)
            if (auto *tile = qobject_cast<QAbstractButton *>(w); tile && tile->property("active").toBool()) {
                tile->setFocus(Qt::ShortcutFocusReason);
                return;
            }
        frame.first()->setFocus(Qt::ShortcutFocusReason);
    } else {
        page->takeArrivalFocus();
    }
}

void CaptainDashboardScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const ThemeColors &c = AppTheme::instance()->colors();
    painter.fillRect(rect(), c.pageBackground);
    // The bar's geometry is relative to m_body, so it is shifted by the body's position into this
    // widget's coordinates. The sidebar's is shifted the same way below. While m_body is hidden
    // both count as not visible, and only the background is filled.
    if (m_topBar->isVisible()) painter.fillRect(m_topBar->geometry().translated(m_body->pos()), c.surface);
    if (m_sidebar->isVisible()) {
        // The sidebar's edge towards the page.
        const QRect side = m_sidebar->geometry().translated(m_body->pos());
        // Right to left the sidebar stands on the right, so its left side faces the page.
        const int edge = layoutDirection() == Qt::RightToLeft ? side.left() : side.right();
        painter.fillRect(QRect(edge, side.top(), 1, side.height()), c.fieldBorder);
    }
}
