/*
 * Gives Windows a named mutex to see while the program runs, and the command line to start it with
 * again. registerRestart gets that line from restartCommandLine, which is plain string work and
 * the same on every platform. The two functions that call Windows do nothing elsewhere.
 */
#include "core/utils/windows_session.h"

#include <QtDebug>

#ifdef Q_OS_WIN
// clang-format off
#include <windows.h>
// clang-format on
#endif

void WindowsSession::holdInstanceMutex() {
#ifdef Q_OS_WIN
    // Never closed: the system releases it when the process ends.
    if (!CreateMutexW(nullptr, FALSE, QString::fromLatin1(kInstanceName).toStdWString().c_str()))
        qWarning() << "cannot create the instance mutex:" << GetLastError();
#endif
}

QString WindowsSession::restartCommandLine(const QStringList &arguments) {
    QStringList quoted;
    for (const QString &argument : arguments) {
        // An empty argument is quoted too, or it would vanish when the list is joined with spaces.
        if (!argument.isEmpty() && !argument.contains(u' ') && !argument.contains(u'\t') &&
            !argument.contains(u'"')) {
            quoted << argument;
            continue;
        }
        QString text = QStringLiteral("\"");
        // Backslashes are held back because what they become depends on the next character. For
        // a\"b the count is 1 at the quote, so 1 * 2 + 1 = 3 backslashes are written before it.
        int backslashes = 0;
        for (const QChar c : argument) {
            if (c == u'\\') {
                ++backslashes;
                continue;
            }
            // Backslashes before a quote are doubled and the quote escaped; others stay as they are.
            text += QString(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
            backslashes = 0;
            text += c;
        }
        text += QString(backslashes * 2, u'\\') + u'"';
        quoted << text;
    }
    return quoted.join(u' ');
}

void WindowsSession::registerRestart(const QStringList &arguments) {
#ifdef Q_OS_WIN
    const std::wstring commandLine = restartCommandLine(arguments).toStdWString();
    if (commandLine.size() >= RESTART_MAX_CMD_LINE) {
        qWarning() << "the command line is too long to restart with; restarting without it";
        RegisterApplicationRestart(nullptr, RESTART_NO_CRASH | RESTART_NO_HANG | RESTART_NO_REBOOT);
        return;
    }
    const HRESULT result = RegisterApplicationRestart(commandLine.empty() ? nullptr : commandLine.c_str(),
                                                      RESTART_NO_CRASH | RESTART_NO_HANG | RESTART_NO_REBOOT);
    if (FAILED(result)) qWarning() << "RegisterApplicationRestart failed:" << Qt::hex << quint32(result);
#else
    Q_UNUSED(arguments);
#endif
}
