// Renders one route of the client at a window size to a PNG, offscreen:
//   tilvara-snapshot ROUTE [--args JSON] [--size WxH] [--server URL | --demo] [--wait MS] --out FILE.png
#include "app/my_app.h"
#include "app/startup.h"
#include "core/api/server_config.h"
#include "core/cache/preferences.h"
#include "core/json/json.h"
#include "core/routes/navigator.h"
#include "dev_server.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtDebug>

#include <cstdio>

namespace {
QSize parseSize(const QString &text)
{
    const QStringList parts = text.toLower().split(u'x');
    if (parts.size() != 2)
        return {};
    bool okW = false, okH = false;
    const int w = parts[0].toInt(&okW), h = parts[1].toInt(&okH);
    return okW && okH && w > 0 && h > 0 ? QSize(w, h) : QSize();
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A snapshot never touches the user's own preferences or keychain entries.
    QStandardPaths::setTestModeEnabled(true);
    Startup::prepareApplication(app);
    Preferences::clear();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders a route of the Tilvara client to a PNG."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("route"), QStringLiteral("Route name, e.g. /login"));
    const QCommandLineOption args(QStringLiteral("args"), QStringLiteral("Route arguments as a JSON object."),
                                  QStringLiteral("json"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size, default 1280x800."),
                                  QStringLiteral("WxH"), QStringLiteral("1280x800"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Server base URL."),
                                    QStringLiteral("url"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("Run on the built-in demo server."));
    const QCommandLineOption wait(QStringLiteral("wait"),
                                  QStringLiteral("Milliseconds to let the page settle, default 1500."),
                                  QStringLiteral("ms"), QStringLiteral("1500"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output PNG file."), QStringLiteral("file"));
    parser.addOptions({args, size, server, demo, wait, out});
    parser.process(app);

    const QStringList positional = parser.positionalArguments();
    const QSize windowSize = parseSize(parser.value(size));
    if (positional.size() != 1 || !parser.isSet(out) || !windowSize.isValid()) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }

    QVariantMap arguments;
    if (parser.isSet(args)) {
        const auto parsed = json::parse(parser.value(args).toUtf8());
        if (!parsed || !parsed->is_object()) {
            qCritical() << "--args must be a JSON object";
            return 2;
        }
        arguments = json::toVariant(*parsed).toMap();
    }

    QTemporaryDir demoData;
    std::unique_ptr<DevServer> demoServer;
    if (parser.isSet(demo)) {
        demoServer = Startup::startDemoServer(demoData.path());
        if (!demoServer)
            return 1;
    } else if (parser.isSet(server) && !ServerConfig::setBaseUrl(parser.value(server))) {
        qCritical() << "--server needs an absolute http(s) address";
        return 2;
    }

    Startup::initServices();
    Navigator::setAnimationsEnabled(false);
    MyApp root;
    root.resize(windowSize);
    root.show();
    root.start(positional.first(), arguments);

    int status = 0;
    QTimer::singleShot(parser.value(wait).toInt(), &app, [&] {
        const QString file = parser.value(out);
        if (!root.grab().save(file, "PNG")) {
            qCritical().noquote() << "cannot write" << file;
            status = 1;
        }
        app.quit();
    });
    app.exec();
    return status;
}
