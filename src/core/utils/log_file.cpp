/*
 * Takes over Qt's message handling, appending masked messages to a log file of limited size and
 * passing them on to the previous handler where wanted. install() opens the file and puts the
 * handler in place, handler() writes, flushes and rotates, and uninstall() undoes both. All of
 * them share one Log object under its mutex. Its file pointer doubles as the sign that file
 * logging works: while it is null, messages go to the previous handler.
 */
#include "core/utils/log_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>

namespace {

struct Log {
    QRecursiveMutex mutex; // a message raised while one is written must not deadlock
    QString folder;
    std::unique_ptr<QFile> file;
    bool console = false;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

Log &log() {
    static Log l;
    return l;
}

constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString fileName(int index) {
    // Index 0 is the file being written; a higher index is an older file, such as tilvara.2.log.
    return index == 0 ? QStringLiteral("tilvara.log") : QStringLiteral("tilvara.%1.log").arg(index);
}

// Opens (creating it owner-only) the current file for appending. Under the mutex.
bool open(Log &l) {
    const QString path = QDir(l.folder).filePath(fileName(0));
    auto file = std::make_unique<QFile>(path);
    const bool existed = file->exists();
    // A new file is created owner-only from the start, never readable by others for a moment.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                    existed ? QFileDevice::Permissions() : kOwnerOnly))
        return false;
    // Also narrows a file that was there already with wider permissions.
    file->setPermissions(kOwnerOnly);
    l.file = std::move(file);
    return true;
}

// tilvara.log -> tilvara.1.log -> ... ; the oldest is dropped. Under the mutex.
void rotate(Log &l) {
    // Closed first, because Windows does not rename a file that is open.
    l.file.reset();
    QDir dir(l.folder);
    dir.remove(fileName(LogFile::kKeptFiles));
    // Runs from the oldest down so that each target name is free, since rename does not overwrite.
    // With three kept files, .3 is removed, then .2 becomes .3, .1 becomes .2 and the current file
    // becomes .1.
    for (int i = LogFile::kKeptFiles - 1; i >= 0; --i)
        if (dir.exists(fileName(i))) dir.rename(fileName(i), fileName(i + 1));
    // If this fails the file pointer stays null and later messages fall back to the previous
    // handler.
    open(l);
}

const char *levelName(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    Log &l = log();
    {
        QMutexLocker lock(&l.mutex);
        if (l.file) {
            const QString category = context.category ? QString::fromLatin1(context.category) : QString();
            QString line = QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + u' ' +
                           QLatin1String(levelName(type)) + u' ' + category + QStringLiteral(": ") +
                           LogFile::redacted(message) + u'\n';
            l.file->write(line.toUtf8());
            // Flushed line by line, so the last messages before a crash are not left in the
            // buffer.
            l.file->flush();
            // Checked after the write, so a file can pass the limit by its last message.
            if (l.file->size() >= LogFile::kMaxBytes) rotate(l);
        }
    }
    if ((l.console || !l.file) && l.previous) l.previous(type, context, message);
}

} // namespace

QString LogFile::redacted(QString line) {
    // "Authorization: Bearer abc", "Bearer abc"
    static const QRegularExpression bearer(QStringLiteral("(Bearer\\s+)[^\\s\"',;]+"),
                                           QRegularExpression::CaseInsensitiveOption);
    // "password": "x", "token":"x", password=x, code: 123456 (JSON, query and key: value forms)
    static const QRegularExpression secretMember(
        QStringLiteral("((?:\"|\\b)(?:password|password_confirmation|new_password|old_password|token|"
                       "fcm_token|access_token|accessToken|code|otp|card_code|coupon|coupon_code|assigned_"
                       "coupon_code|secret)\"?\\s*[:=]\\s*)"
                       "(\"(?:[^\"\\\\]|\\\\.)*\"|[^\\s,;&}\\]]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // The captured prefix is kept and only the value is replaced: "Bearer abc" becomes "Bearer
    // ***".
    line.replace(bearer, QStringLiteral("\\1***"));
    // A bare value ends at a separator, so password=x&a=1 becomes password=***&a=1. A quoted value
    // is replaced together with its quotes, and an escaped quote inside does not end it early.
    line.replace(secretMember, QStringLiteral("\\1***"));
    return line;
}

QString LogFile::install(const QString &folder, bool console) {
    Log &l = log();
    QMutexLocker lock(&l.mutex);
    l.console = console;
    l.folder = folder;
    l.file.reset();
    if (QDir().mkpath(folder)) {
        // The owner's execute bit is needed to enter the folder.
        QFile::setPermissions(folder, kOwnerOnly | QFileDevice::ExeOwner);
        // A file that an earlier run left at the limit is rotated at once.
        if (!open(l))
            l.file.reset();
        else if (l.file->size() >= kMaxBytes)
            rotate(l);
    }
    // A repeated install() changes only folder and console. Storing the previous handler again
    // would store this handler itself, which would then call itself without end.
    if (!l.installed) {
        l.previous = qInstallMessageHandler(handler);
        l.installed = true;
    }
    return l.file ? l.file->fileName() : QString();
}

void LogFile::uninstall() {
    Log &l = log();
    QMutexLocker lock(&l.mutex);
    if (l.installed) qInstallMessageHandler(l.previous);
    l.installed = false;
    l.previous = nullptr;
    l.file.reset();
}

QString LogFile::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("logs"));
}

QString LogFile::currentPath() {
    Log &l = log();
    QMutexLocker lock(&l.mutex);
    return l.file ? l.file->fileName() : QString();
}
