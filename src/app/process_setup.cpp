/*
 * Sets up what surrounds the window: two command-line options, the log and the guard for one
 * running copy. addOptions() has to run before the command line is parsed, since startLogging()
 * and claimInstance() read the result. setWindow() stores the window that bringToFront() raises
 * when a later start hands over its arguments.
 */
#include "app/process_setup.h"

#include "core/utils/log_file.h"
#include "core/utils/single_instance.h"
#include "core/utils/windows_session.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPointer>
#include <QWidget>
#include <QtDebug>

namespace {

const QString kVerbose = QStringLiteral("verbose");
const QString kAllowMultiple = QStringLiteral("allow-multiple");

// The QPointer turns null when the widget is destroyed, so a handover that arrives before
// setWindow() or after the window is gone does nothing.
QPointer<QWidget> &window() {
    static QPointer<QWidget> w;
    return w;
}

void bringToFront() {
    QWidget *w = window();
    if (!w) return;
    // show() alone would leave a minimized window minimized.
    if (w->isMinimized()) w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

void ProcessSetup::addOptions(QCommandLineParser &parser) {
    parser.addOption(QCommandLineOption(kVerbose, QStringLiteral("Also print the log on the console.")));
    parser.addOption(
        QCommandLineOption(kAllowMultiple, QStringLiteral("Run even when another copy is running.")));
}

void ProcessSetup::startLogging(const QCommandLineParser &parser) {
    const QString path = LogFile::install(LogFile::defaultFolder(), parser.isSet(kVerbose));
    qInfo().noquote() << QStringLiteral("Tilvara %1 started; log in %2")
                             .arg(QCoreApplication::applicationVersion(),
                                  path.isEmpty() ? QStringLiteral("(none)") : path);
}

bool ProcessSetup::claimInstance(QApplication &app, const QCommandLineParser &parser) {
    // mid(1) drops the program's own path, leaving only the arguments to start again with.
    WindowsSession::registerRestart(app.arguments().mid(1));
    // Every running copy holds the installer's mutex, whether or not it guards against others.
    WindowsSession::holdInstanceMutex();
    // The "demo" option is declared in main(), not in addOptions(), so the two spellings must
    // match. For the environment variable only the exact text "1" counts.
    if (parser.isSet(kAllowMultiple) || parser.isSet(QStringLiteral("demo")) ||
        qEnvironmentVariable("TILVARA_ALLOW_MULTIPLE") == QLatin1String("1"))
        return true;
    // Owned by the application, so it outlives this call and can still emit activated while the
    // event loop runs.
    auto *instance = new SingleInstance(QString::fromLatin1(WindowsSession::kInstanceName), &app);
    switch (instance->claim(app.arguments())) {
    case SingleInstance::Role::HandedOver:
        qInfo() << "another copy is running; it was brought to the front";
        return false;
    case SingleInstance::Role::Failed:
        break; // run anyway: better two copies than none
    case SingleInstance::Role::First:
        QObject::connect(instance, &SingleInstance::activated, &app, [](const QStringList &arguments) {
            qInfo().noquote() << "another start handed over:" << arguments.mid(1).join(u' ');
            bringToFront();
        });
        break;
    }
    return true;
}

void ProcessSetup::setWindow(QWidget *w) {
    window() = w;
}
