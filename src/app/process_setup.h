#pragma once

#include <QStringList>

class QApplication;
class QCommandLineParser;
class QWidget;

// What the program's process sets up around the window: the log file, one running copy per
// user, and Windows' restart after an update.
namespace ProcessSetup {

// Adds --verbose and --allow-multiple to the command line.
void addOptions(QCommandLineParser &parser);

// The log file (and the console too with --verbose). Call once the command line is read.
void startLogging(const QCommandLineParser &parser);

// One running copy: false when another copy of this user's is running and took this start's
// arguments (the caller then leaves). --allow-multiple, the demo and TILVARA_ALLOW_MULTIPLE=1 in
// the environment (the tests) leave the guard out. Also asks Windows to restart the program
// with the same arguments after its installer closed it.
bool claimInstance(QApplication &app, const QCommandLineParser &parser);

// The window a later start brings to the front.
void setWindow(QWidget *window);

} // namespace ProcessSetup
