#include "app/startup.h"

#include "app/injection_container.h"
#include "config/app_config.h"
#include "core/api/http_transfer.h"
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/cache/secure_store.h"
#include "core/localization/locale_service.h"
#include "core/services/fcm_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/first_frame_gate.h"
#include "core/utils/private_files.h"

#include <QApplication>
#include <QIcon>
#include <QStandardPaths>
#include <QtDebug>

namespace Startup {

void prepareApplication(QApplication &app, AppTheme::Styling styling) {
    QApplication::setApplicationName(QStringLiteral("Tilvara"));
    QApplication::setOrganizationName(QStringLiteral("Tilvara"));
    QApplication::setApplicationVersion(QString::fromUtf8(AppConfig::kAppVersion));
    // The window's icon on every platform; Linux desktops match the window to tilvara.desktop.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/assets/icons/app/tilvara-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("tilvara"));
    // The user's data (queues, requests, places in lessons, the demo server's data) and the
    // picture cache are the user's alone, whatever the umask.
    PrivateFiles::makeFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    PrivateFiles::makeFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    LocaleService::init();
    // After the translators: loading Qt's own translations may switch the direction.
    QApplication::setLayoutDirection(Qt::RightToLeft);
    AppTheme::apply(app, styling);
}

void initServices() {
    initInjection();
    // Loads the stored user; the token comes from the keychain without holding up the window.
    // Pages that decide on the signed-in state wait for init() themselves.
    AuthHelper::init();
    FCMService::init();
}

void finishPendingWork() {
    // Nothing waits for a first frame that will not come.
    FirstFrameGate::open();
    for (int round = 0; round < 3; ++round) {
        SecureStore::abandonPending();
        HttpTransfer::abortAll();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace Startup
