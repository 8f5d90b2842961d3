#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

struct DevServerOptions {
    // Large: the demo, 5,000 more universities, one department of 5,000 courses, a library folder of
    // 5,000 entries and largeNotifications notifications for the demo student (benchmarks).
    enum class Seed { Empty, Demo, Large };
    static bool hasDemo(Seed seed) { return seed != Seed::Empty; }

    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 0; // 0 picks a free port
    QString dataDir;  // SQLite database and uploads live here
    Seed seed = Seed::Empty;
    bool testControl = false;
    int largeNotifications = 2000;  // large seed only
    int autoApproveDelayMs = 20000; // demo seed only: payment requests approve themselves; <= 0 turns it off

    // PBKDF2 rounds for new password hashes. Tests lower it to stay fast; stored hashes keep
    // their own count, so a database written with one value still works with another.
    int passwordIterations = 100000;
    // How long a one-time code sent to a phone stays valid.
    int codeLifetimeSecs = 600;

    // The desktop version feed (/app-versions). Empty values keep what the database holds
    // (on a new database: 1.0.0, 1.0.0 and the server's own sample installer).
    QString minVersion;
    QString latestVersion;
    QString updateUrl;

    // One console line per request (method, path, status; never headers or bodies).
    bool logRequests = false;

    // Passwords of the two demo accounts, set when the demo seed writes a new database.
    QString demoStudentPassword = QStringLiteral("Student@123");
    QString demoCaptainPassword = QStringLiteral("Captain@123");
};

// The stand-in backend server. Runs in the calling thread's event loop.
class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(QObject *parent = nullptr);
    ~DevServer() override;

    // Opens (or creates/migrates) the database, seeds it when asked, and starts listening.
    // Returns false with errorString() set when it cannot.
    bool start(const DevServerOptions &options);
    QString errorString() const;

    quint16 port() const;
    // "http://127.0.0.1:PORT/"
    QUrl baseUrl() const;

    // The demo accounts of the demo seed, printed by the executable at start.
    struct DemoAccount {
        QString role;
        QString phone;
        QString password;
    };
    QList<DemoAccount> demoAccounts() const;
    // Card codes for any course that no one has used yet (at most `limit`, oldest first): what a
    // newcomer enrols with.
    QStringList unusedCardCodes(int limit = 5) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
