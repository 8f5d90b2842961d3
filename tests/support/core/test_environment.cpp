#include "test_environment.h"

#include "core/cache/auth_helper.h"
#include "core/cache/preferences.h"
#include "core/cache/secure_store.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace TestEnvironment {

void init()
{
    QStandardPaths::setTestModeEnabled(true);
    if (QCoreApplication::applicationName().isEmpty())
        QCoreApplication::setApplicationName(QStringLiteral("tilvara-tests"));
    SecureStore::setServiceName(QStringLiteral("Tilvara-test-%1-%2")
                                    .arg(QCoreApplication::applicationName())
                                    .arg(QCoreApplication::applicationPid()));
    Preferences::reopen();
    resetState();
}

void resetState()
{
    Preferences::clear();
    SecureStore::resetForTests();
    AuthHelper::resetForTests();
}

} // namespace TestEnvironment
