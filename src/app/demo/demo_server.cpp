#include "app/demo/demo_server.h"

#include "core/api/server_config.h"
#include "core/utils/private_files.h"
#include "dev_server.h"

#include <QDir>
#include <QtDebug>

std::unique_ptr<DemoServer> DemoServer::start(const QString &dataDir, int approveDelayMs) {
    PrivateFiles::makeFolder(dataDir);
    std::unique_ptr<DemoServer> demo(new DemoServer);
    demo->m_thread.setObjectName(QStringLiteral("demo-server"));
    demo->m_thread.start();
    demo->m_context = new QObject;
    demo->m_context->moveToThread(&demo->m_thread);

    bool started = false;
    QString error;
    QString baseUrl;
    QList<DevServer::DemoAccount> accounts;
    QStringList cardCodes;
    DemoServer *self = demo.get();
    // Built, started and later destroyed on its own thread: its sockets and database belong there.
    QMetaObject::invokeMethod(
        demo->m_context,
        [&, self] {
            self->m_server = new DevServer;
            DevServerOptions options;
            options.dataDir = dataDir;
            options.seed = DevServerOptions::Seed::Demo;
            if (approveDelayMs >= 0) options.autoApproveDelayMs = approveDelayMs;
            started = self->m_server->start(options);
            error = self->m_server->errorString();
            baseUrl = self->m_server->baseUrl().toString();
            accounts = self->m_server->demoAccounts();
            cardCodes = self->m_server->unusedCardCodes();
        },
        Qt::BlockingQueuedConnection);
    if (!started) {
        qCritical().noquote() << "Demo server: cannot start:" << error;
        return nullptr;
    }
    ServerConfig::setBaseUrl(baseUrl);
    qInfo().noquote() << "Demo server:" << baseUrl << "data in" << dataDir;
    // The stand-in's own sample accounts, for trying the client; one-time codes follow on the
    // console as the server "sends" them.
    for (const DevServer::DemoAccount &account : accounts) {
        qInfo().noquote()
            << QStringLiteral("Demo %1: %2 / %3").arg(account.role, account.phone, account.password);
        demo->m_accounts.append({account.role, account.phone, account.password});
    }
    // Card codes to enrol with, as a staff member would hand them out.
    if (!cardCodes.isEmpty())
        qInfo().noquote() << QStringLiteral("Demo card codes: %1").arg(cardCodes.join(QStringLiteral(", ")));
    return demo;
}

DemoServer::~DemoServer() {
    if (m_context) {
        QMetaObject::invokeMethod(
            m_context,
            [this] {
                delete m_server;
                m_server = nullptr;
                delete m_context;
            },
            Qt::BlockingQueuedConnection);
        m_context = nullptr;
    }
    m_thread.quit();
    m_thread.wait();
}
