/*
 * Builds the site's top bar and keeps it in step with the window width, the signed-in role, the
 * user's photo and the theme. A change in one of these leads to rebuild(), which throws the whole
 * row away and makes a new one, so pointers to the row's buttons last no longer than one build.
 * Unread counts and a newly loaded logo are patched into the existing row instead. The three
 * pop-ups run as coroutines that share m_popup, so one is open at a time, and they wait for the
 * overlay host to hand back a choice before navigating.
 */
#include "features/shell/widgets/custom_header.h"

#include "core/utils/test_hooks.h"

#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/routes/navigator.h"
#include "core/routes/page.h"
#include "core/routes/route_names.h"
#include "core/services/notification_service.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/clickable_accessibility.h"
#include "core/widgets/overlay_host.h"
#include "features/notifications/widgets/notification_overlay.h"
#include "features/shell/widgets/header_logo_loader.h"
#include "features/shell/widgets/narrow_menu.h"
#include "features/shell/widgets/notification_panel_placement.h"
#include "features/shell/widgets/user_button.h"
#include "features/shell/widgets/user_menu.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

namespace {

// The presence of a role is the sign-in test here: a notifier without a value means nobody is
// signed in.
bool isSignedIn() {
    return AuthHelper::roleNotifier()->value().has_value();
}
// Whoever is signed in and not an instructor counts as a student, so a role this code does not
// know gets the student entries too.
bool isStudent() {
    return isSignedIn() && !Roles::isInstructor(AuthHelper::roleNotifier()->value());
}

QToolButton *iconButton(const QString &icon, const QColor &colour, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setIcon(AppIcon::icon(icon, colour, 28));
    button->setIconSize(QSize(28, 28));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setFixedSize(44, 44);
    return button;
}

} // namespace

// Order matters: the signals are connected first, the loader must exist before rebuild() reads its
// image, and it starts after rebuild() so that m_logo is there when an image is announced. Pass
// the parent here if the selected entry is to be right at once, since rebuild() finds the route by
// walking up the parents.
CustomHeader::CustomHeader(bool isPlatform, QWidget *parent)
    : QWidget(parent)
    , m_isPlatform(isPlatform) {
    setObjectName(QStringLiteral("CustomHeader"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    connect(AuthHelper::roleNotifier(), &TextNotifier::changed, this, [this] { rebuild(); });
    connect(AuthHelper::photoNotifier(), &TextNotifier::changed, this, [this] { rebuild(); });
    connect(&NotificationService::instance(), &NotificationService::notificationsChanged, this,
            [this] { updateBadge(); });
    connect(AppTheme::instance(), &AppTheme::changed, this, [this] { rebuild(); });

    m_logoLoader = new HeaderLogoLoader(this);
    connect(m_logoLoader, &HeaderLogoLoader::shown, this, [this](const QImage &image) {
        // Only the logo changes: rebuilding the row here would close a menu or panel opened meanwhile.
        if (m_logo) m_logo->setImage(image);
        Q_EMIT logoShown();
    });
    // A page's header spans the window: made at once for the window's width, its row is not
    // made a second time when the page is first laid out.
    if (const Navigator *root = Navigator::root(); root && root->width() > 0) resize(root->width(), kHeight);
    rebuild();
    m_logoLoader->start();
}

// The pop-up is created without a parent and handed to the overlay host, so it does not go down
// with the header. Dismissing it also ends the wait of the coroutine that opened it.
CustomHeader::~CustomHeader() {
    if (m_popup) OverlayHost::dismiss(m_popup);
}

QString CustomHeader::defaultLogoAddress() {
    return HeaderLogoLoader::defaultLogoAddress();
}

void CustomHeader::setDefaultLogoAddress(const QString &address) {
    HeaderLogoLoader::setDefaultLogoAddress(address);
}

namespace {
// The constant exists for its initialiser, which registers the reset with the test hooks during
// static initialisation; its value is not read, hence maybe_unused.
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("CustomHeader", [] { CustomHeader::setDefaultLogoAddress({}); });
} // namespace

QString CustomHeader::logoAddressFor(const std::optional<QString> &logoUrl) {
    return HeaderLogoLoader::logoAddressFor(logoUrl);
}

QString CustomHeader::shownLogoAddress() const {
    return m_logoLoader->shownAddress();
}

bool CustomHeader::isShowingBundledLogo() const {
    return m_logoLoader->isShowingBundled();
}

// Takes the nearest Page among the ancestors, not the top of the navigator, so a header on a
// covered page still reports its own page. Empty when no ancestor is a Page.
QString CustomHeader::currentRoute() const {
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *page = qobject_cast<Page *>(w)) return page->routeName();
    return {};
}

// Built anew on each call from the current role; a change of role shows up because the role signal
// triggers rebuild(). The keys also form the buttons' object names, so they must stay unique.
QList<CustomHeader::Entry> CustomHeader::entries() const {
    QList<Entry> list;
    list.append({QStringLiteral("platform"),
                 QStringLiteral("المنصة"),
                 Routes::home,
                 {{QStringLiteral("isPlatform"), true}}});
    if (isStudent())
        list.append({QStringLiteral("myCourses"),
                     QStringLiteral("دوراتي"),
                     Routes::myCourses,
                     {{QStringLiteral("title"), QStringLiteral("دوراتي الأساسية")}}});
    list.append({QStringLiteral("library"), QStringLiteral("المكتبة"), Routes::library, {}});
    list.append({QStringLiteral("purchase"), QStringLiteral("طرق الشراء"), Routes::purchase, {}});
    list.append({QStringLiteral("contact"), QStringLiteral("اتصل بنا"), Routes::contactUs, {}});
    return list;
}

// Differs from entries() in one point: the courses entry carries no title argument. An entry added
// to one list has to be added to the other by hand.
QList<CustomHeader::Entry> CustomHeader::menuEntries() const {
    QList<Entry> list;
    list.append({QStringLiteral("platform"),
                 QStringLiteral("المنصة"),
                 Routes::home,
                 {{QStringLiteral("isPlatform"), true}}});
    if (isStudent())
        list.append({QStringLiteral("myCourses"), QStringLiteral("دوراتي"), Routes::myCourses, {}});
    list.append({QStringLiteral("library"), QStringLiteral("المكتبة"), Routes::library, {}});
    // From a narrow window this is the only way to pay besides the home page.
    list.append({QStringLiteral("purchase"), QStringLiteral("طرق الشراء"), Routes::purchase, {}});
    list.append({QStringLiteral("contact"), QStringLiteral("اتصل بنا"), Routes::contactUs, {}});
    return list;
}

// The platform entry is chosen by the constructor's flag and never by route. On the home route
// without that flag the loop skips it, and the result is empty unless another entry has the same
// route.
QString CustomHeader::selectedEntry() const {
    if (m_isPlatform) return QStringLiteral("platform");
    const QString route = currentRoute();
    for (const Entry &entry : entries())
        if (entry.key != QLatin1String("platform") && entry.route == route) return entry.key;
    return {};
}

// Finds the button by the object name rebuild() gives it. Null in the narrow layout, which makes
// no entry buttons, and for an unknown key.
QPushButton *CustomHeader::entryButton(const QString &key) const {
    return m_row ? m_row->findChild<QPushButton *>(QStringLiteral("HeaderEntry_") + key) : nullptr;
}

void CustomHeader::activateEntry(const Entry &entry) {
    if (entry.key == QLatin1String("platform")) {
        Navigator::goToSection(entry.route, entry.arguments); // even on the home page
        return;
    }
    if (currentRoute() == entry.route) return; // already there
    Navigator::goToSection(entry.route, entry.arguments);
}

QSize CustomHeader::sizeHint() const {
    return {1000, kHeight};
}
// The zero width overrides the minimum the row's layout would ask for. Without it the wide row
// could keep the window from shrinking below 850, where the narrow layout takes over.
QSize CustomHeader::minimumSizeHint() const {
    return {0, kHeight};
}

void CustomHeader::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Rebuilds when the width crosses the limit, not on each step of a drag. From 900 to 800 the
    // test gives true against a false m_narrow and rebuilds; from 800 to 700 both are true and the
    // row stays. Exactly 850 is wide.
    if ((event->size().width() < kNarrowBelow) != m_narrow) rebuild();
}

// Does nothing while signed out, when there is no bell.
void CustomHeader::updateBadge() {
    if (m_bell) m_bell->setCount(NotificationService::instance().unreadCount());
}

// Replaces the row as a whole. m_narrow must be settled before the children are made, because the
// margins, the branch below and the user button all depend on it.
void CustomHeader::rebuild() {
    // An open pop-up hangs from a button of the old row, so it is closed before that button is
    // deleted.
    if (m_popup) OverlayHost::dismiss(m_popup);
    const ThemeColors &colors = AppTheme::instance()->colors();
    m_narrow = width() < kNarrowBelow;
    // Deletes the logo, bell and buttons along with the row. The pointers cleared next are the
    // ones the new row may leave unset: no bell or user button when signed out, no menu button
    // when wide. m_logo is always set again below.
    delete m_row;
    m_bell = nullptr;
    m_userButton = nullptr;
    m_menuButton = nullptr;
    m_row = new QWidget(this);
    layout()->addWidget(m_row);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(m_narrow ? 8 : 24, 0, m_narrow ? 12 : 24, 0);
    row->setSpacing(0);

    m_logo = new HeaderLogo(m_row);
    m_logo->setImage(m_logoLoader->image());
    // Asks the root navigator what is on top, so a click on the logo while the home page is
    // showing does not open it again.
    connect(m_logo, &QAbstractButton::clicked, this, [] {
        Navigator *navigator = Navigator::root();
        if (navigator && navigator->top() && navigator->top()->routeName() == Routes::home) return;
        Navigator::goToSection(Routes::home);
    });

    if (m_narrow) {
        auto *menu = iconButton(QStringLiteral("menu"), colors.primaryText, QStringLiteral("القائمة"), m_row);
        menu->setObjectName(QStringLiteral("HeaderMenuButton"));
        ClickableAccessibility::markPopupButton(menu);
        connect(menu, &QToolButton::clicked, this, &CustomHeader::openNarrowMenu);
        m_menuButton = menu;
        row->addWidget(menu);
        // The logo was created before the menu button and would otherwise take the focus first.
        QWidget::setTabOrder(menu, m_logo); // the menu button comes first on the line, as it reads
        row->addSpacing(4);
        row->addWidget(m_logo);
        row->addStretch(1);
    } else {
        row->addWidget(m_logo);
        row->addSpacing(20);
        const QString selected = selectedEntry();
        for (const Entry &entry : entries()) {
            auto *button = new QPushButton(entry.text, m_row);
            button->setObjectName(QStringLiteral("HeaderEntry_") + entry.key);
            button->setCursor(Qt::PointingHandCursor);
            button->setFlat(true);
            button->setFont(AppTypography::styled(AppTypography::Style::labelLarge, 15, 600));
            const bool isSelected = entry.key == selected;
            button->setProperty("selected", isSelected);
            AppStyle::setVariant(button, "headerLink");
            // The entry is captured by value, as the list it comes from is gone once the loop
            // ends.
            connect(button, &QPushButton::clicked, this, [this, entry] { activateEntry(entry); });
            row->addWidget(button);
            row->addSpacing(4);
        }
        row->addStretch(1);
    }
    row->addWidget(buildUserArea());
    // A child added to a parent that is already visible starts out hidden, which is the case in
    // rebuilds after the first showing.
    m_row->show();
    // The new bell has to be given the present count here, since the next notificationsChanged may
    // be long in coming.
    updateBadge();
    Q_EMIT rebuilt();
}

// Signed out, it returns early with the two sign-in buttons and leaves m_bell and m_userButton
// null, which updateBadge() and runUserMenu() check for.
QWidget *CustomHeader::buildUserArea() {
    auto *area = new QWidget(m_row);
    area->setObjectName(QStringLiteral("HeaderUserArea"));
    auto *row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    if (!isSignedIn()) {
        auto *signIn = new QPushButton(QStringLiteral("تسجيل الدخول"), area);
        signIn->setObjectName(QStringLiteral("HeaderSignIn"));
        signIn->setCursor(Qt::PointingHandCursor);
        signIn->setFlat(true);
        signIn->setFont(AppTypography::button());
        AppStyle::setVariant(signIn, "headerTextButton");
        connect(signIn, &QPushButton::clicked, this, [] { Navigator::pushOnRoot(Routes::login); });
        auto *signUp = new QPushButton(QStringLiteral("إنشاء حساب"), area);
        signUp->setObjectName(QStringLiteral("HeaderSignUp"));
        signUp->setCursor(Qt::PointingHandCursor);
        signUp->setFont(AppTypography::button());
        AppStyle::setVariant(signUp, "headerButton");
        connect(signUp, &QPushButton::clicked, this, [] { Navigator::pushOnRoot(Routes::registration); });
        row->addWidget(signIn);
        row->addWidget(signUp);
        return area;
    }

    m_bell = new HeaderBell(area);
    ClickableAccessibility::markPopupButton(m_bell);
    connect(m_bell, &QAbstractButton::clicked, this, &CustomHeader::openNotifications);
    row->addWidget(m_bell);
    m_userButton = new UserButton(!m_narrow, area);
    ClickableAccessibility::markPopupButton(m_userButton);
    connect(m_userButton, &QAbstractButton::clicked, this, &CustomHeader::openUserMenu);
    row->addWidget(m_userButton);
    return area;
}

// The slots drop the returned task; with QCoro the coroutine carries on to its end all the same.
void CustomHeader::openNarrowMenu() {
    runNarrowMenu();
}
void CustomHeader::openUserMenu() {
    runUserMenu();
}
void CustomHeader::openNotifications() {
    runNotifications();
}

QCoro::Task<> CustomHeader::runNarrowMenu() {
    // A second request while a pop-up is open is ignored, and so is one in the wide layout, which
    // has no menu button.
    if (m_popup || !m_menuButton) co_return;
    // Kept in the coroutine's own frame, so the choice can be looked up after the wait without
    // touching the header, which may have been destroyed meanwhile.
    const QList<Entry> choices = menuEntries();
    auto *menu = new NarrowMenu(choices);
    m_popup = menu;
    // A rebuild during the wait deletes the button; the QPointer then turns null instead of
    // dangling.
    QPointer<QAbstractButton> opener = m_menuButton;
    // The pop-up is started here and awaited further down, so that the button is marked expanded
    // and popupOpened is sent while the menu is open.
    auto shown = OverlayHost::of(this)->showPopup<QString>(menu, m_menuButton);
    ClickableAccessibility::setExpanded(opener, true);
    Q_EMIT popupOpened(menu);
    const std::optional<QString> chosen = co_await std::move(shown);
    ClickableAccessibility::setExpanded(opener, false);
    // The host resumes this once the menu's layer has gone and focus is back where it was.
    if (!chosen) co_return;
    for (const Entry &entry : choices)
        if (entry.key == *chosen)
            Navigator::goToSection(entry.route, entry.arguments); // no current-route check in this menu
}

QCoro::Task<> CustomHeader::runUserMenu() {
    if (m_popup || !m_userButton) co_return;
    auto *menu = new UserMenu;
    m_popup = menu;
    QPointer<QAbstractButton> opener = m_userButton;
    auto shown = OverlayHost::of(this)->showPopup<QString>(menu, m_userButton);
    ClickableAccessibility::setExpanded(opener, true);
    Q_EMIT popupOpened(menu);
    const std::optional<QString> chosen = co_await std::move(shown);
    ClickableAccessibility::setExpanded(opener, false);
    if (!chosen) co_return;
    // From here on the header may be gone (sign-out replaces every page): `this` is not touched.
    co_await UserMenu::act(*chosen);
}

// Unlike the two menus, the panel is placed at a computed point under the whole header rather than
// at its button, and the result of the wait is discarded: nothing is left to do but mark the bell
// as collapsed.
QCoro::Task<> CustomHeader::runNotifications() {
    if (m_popup) co_return;
    auto *panel = new NotificationOverlay;
    m_popup = panel;
    OverlayHost *host = OverlayHost::of(this);
    const auto placement = NotificationPanelPlacement::under(this, host->layoutDirection());
    // The width and the origin come from the same placement, so the width is fixed before the
    // panel is shown at that point.
    panel->setFixedWidth(placement.width);
    PopupOptions options; // over a dimmed barrier
    options.barrierColor = AppTheme::instance()->colors().barrier;
    options.gap = 0;
    QPointer<QAbstractButton> opener = m_bell;
    auto shown = host->showPopupAt<bool>(panel, placement.origin, options);
    ClickableAccessibility::setExpanded(opener, true);
    Q_EMIT popupOpened(panel);
    co_await std::move(shown);
    ClickableAccessibility::setExpanded(opener, false);
}

void CustomHeader::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.fillRect(rect(), colors.surface);
    painter.setPen(colors.divider);
    // The divider lies inside the header: QRect's bottom is top plus height minus one, so at a
    // height of 70 the line is drawn at y = 69.
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}
