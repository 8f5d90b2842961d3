// Renders one route of the client at a window size to a PNG, offscreen:
//   tilvara-snapshot ROUTE [--args JSON] [--size WxH] [--server URL | --demo] [--wait MS]
//                    [--sign-in PHONE:PASSWORD] [--click OBJECT] [--scroll PX] --out FILE.png
// With --demo, an instructor route ("/captain-...") signs in the demo instructor unless --sign-in says
// otherwise.
#include "app/demo/demo_server.h"
#include "app/my_app.h"
#include "app/startup.h"
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/cache/preferences.h"
#include "core/di/service_locator.h"
#include "core/json/json.h"
#include "core/routes/navigator.h"
#include "core/routes/page.h"
#include "features/auth/repositories/auth_repository.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtDebug>

#include <cstdio>

namespace {
// Turns "1280x800" into QSize(1280, 800); a capital X works too. Anything else, such as "1280",
// "1x2x3" or "0x800", gives a default QSize, which main() recognises with isValid().
QSize parseSize(const QString &text) {
    const QStringList parts = text.toLower().split(u'x');
    if (parts.size() != 2) return {};
    bool okW = false, okH = false;
    const int w = parts[0].toInt(&okW), h = parts[1].toInt(&okH);
    return okW && okH && w > 0 && h > 0 ? QSize(w, h) : QSize();
}

// Why the sign-in failed, or empty when it succeeded. The error comes back as a value because
// QCoro::waitFor() never returns when the task it waits for throws.
QCoro::Task<QString> signInFailure(QString phone, QString password) {
    try {
        // Phone and password are parameters by value, so they live in the coroutine itself while
        // the login is under way.
        co_await sl().get<AuthRepository>().login(phone, password);
    } catch (const std::exception &e) {
        const QString what = QString::fromUtf8(e.what());
        // An empty result means success, so an exception without a text needs a substitute, or
        // main() would take the failure for a sign-in.
        co_return what.isEmpty() ? QStringLiteral("unknown error") : what;
    } catch (...) {
        co_return QStringLiteral("unknown error");
    }
    co_return QString();
}

} // namespace

// Sets up the application, reads the options, signs in if asked, shows the route and saves it once
// it has settled. Returns 0 when the picture was saved, 1 when something failed on the way and 2
// for arguments that main() itself rejects.
int main(int argc, char **argv) {
    // Has to be set before QApplication is constructed, since that is when Qt loads its platform
    // plugin. A value that is already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A snapshot never touches the user's own preferences or keychain entries.
    QStandardPaths::setTestModeEnabled(true);
    Startup::prepareApplication(app);
    // Starts each run from empty preferences. It must stay below the switch to test mode, or it
    // would clear the user's own.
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
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("Output PNG file."),
                                 QStringLiteral("file"));
    const QCommandLineOption signIn(
        QStringLiteral("sign-in"), QStringLiteral("Sign in first with PHONE:PASSWORD (e.g. a demo account)."),
        QStringLiteral("phone:password"));
    const QCommandLineOption click(
        QStringLiteral("click"),
        QStringLiteral("After settling, click the visible widget with this object name "
                       "(e.g. HeaderBell) and settle again."),
        QStringLiteral("object"));
    const QCommandLineOption scroll(QStringLiteral("scroll"),
                                    QStringLiteral("Scroll the page's scroll area down by this many pixels."),
                                    QStringLiteral("px"));
    const QCommandLineOption stopped(
        QStringLiteral("server-stopped"),
        QStringLiteral(
            "After signing in, talk to an address where nothing listens, as if the server had stopped."));
    parser.addOptions({args, size, server, demo, wait, out, signIn, click, scroll, stopped});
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

    // Declared before the server so that it is destroyed after it: the folder is still there while
    // the server shuts down.
    QTemporaryDir demoData;
    std::unique_ptr<DemoServer> demoServer;
    // --demo takes precedence: when both are given, the value of --server is not even checked.
    if (parser.isSet(demo)) {
        demoServer = DemoServer::start(demoData.path());
        if (!demoServer) return 1;
    } else if (parser.isSet(server) && !ServerConfig::setBaseUrl(parser.value(server))) {
        qCritical() << "--server needs an absolute http(s) address";
        return 2;
    }

    // Must come before the sign-in, which takes its AuthRepository from the service locator.
    Startup::initServices();
    // The instructor pages on the demo server are shown to its demo instructor unless told otherwise.
    QString credentials = parser.value(signIn);
    if (credentials.isEmpty() && demoServer && positional.first().startsWith(QLatin1String("/captain-"))) {
        // If several accounts are instructors, the last one in the list is used.
        for (const DemoServer::Account &account : demoServer->accounts())
            if (Roles::isInstructor(account.role)) credentials = account.phone + u':' + account.password;
    }
    if (!credentials.isEmpty()) {
        // Splits at the first colon, so a password may contain more of them: "123:a:b" gives the
        // phone "123" and the password "a:b". An index of -1 (no colon) or 0 (no phone) is
        // rejected.
        const qsizetype colon = credentials.indexOf(u':');
        if (colon <= 0) {
            qCritical() << "--sign-in needs PHONE:PASSWORD";
            return 2;
        }
        const QString failure =
            QCoro::waitFor(signInFailure(credentials.left(colon), credentials.mid(colon + 1)));
        if (!failure.isEmpty()) {
            qCritical().noquote() << "sign-in failed:" << failure;
            return 1;
        }
    }
    // Done only after the sign-in, which still needs the real server; from here on the page's
    // requests are refused.
    if (parser.isSet(stopped)) {
        // Listens briefly to get a free port number from the system and closes it again, so
        // nothing answers there.
        QTcpServer free;
        free.listen(QHostAddress::LocalHost, 0);
        const quint16 port = free.serverPort();
        free.close();
        ServerConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    }
    MyApp root;
    root.resize(windowSize);
    root.show();
    root.start(positional.first(), arguments);

    const int settleMs = parser.value(wait).toInt();
    // The callbacks below write to this through references, which stay valid because main() does
    // not return before exec() does.
    int status = 0;
    // Scrolls if asked, saves the window and ends the event loop. It quits after a failed save
    // too, or the program would never exit.
    auto grab = [&] {
        // Scrolls the first scroll area found in the top page. The scroll bar limits the value to
        // its range, so a number that is too large shows the end of the page.
        if (parser.isSet(scroll)) {
            if (Page *top = root.navigator()->top())
                if (auto *area = top->findChild<QScrollArea *>())
                    area->verticalScrollBar()->setValue(parser.value(scroll).toInt());
            // Lets the events caused by the scrolling run before the picture is taken.
            QApplication::processEvents();
        }
        const QString file = parser.value(out);
        if (!root.grab().save(file, "PNG")) {
            qCritical().noquote() << "cannot write" << file;
            status = 1;
        }
        app.quit();
    };
    // The timer only fires inside exec(), so the page has this long to load its data and lay
    // itself out.
    QTimer::singleShot(settleMs, &app, [&] {
        if (!parser.isSet(click)) return grab();
        const QString name = parser.value(click);
        QWidget *target = nullptr;
        // Several widgets may share the name; hidden ones are passed over, and the last visible
        // one wins.
        for (QWidget *w : root.findChildren<QWidget *>(name))
            if (w->isVisible()) target = w;
        if (!target) {
            qCritical().noquote() << "no visible widget named" << name;
            status = 1;
            app.quit();
            return;
        }
        // A button is clicked through its own function, which needs no mouse position and does
        // nothing when the button is disabled.
        if (auto *button = qobject_cast<QAbstractButton *>(target))
            button->click();
        else {
            // Other widgets get a press and a release at their centre. sendEvent() delivers at
            // once, so the press has been handled before the release is sent.
            const QPointF local = QRectF(target->rect()).center();
            const QPointF global = target->mapToGlobal(local);
            QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, {});
            QApplication::sendEvent(target, &press);
            // The left button is named as the cause, but the set of held buttons is empty because
            // it is no longer down.
            QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, {}, {});
            QApplication::sendEvent(target, &release);
        }
        // The click may open a page or load data, so the full waiting time runs again: with the
        // default, the picture is taken about 3000 ms after the start.
        QTimer::singleShot(settleMs, &app, grab);
    });
    app.exec();
    return status;
}
