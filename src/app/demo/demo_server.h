#pragma once

#include <QList>
#include <QString>
#include <QThread>

#include <memory>

class DevServer;

// The stand-in server of the demo run, on a thread of its own so that its work (password hashing,
// the database) never holds up the window. Stops and joins its thread when destroyed.
class DemoServer {
public:
    // Starts it with the demo data in dataDir and points the client at it. Returns null (and
    // prints why) when it cannot start. Card purchase requests approve themselves after
    // approveDelayMs (the stand-in's default when negative; 0: never).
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
    QThread m_thread;
    QObject *m_context = nullptr;  // lives in m_thread
    DevServer *m_server = nullptr; // lives in m_thread
    QList<Account> m_accounts;
};
