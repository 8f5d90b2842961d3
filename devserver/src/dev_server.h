#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

struct DevServerOptions {
    enum class Seed { Empty, Demo };

    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 0; // 0 picks a free port
    QString dataDir;  // SQLite database and uploads live here
    Seed seed = Seed::Empty;
    bool testControl = false;
    int autoApproveDelayMs = 20000; // demo seed only: payment requests approve themselves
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

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
