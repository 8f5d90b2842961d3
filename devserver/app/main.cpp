/*
 * Turns the command line into a DevServerOptions, starts a DevServer with it and hands control to
 * the Qt event loop. Option values are read and checked in turn, and the first bad one ends the
 * program with a message on stderr and exit status 2, before a server object exists. After a
 * successful start, stdout gets the listening address, then the demo accounts and unused card
 * codes when the seed has a demo, and then a note if test control is on.
 */
#include "dev_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

// Flushes after each line because stdout is block buffered when it goes to a pipe; a script
// waiting for the listening line would otherwise see nothing while the event loop runs.
void printLine(const QString &line) {
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

int fail(const QString &message) {
    std::fputs(qPrintable(QStringLiteral("tilvara-devserver: %1\n").arg(message)), stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tilvara-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The stand-in Tilvara backend for development and tests."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("8080"));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Folder for the database and uploads."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption seedOption(
        QStringLiteral("seed"),
        QStringLiteral("Content of a new database: demo, empty, or large (the demo "
                       "with 5,000 more universities, a department of 5,000 courses, a library folder of "
                       "5,000 entries and --large-notifications notifications)."),
        QStringLiteral("demo|empty|large"), QStringLiteral("empty"));
    // Defaults are text that goes through the same number checks as typed values; this one repeats
    // the 2000 of DevServerOptions, so change both together.
    const QCommandLineOption largeNotificationsOption(
        QStringLiteral("large-notifications"),
        QStringLiteral("Large seed: notifications of the demo student (default 2000)."), QStringLiteral("N"),
        QStringLiteral("2000"));
    const QCommandLineOption testControlOption(QStringLiteral("test-control"),
                                               QStringLiteral("Mount the /__test/ control surface."));
    const QCommandLineOption approveDelayOption(
        QStringLiteral("approve-delay"),
        QStringLiteral("Demo seed: approve payment requests after MS (0: never)."), QStringLiteral("MS"),
        QStringLiteral("20000"));
    const QCommandLineOption listenOption(QStringLiteral("listen"),
                                          QStringLiteral("Address to listen on (default: 127.0.0.1)."),
                                          QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption minVersionOption(QStringLiteral("min-version"),
                                              QStringLiteral("Lowest desktop version allowed to run."),
                                              QStringLiteral("V"));
    const QCommandLineOption latestVersionOption(QStringLiteral("latest-version"),
                                                 QStringLiteral("Newest desktop version offered."),
                                                 QStringLiteral("V"));
    const QCommandLineOption updateUrlOption(QStringLiteral("update-url"),
                                             QStringLiteral("Installer address of the version feed."),
                                             QStringLiteral("URL"));
    const QCommandLineOption iterationsOption(QStringLiteral("password-iterations"),
                                              QStringLiteral("PBKDF2 rounds for new password hashes."),
                                              QStringLiteral("N"), QStringLiteral("100000"));
    const QCommandLineOption verboseOption(
        QStringLiteral("verbose"), QStringLiteral("Print one line per request (method, path, status)."));
    const QCommandLineOption studentPasswordOption(
        QStringLiteral("demo-student-password"),
        QStringLiteral("Password of the demo student (demo seed of a new database)."),
        QStringLiteral("TEXT"));
    const QCommandLineOption captainPasswordOption(
        QStringLiteral("demo-captain-password"),
        QStringLiteral("Password of the demo instructor (demo seed of a new database)."),
        QStringLiteral("TEXT"));
    parser.addOptions({portOption, dataOption, seedOption, largeNotificationsOption, testControlOption,
                       approveDelayOption, listenOption, minVersionOption, latestVersionOption,
                       updateUrlOption, iterationsOption, verboseOption, studentPasswordOption,
                       captainPasswordOption});
    // Exits the process by itself on --help or an unknown option, so the code below sees a command
    // line that parsed.
    parser.process(app);

    DevServerOptions options;
    bool ok = false;
    // The range check must come before the cast to quint16: 65536 would wrap to 0, which means any
    // free port. toUInt() clears ok for a negative number or for text.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) return fail(QStringLiteral("--port needs a number from 0 to 65535"));
    options.port = quint16(port);
    if (!parser.isSet(dataOption)) return fail(QStringLiteral("--data DIR is required"));
    options.dataDir = parser.value(dataOption);
    const QString seed = parser.value(seedOption);
    // The match is case-sensitive, and "empty" needs no assignment because options.seed starts as
    // Seed::Empty.
    if (seed == u"demo")
        options.seed = DevServerOptions::Seed::Demo;
    else if (seed == u"large")
        options.seed = DevServerOptions::Seed::Large;
    else if (seed != u"empty")
        return fail(QStringLiteral("--seed must be demo, empty or large"));
    // Each toInt() overwrites ok, so its test has to stay directly behind the conversion.
    options.largeNotifications = parser.value(largeNotificationsOption).toInt(&ok);
    if (!ok || options.largeNotifications < 0)
        return fail(QStringLiteral("--large-notifications needs a number from 0"));
    options.testControl = parser.isSet(testControlOption);
    // Negative numbers pass as well: start() schedules approvals only for a delay above 0, so -1
    // turns them off just as 0 does.
    options.autoApproveDelayMs = parser.value(approveDelayOption).toInt(&ok);
    if (!ok) return fail(QStringLiteral("--approve-delay needs a number of milliseconds"));
    // Takes an address literal; a host name such as localhost is not resolved and fails here.
    if (!options.address.setAddress(parser.value(listenOption)))
        return fail(QStringLiteral("--listen needs an IP address"));
    options.minVersion = parser.value(minVersionOption);
    options.latestVersion = parser.value(latestVersionOption);
    options.updateUrl = parser.value(updateUrlOption);
    options.passwordIterations = parser.value(iterationsOption).toInt(&ok);
    if (!ok || options.passwordIterations < 1)
        return fail(QStringLiteral("--password-iterations needs a positive number"));
    options.logRequests = parser.isSet(verboseOption);
    // isSet() guards the assignment because the option has no default: without the test, an absent
    // option would replace the built-in demo password with an empty string.
    if (parser.isSet(studentPasswordOption))
        options.demoStudentPassword = parser.value(studentPasswordOption);
    if (parser.isSet(captainPasswordOption))
        options.demoCaptainPassword = parser.value(captainPasswordOption);

    // Declared after app, so it is destroyed first, while the application object its timers and
    // sockets rely on still exists.
    DevServer server;
    if (!server.start(options)) return fail(server.errorString());

    // Prints server.port(), not options.port, since --port 0 leaves the choice to the system. The
    // folder is filled in last, so a %1 inside its name is not taken for a placeholder.
    printLine(QStringLiteral("[devserver] listening on http://%1:%2/ (data: %3)")
                  .arg(options.address.toString())
                  .arg(server.port())
                  .arg(options.dataDir));
    if (DevServerOptions::hasDemo(options.seed)) {
        // The three-argument arg() fills all places in one pass, so a password containing %1 is
        // printed as it is.
        for (const DevServer::DemoAccount &account : server.demoAccounts())
            printLine(QStringLiteral("[devserver] demo %1: %2 / %3")
                          .arg(account.role, account.phone, account.password));
        const QStringList codes = server.unusedCardCodes();
        if (!codes.isEmpty())
            printLine(QStringLiteral("[devserver] unused card codes: ") + codes.join(QStringLiteral(", ")));
    }
    if (options.testControl) printLine(QStringLiteral("[devserver] test control is on under /__test/"));
    return app.exec();
}
