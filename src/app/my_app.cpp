#include "app/my_app.h"

#include "app/route_observer.h"
#include "core/cache/auth_helper.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "core/routes/session_guard.h"
#include "core/widgets/clickable_accessibility.h"
#include "core/widgets/enter_activation.h"
#include "core/widgets/overlay_host.h"

#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
MyApp::FrameFactory &frameFactory() {
    static MyApp::FrameFactory factory;
    return factory;
}
} // namespace

void MyApp::setInstructorFrameFactory(FrameFactory factory) {
    frameFactory() = std::move(factory);
}

MyApp::FrameFactory MyApp::instructorFrameFactory() {
    return frameFactory();
}

MyApp::MyApp(QWidget *parent)
    : QWidget(parent) {
    setWindowTitle(QStringLiteral("Tilvara"));
    setObjectName(QStringLiteral("MyApp"));
    // Every page is right to left, whatever the locale says.
    setLayoutDirection(Qt::RightToLeft);
    setMinimumSize(360, 480);
    // Every button answers to Enter as well as Space, and Qt's own controls carry names.
    EnterActivation::installForApplication();
    ClickableAccessibility::install();

    // Shows its child unchanged; the update check itself runs from the splash page.
    m_updaterWrapper = new QWidget(this);
    m_updaterWrapper->setObjectName(QStringLiteral("AppUpdaterWrapper"));
    auto *wrapperLayout = new QVBoxLayout(m_updaterWrapper);
    wrapperLayout->setContentsMargins(0, 0, 0, 0);
    wrapperLayout->setSpacing(0);

    auto *rootLayout = new QVBoxLayout(this);
    rootLayout->setContentsMargins(0, 0, 0, 0);
    rootLayout->addWidget(m_updaterWrapper);

    m_navigator = new Navigator(&RouteRegistry::generateRoute, m_updaterWrapper);
    AuthHelper::setNavigatorKey(m_navigator);
    new RouteObserver(m_navigator);
    SessionGuard::install(this);

    m_overlay = new OverlayHost(this);
    m_overlay->raise();

    wrapForRole(AuthHelper::roleNotifier()->value());
    connect(AuthHelper::roleNotifier(), &TextNotifier::changed, this,
            [this](const std::optional<QString> &role) { wrapForRole(role); });
}

MyApp::~MyApp() {
    if (AuthHelper::navigatorKey() == m_navigator) AuthHelper::setNavigatorKey(nullptr);
}

void MyApp::start(const QString &route, const QVariantMap &arguments) {
    m_navigator->push(route, arguments);
}

void MyApp::wrapForRole(const std::optional<QString> &role) {
    auto *layout = m_updaterWrapper->layout();
    const bool framed = Roles::isInstructor(role) && frameFactory();
    if (layout->count() > 0 && framed == bool(m_frame)) return;

    // Keep the page stack (and its pages) alive while the wrapping changes around it.
    layout->removeWidget(m_navigator);
    m_navigator->setParent(m_updaterWrapper);
    if (m_frame) {
        // Later, not now: the role may change from inside the frame's own handlers (its sign-out).
        layout->removeWidget(m_frame);
        m_frame->hide();
        m_frame->deleteLater();
        m_frame = nullptr;
    }
    if (framed) {
        m_frame = frameFactory()(m_navigator);
        m_frame->setParent(m_updaterWrapper);
        layout->addWidget(m_frame);
        m_frame->show();
    } else {
        layout->addWidget(m_navigator);
    }
    m_navigator->show();
}

void MyApp::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The host follows the window's size itself (only while it shows something).
    m_overlay->raise();
}
