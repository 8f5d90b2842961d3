/*
 * Creates folders and files with owner-only permissions; prepareFile settles the folder first,
 * then the file.
 */
#include "core/utils/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace PrivateFiles {

bool makeFolder(const QString &path) {
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Each missing folder is created owner-only from the start: never a moment readable by others.
    QStringList missing;
    QString existing = absolute;
    // Collects the missing folders outermost first: for /a/b/c with only /a there, the list is
    // /a/b, /a/b/c.
    while (!QFileInfo(existing).exists()) {
        missing.prepend(existing);
        const QString parent = QFileInfo(existing).path();
        // A root is its own parent, so the walk must stop there.
        if (parent == existing) break;
        existing = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
        // mkdir also fails when something else created the folder meanwhile; that is accepted.
        if (!QDir().mkdir(folder, kFolder) && !QFileInfo(folder).isDir()) return false;
    }
    if (!QFileInfo(absolute).isDir()) return false;
#ifndef Q_OS_WIN
    if (missing.isEmpty()) QFile::setPermissions(absolute, kFolder);
#endif
    return true;
}

bool restrictFile(const QString &path) {
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return true;
#else
    return QFile::setPermissions(path, kFile);
#endif
}

bool prepareFile(const QString &path) {
    if (!makeFolder(QFileInfo(path).path())) return false;
    QFile file(path);
    // An existing file is not opened, so its content stays untouched.
    if (!file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    file.close();
    return restrictFile(path);
}

} // namespace PrivateFiles
