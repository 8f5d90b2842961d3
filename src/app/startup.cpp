#include "app/startup.h"

#include "config/app_config.h"
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/di/injection_container.h"
#include "core/services/fcm_service.h"
#include "core/localization/locale_service.h"
#include "core/theme/app_theme.h"
#include "dev_server.h"

#include <QApplication>
#include <QDir>
#include <QtDebug>

namespace Startup {

void prepareApplication(QApplication &app)
{
    QApplication::setApplicationName(QStringLiteral("Tilvara"));
    QApplication::setOrganizationName(QStringLiteral("Tilvara"));
    QApplication::setApplicationVersion(QString::fromUtf8(AppConfig::kAppVersion));
    LocaleService::init();
    // After the translators: loading Qt's own translations may switch the direction.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppTheme::loadFonts();
    AppTheme::apply(app);
}

std::unique_ptr<DevServer> startDemoServer(const QString &dataDir)
{
    QDir().mkpath(dataDir);
    auto server = std::make_unique<DevServer>();
    DevServerOptions options;
    options.dataDir = dataDir;
    options.seed = DevServerOptions::Seed::Demo;
    if (!server->start(options)) {
        qCritical().noquote() << "Demo server: cannot start:" << server->errorString();
        return nullptr;
    }
    ServerConfig::setBaseUrl(server->baseUrl().toString());
    qInfo().noquote() << "Demo server:" << server->baseUrl().toString() << "data in" << dataDir;
    // The stand-in's own sample accounts, for trying the client; one-time codes follow on the
    // console as the server "sends" them.
    for (const DevServer::DemoAccount &account : server->demoAccounts())
        qInfo().noquote() << QStringLiteral("Demo %1: %2 / %3").arg(account.role, account.phone, account.password);
    return server;
}

void initServices()
{
    initInjection();
    // Loads the stored user; the token comes from the keychain without holding up the window.
    // Pages that decide on the signed-in state wait for init() themselves.
    AuthHelper::init();
    FCMService::init();
}

} // namespace Startup
