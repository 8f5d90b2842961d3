#pragma once

#include <QString>

// The program's log: every message of Qt's message handler (qDebug, qInfo, qWarning, qCritical,
// qFatal) goes, with its time, level and category, to <folder>/tilvara.log, which support can
// ask for. When the file passes kMaxBytes it becomes tilvara.1.log (the older ones move up to
// tilvara.<kKeptFiles>.log, the oldest is dropped). The files are readable by their owner only.
//
// Nothing secret is written to it by the program; as a second line of defence a bearer token and
// the values of secret JSON members ("password", "token", "code", ...) are masked on the way.
namespace LogFile {

inline constexpr qint64 kMaxBytes = 1024 * 1024;
inline constexpr int kKeptFiles = 3;

// Installs the handler. With `console` the messages also go where they went before (the
// console); without it they go to the file only. Returns the log file's path, or an empty text
// when the folder cannot be written (the messages then go to the console only).
QString install(const QString &folder, bool console);
// Puts the previous handler back and closes the file.
void uninstall();

// The folder the program logs to: "logs" in the user's data folder.
QString defaultFolder();
// The file being written (empty when none is).
QString currentPath();

// A line with its secrets masked.
QString redacted(QString line);

} // namespace LogFile
