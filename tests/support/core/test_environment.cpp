#include "test_environment.h"

#include "core/api/http_transfer.h"
#include "core/cache/preferences.h"
#include "core/cache/secure_store.h"
#include "core/reply_log.h"
#include "core/utils/test_hooks.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace TestEnvironment {

void init() {
    QStandardPaths::setTestModeEnabled(true);
    if (QCoreApplication::applicationName().isEmpty())
        QCoreApplication::setApplicationName(QStringLiteral("tilvara-tests"));
    SecureStore::setServiceName(QStringLiteral("Tilvara-test-%1-%2")
                                    .arg(QCoreApplication::applicationName())
                                    .arg(QCoreApplication::applicationPid()));
    Preferences::reopen();
    ReplyLog::install();
    resetState();
}

void resetState() {
    // What an earlier test left running ends first, as at the program's exit, so that nothing it
    // does on its way out (a late answer storing a sign-in) lands in the next test.
    HttpTransfer::abortAll();
    SecureStore::abandonPending();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    Preferences::clear();
    TestHooks::resetAll();
    ReplyLog::clear();
}

} // namespace TestEnvironment
