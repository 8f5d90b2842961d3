#include "app/demo/demo_server.h"

#include "app/demo/demo_module.h"
#include "core/api/server_config.h"
#include "core/utils/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QtDebug>

#include <cstdio>

namespace {

// The demo's passwords and card codes are for the person at the console, never for the log file.
void consoleOnly(const QString &line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// Beside the program (the build folder, a Windows installation), or in its own folder of the
// libraries beside it (an installation under /usr or /opt).
QLibrary *loadModule() {
    // One for the whole run, and never unloaded: the server's thread runs its code.
    static QLibrary library;
    if (library.isLoaded()) return &library;
    const QDir programDir(QCoreApplication::applicationDirPath());
    QStringList tried;
    for (const QString &candidate : {programDir.filePath(QString::fromLatin1(DemoModule::kFileName)),
                                     programDir.filePath(QStringLiteral("../lib/tilvara/") +
                                                         QString::fromLatin1(DemoModule::kFileName))}) {
        library.setFileName(candidate);
        if (library.load()) return &library;
        tried << library.errorString();
    }
    qCritical().noquote() << "Demo server: cannot load its module:" << tried.join(QStringLiteral("; "));
    return nullptr;
}

} // namespace

std::unique_ptr<DemoServer> DemoServer::start(const QString &dataDir, int approveDelayMs) {
    PrivateFiles::makeFolder(dataDir);
    QLibrary *module = loadModule();
    if (!module) return nullptr;
    const auto startServer =
        reinterpret_cast<DemoModule::StartFunction>(module->resolve(DemoModule::kStartSymbol));
    const auto stopServer =
        reinterpret_cast<DemoModule::StopFunction>(module->resolve(DemoModule::kStopSymbol));
    if (!startServer || !stopServer) {
        qCritical().noquote() << "Demo server: its module lacks its entry points:" << module->fileName();
        return nullptr;
    }
    DemoModule::Started started;
    std::unique_ptr<DemoServer> demo(new DemoServer);
    demo->m_handle = startServer(dataDir, approveDelayMs, &started);
    if (!demo->m_handle) {
        qCritical().noquote() << "Demo server: cannot start:" << started.error;
        return nullptr;
    }
    demo->m_stop = stopServer;
    ServerConfig::setBaseUrl(started.baseUrl);
    qInfo().noquote() << "Demo server:" << started.baseUrl << "data in" << dataDir;
    // The stand-in's own sample accounts, for trying the client; one-time codes follow on the
    // console as the server "sends" them.
    for (const DemoModule::Started::Account &account : started.accounts) {
        consoleOnly(QStringLiteral("Demo %1: %2 / %3").arg(account.role, account.phone, account.password));
        demo->m_accounts.append({account.role, account.phone, account.password});
    }
    // Card codes to enrol with, as a staff member would hand them out.
    if (!started.cardCodes.isEmpty())
        consoleOnly(QStringLiteral("Demo card codes: %1").arg(started.cardCodes.join(QStringLiteral(", "))));
    return demo;
}

DemoServer::~DemoServer() {
    if (m_stop) m_stop(m_handle);
}
