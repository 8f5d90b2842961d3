#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalServer;

// One running copy of the program per user. The first copy takes a lock file and listens on a
// local socket named after the user; a later copy finds the lock taken, hands its arguments to
// the first over that socket and leaves. The lock decides, so two copies started together never
// both become the first; a lock left by a copy that crashed is taken over.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { First, HandedOver, Failed };

    // `key` names the channel and the lock (the user's name is added to it).
    explicit SingleInstance(const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the first copy, or hands `arguments` to the first one (waiting up to `timeoutMs`
    // for it to answer). Failed: no first copy answered and none could be become; the caller
    // then runs on its own rather than not at all.
    Role claim(const QStringList &arguments, int timeoutMs = 5000);

    // The local socket's name and the lock file's path, for this user.
    static QString serverName(const QString &key);
    static QString lockPath(const QString &key);

Q_SIGNALS:
    // The first copy: another start handed over its arguments (the program's name first).
    void activated(const QStringList &arguments);

private:
    bool listen();
    bool handOver(const QStringList &arguments, int timeoutMs);
    void readFrom(class QLocalSocket *socket);

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
