#pragma once

#include <QStringList>

// What the program tells Windows about itself; nothing anywhere else.
namespace WindowsSession {

// The name of the mutex a running copy holds: the installer (AppMutex) waits for or closes the
// program while it is held. The same text names the single-instance channel.
inline constexpr const char *kInstanceName = "TilvaraDesktopClient";

// Holds the named mutex for the life of the process.
void holdInstanceMutex();

// Asks Windows to start the program again, with these arguments, after an installer closed it
// (Restart Manager: the installer's /RESTARTAPPLICATIONS). Not after a crash or a hang.
void registerRestart(const QStringList &arguments);

// The arguments (without the program's name) as one command line that CommandLineToArgvW, and
// so QCoreApplication::arguments() on Windows, splits back into the same list.
QString restartCommandLine(const QStringList &arguments);

} // namespace WindowsSession
