#include "core/cache/local_store.h"

#include "core/utils/private_files.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QMutex>
#include <QSaveFile>
#include <QtDebug>

namespace {

// Long enough for another copy of the program to finish a write of a small file; short enough
// that a stuck lock never freezes the window for long.
constexpr int kLockWaitMs = 2000;
// Copies are numbered on; this many failed renames means something else is wrong.
constexpr int kMaxSetAsideCopies = 10000;

QMutex &registryLock() {
    static QMutex mutex;
    return mutex;
}

QHash<QString, QString> &setAsideRegistry() {
    static QHash<QString, QString> copies;
    return copies;
}

} // namespace

LocalStore::LocalStore(QString path, qint64 maxBytes, Accept accept)
    : m_path(std::move(path))
    , m_maxBytes(maxBytes)
    , m_accept(std::move(accept)) {}

QString LocalStore::setAsideName(const QString &path, int n) {
    return path + QStringLiteral(".unreadable-") + QString::number(n);
}

std::optional<QString> LocalStore::setAsideCopy(const QString &path) {
    QMutexLocker locker(&registryLock());
    const auto it = setAsideRegistry().constFind(path);
    if (it == setAsideRegistry().cend()) return std::nullopt;
    return *it;
}

LocalStore::Read LocalStore::read() const {
    Read result;
    QFile file(m_path);
    if (!file.exists()) return result;
    const QFileInfo info(m_path);
    bool readable = info.isFile() && info.size() <= m_maxBytes && file.open(QIODevice::ReadOnly);
    if (readable) {
        const std::optional<Json> document = json::parse(file.read(m_maxBytes + 1));
        file.close();
        readable = document && m_accept(*document);
        if (readable) {
            result.outcome = Read::Outcome::Read;
            result.document = *document;
            return result;
        }
    }
    result.setAsideAt = setAside();
    result.outcome = result.setAsideAt.isEmpty() ? Read::Outcome::Unavailable : Read::Outcome::SetAside;
    return result;
}

// The first free number: a rename never replaces an existing file, so an earlier copy is never
// lost, and of two writers setting the same file aside at once only one moves it.
QString LocalStore::setAside() const {
    for (int n = 1; n <= kMaxSetAsideCopies; ++n) {
        const QString copy = setAsideName(m_path, n);
        if (QFileInfo::exists(copy)) continue;
        if (QFile::rename(m_path, copy)) {
            qWarning().noquote() << "Local store unreadable, set aside:" << m_path << "->" << copy;
            QMutexLocker locker(&registryLock());
            setAsideRegistry().insert(m_path, copy);
            return copy;
        }
        if (!QFileInfo::exists(m_path)) return QString(); // another writer moved it meanwhile
    }
    qWarning().noquote() << "Local store unreadable and cannot be set aside, left untouched:" << m_path;
    return QString();
}

bool LocalStore::update(const Change &change) const {
    if (!PrivateFiles::makeFolder(QFileInfo(m_path).path())) {
        qWarning().noquote() << "Local store: cannot create the folder of" << m_path;
        return false;
    }
    QLockFile lock(m_path + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs)) {
        qWarning().noquote() << "Local store: cannot take the lock of" << m_path << "-" << lock.error();
        return false;
    }
    Read current = read();
    if (current.outcome == Read::Outcome::Unavailable) return false;
    if (!change(current.document)) return true;
    return write(current.document);
}

bool LocalStore::write(const Json &document) const {
    QSaveFile file(m_path);
    const QByteArray bytes = json::dump(document);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote() << "Local store: cannot write" << m_path << "-" << file.errorString();
        return false;
    }
    file.setPermissions(PrivateFiles::kFile);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning().noquote() << "Local store: cannot write" << m_path << "-" << file.errorString();
        return false;
    }
    PrivateFiles::restrictFile(m_path);
    return true;
}
