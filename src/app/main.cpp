/*
 * Runs the client from the command line to the exit status: it prepares the application, claims
 * the one running copy, chooses the server, starts the services and shows the root window. The
 * server is settled before initServices(), so the services start with the address in place. Early
 * exits return 0 when another copy took over, 1 when the demo server did not start and 2 for a bad
 * option value.
 */
#include "app/demo/demo_server.h"
#include "app/my_app.h"
#include "app/process_setup.h"
#include "app/splash_frame_probe.h"
#include "app/startup.h"
#include "core/api/server_config.h"
#include "core/theme/app_theme.h"
#include "core/utils/first_frame_gate.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStandardPaths>
#include <QTimer>
#include <QtDebug>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // The fonts and the style sheet come once the first page is on its way (see below).
    Startup::prepareApplication(app, AppTheme::Styling::PaletteFirst);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tilvara desktop client"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Run on the built-in stand-in server with demo data."));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Server base URL (overrides TILVARA_SERVER_URL)."),
                                    QStringLiteral("url"));
    const QCommandLineOption demoData(QStringLiteral("demo-data"),
                                      QStringLiteral("Folder of the demo server's data."),
                                      QStringLiteral("dir"));
    const QCommandLineOption approveDelay(
        QStringLiteral("demo-approve-delay"),
        QStringLiteral("Demo: card purchase requests approve themselves after MS (0: never; default 20000)."),
        QStringLiteral("ms"));
    QCommandLineOption firstFrame(QStringLiteral("bench-first-frame"),
                                  QStringLiteral("Quit after the first frame (start-up benchmark)."));
    firstFrame.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions({demo, server, demoData, approveDelay, firstFrame});
    ProcessSetup::addOptions(parser);
    parser.process(app);
    ProcessSetup::startLogging(parser);
    // The benchmark flag is tested first, so such a run never calls claimInstance() and opens its
    // own window even while another copy is running.
    if (!parser.isSet(firstFrame) && !ProcessSetup::claimInstance(app, parser)) return 0;

    // Declared out here so that a demo server outlives the window, the event loop and
    // finishPendingWork(); it is destroyed before app, which was constructed earlier.
    std::unique_ptr<DemoServer> demoServer;
    // The --server branch hangs on this test, so an address given together with --demo is ignored.
    if (parser.isSet(demo)) {
        const QString dir = parser.isSet(demoData)
                                ? parser.value(demoData)
                                : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                                      QStringLiteral("/demo-server");
        bool delayOk = true;
        // -1 tells DemoServer that no delay was given, so a negative value from the user is
        // refused: "abc" clears delayOk and "-5" parses but is below 0, and both exit with 2,
        // while "0" passes.
        const int delayMs = parser.isSet(approveDelay) ? parser.value(approveDelay).toInt(&delayOk) : -1;
        if (!delayOk || (parser.isSet(approveDelay) && delayMs < 0)) {
            qCritical().noquote() << "--demo-approve-delay needs a number of milliseconds, got"
                                  << parser.value(approveDelay);
            return 2;
        }
        demoServer = DemoServer::start(dir, delayMs);
        if (!demoServer) return 1;
    } else if (parser.isSet(server) && !ServerConfig::setBaseUrl(parser.value(server))) {
        qCritical().noquote() << "--server needs an absolute http(s) address, got" << parser.value(server);
        return 2;
    }

    // What can wait for the window's first frame does, from the first service on.
    FirstFrameGate::close();
    Startup::initServices();

    // Kept outside the block so that the exit code survives it; the block ends the window's life
    // before finishPendingWork() runs.
    int status = 0;
    {
        MyApp root;
        root.resize(1280, 800);
        ProcessSetup::setWindow(&root);
        root.start();
        // Must follow start(), because the watch takes the navigator's top page at this moment as
        // the splash.
        if (parser.isSet(firstFrame)) watchSplashFrames(&root);
        // The styling (about 20 ms) comes two turns of the event loop after the first page, once
        // its clock runs; the window is shown and focused right after it, and the work that can
        // wait for the first frame (the keychain) does.
        FirstFrameGate::openOnFirstPaint(&root);
        // The inner timer is queued only when the outer one fires, which is what puts the styling
        // in a later turn. With root as the context object, neither callback runs once the window
        // is destroyed, so the captured reference cannot dangle.
        QTimer::singleShot(0, &root, [&root] {
            QTimer::singleShot(0, &root, [&root] {
                AppTheme::finishStyling();
                root.show();
                root.raise();
                root.activateWindow();
            });
        });
        status = app.exec();
    }
    Startup::finishPendingWork();
    return status;
}
