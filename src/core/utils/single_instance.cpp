#include "core/utils/single_instance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

namespace {

constexpr char kAck = '!';
// A hand-over is a short list of short texts; anything bigger is not a copy of this program.
constexpr qint64 kMaxMessage = 64 * 1024;

QString userName() {
    QString name = qEnvironmentVariable("USERNAME"); // Windows
    if (name.isEmpty()) name = qEnvironmentVariable("USER");
    if (name.isEmpty()) name = QDir::homePath();
    return name;
}

// The key and a digest of the user's name: a fixed length, no character a socket name refuses.
QString userKey(const QString &key) {
    const QByteArray digest =
        QCryptographicHash::hash(userName().toUtf8(), QCryptographicHash::Sha256).toHex();
    return key + u'-' + QString::fromLatin1(digest.left(16));
}

} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , m_key(key) {}

SingleInstance::~SingleInstance() {
    if (m_server) m_server->close();
}

QString SingleInstance::serverName(const QString &key) {
    return userKey(key);
}

QString SingleInstance::lockPath(const QString &key) {
    // The user's own run-time folder where there is one (not shared with other users).
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QDir(folder).filePath(userKey(key) + QStringLiteral(".lock"));
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    m_lock = std::make_unique<QLockFile>(lockPath(m_key));
    // Held for the life of the process: never stale while it runs. A crashed holder's lock is
    // recognised by its process id and removed by tryLock.
    m_lock->setStaleLockTime(0);
    while (true) {
        if (m_lock->tryLock(0)) return listen() ? Role::First : Role::Failed;
        if (m_lock->error() != QLockFile::LockFailedError) {
            qWarning() << "single instance: cannot use the lock file" << lockPath(m_key);
            return Role::Failed;
        }
        // Another copy holds the lock; it may still be starting its server.
        if (handOver(arguments, int(std::clamp<qint64>(deadline.remainingTime(), 0, 1000))))
            return Role::HandedOver;
        if (deadline.hasExpired()) break;
        QThread::msleep(50);
    }
    qWarning() << "single instance: the running copy does not answer";
    return Role::Failed;
}

bool SingleInstance::listen() {
    const QString name = serverName(m_key);
    // A socket file left behind by a copy that crashed (we hold the lock, so it is not in use).
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        qWarning() << "single instance: cannot listen on" << name << m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { readFrom(socket); });
            // A client that connects and says nothing is dropped.
            QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
            readFrom(socket);
        }
    });
    qInfo().noquote() << "single instance: this copy is the running one";
    return true;
}

void SingleInstance::readFrom(QLocalSocket *socket) {
    if (socket->bytesAvailable() > kMaxMessage) {
        socket->abort();
        return;
    }
    QDataStream in(socket);
    in.setVersion(QDataStream::Qt_6_0);
    in.startTransaction();
    QStringList arguments;
    in >> arguments;
    if (!in.commitTransaction()) return; // wait for the rest
    socket->write(&kAck, 1);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT activated(arguments);
}

bool SingleInstance::handOver(const QStringList &arguments, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName(m_key));
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << arguments;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    char ack = 0;
    return socket.getChar(&ack) && ack == kAck;
}
