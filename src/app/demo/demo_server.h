#pragma once

#include <QList>
#include <QString>

#include <memory>

// The stand-in server of the demo run, loaded from its module (see demo_module.h) and run on a
// thread of its own so that its work never holds up the window. Stops it when destroyed.
class DemoServer {
public:
    // Loads the module, starts the server with the demo data in dataDir and points the client at
    // it. Returns null (and prints why) when it cannot start. Card purchase requests approve
    // themselves after approveDelayMs (the stand-in's default when negative; 0: never).
    static std::unique_ptr<DemoServer> start(const QString &dataDir, int approveDelayMs = -1);
    ~DemoServer();

    // The demo seed's sample accounts (role, phone and password), as the server announced them.
    struct Account {
        QString role;
        QString phone;
        QString password;
    };
    const QList<Account> &accounts() const { return m_accounts; }

    DemoServer(const DemoServer &) = delete;
    DemoServer &operator=(const DemoServer &) = delete;

private:
    DemoServer() = default;
    void *m_handle = nullptr;
    void (*m_stop)(void *) = nullptr;
    QList<Account> m_accounts;
};
