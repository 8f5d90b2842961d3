// The demo's stand-in server as a loadable module (see demo_module.h).
#include "app/demo/demo_module.h"

#include "dev_server.h"

#include <QDir>
#include <QObject>
#include <QThread>

#include <type_traits>

namespace {

// The server with its thread: built, started and destroyed there, so its sockets and database
// belong to it and its work (password hashing, the database) never holds up the window.
struct RunningServer {
    QThread thread;
    QObject *context = nullptr;  // lives in `thread`
    DevServer *server = nullptr; // lives in `thread`

    ~RunningServer() {
        if (context) {
            QMetaObject::invokeMethod(
                context,
                [this] {
                    delete server;
                    server = nullptr;
                    delete context;
                },
                Qt::BlockingQueuedConnection);
        }
        thread.quit();
        thread.wait();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT void *tilvara_demo_start(const QString &dataDir, int approveDelayMs,
                                                  DemoModule::Started *started) {
    QDir().mkpath(dataDir);
    auto *running = new RunningServer;
    running->thread.setObjectName(QStringLiteral("demo-server"));
    running->thread.start();
    running->context = new QObject;
    running->context->moveToThread(&running->thread);
    bool ok = false;
    QMetaObject::invokeMethod(
        running->context,
        [&] {
            running->server = new DevServer;
            DevServerOptions options;
            options.dataDir = dataDir;
            options.seed = DevServerOptions::Seed::Demo;
            if (approveDelayMs >= 0) options.autoApproveDelayMs = approveDelayMs;
            ok = running->server->start(options);
            started->error = running->server->errorString();
            if (!ok) return;
            started->baseUrl = running->server->baseUrl().toString();
            for (const DevServer::DemoAccount &account : running->server->demoAccounts())
                started->accounts.append({account.role, account.phone, account.password});
            started->cardCodes = running->server->unusedCardCodes();
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
        delete running;
        return nullptr;
    }
    return running;
}

extern "C" Q_DECL_EXPORT void tilvara_demo_stop(void *handle) {
    delete static_cast<RunningServer *>(handle);
}

static_assert(std::is_same_v<decltype(&tilvara_demo_start), DemoModule::StartFunction>);
static_assert(std::is_same_v<decltype(&tilvara_demo_stop), DemoModule::StopFunction>);
