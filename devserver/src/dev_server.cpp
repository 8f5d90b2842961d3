/*
 * Prepares a data folder and SQLite database, registers the API routes and answers HTTP requests.
 * start() works in a fixed order: options and folders, database, seed data, routes, automatic
 * approval, and the listener last, so a request can't meet half-prepared state. A request then
 * goes through Impl::handle(), which picks the test or the ordinary router and, with test control
 * on, may delay, replace or drop the answer. Route handlers and timers share one ServerContext,
 * owned by Impl.
 */
#include "dev_server.h"

#include "server/api.h"
#include "server/file_store.h"
#include "server/http_server.h"
#include "server/router.h"
#include "server/seed.h"
#include "server/server_context.h"
#include "server/test_control_api.h"

#include <QDir>
#include <QSqlQuery>
#include <QTimer>

using namespace devserver;

// Members are destroyed from last to first, so ctx outlives the routers, whose handlers hold
// references to it, and the test control built on it.
struct DevServer::Impl {
    explicit Impl(DevServer *owner)
        : q(owner) {}

    void handle(HttpRequest request, const Connection &connection);
    void scheduleAutoApprove(qint64 paymentId);

    DevServer *q;
    ServerContext ctx;
    Router router;
    Router testRouter;
    std::unique_ptr<TestControl> testControl;
    std::unique_ptr<HttpServer> http; // last: goes first, before what its handlers use
    QString error;
    quint16 port = 0;
};

void DevServer::Impl::handle(HttpRequest request, const Connection &connection) {
    // Matches the exact path or a following slash, so /__testing still goes to the ordinary
    // router. Control requests return before record() and takeFault(): they are neither recorded
    // nor able to use up a fault meant for another request.
    if (request.path == u"/__test" || request.path.startsWith(u"/__test/")) {
        if (!testControl) {
            connection.send(
                HttpResponse::error(404, QStringLiteral("المسار المطلوب غير موجود"), "ROUTE_NOT_FOUND"));
            return;
        }
        connection.send(testRouter.dispatch(request));
        return;
    }

    std::optional<Fault> fault;
    if (testControl) {
        testControl->record(request);
        fault = testControl->takeFault(request);
    }
    // With a fault this may run after handle() has returned, so it owns the request and copies
    // fault and connection. The router runs inside it, which means a delayed request sees the
    // database as it is at release, not at arrival.
    auto answer = [this, request = std::move(request), fault, connection]() {
        if (fault && fault->drop) {
            connection.drop();
            return;
        }
        const HttpResponse response =
            fault && fault->replacesAnswer() ? fault->response() : router.dispatch(request);
        if (ctx.options.logRequests)
            consoleLine(QStringLiteral("[devserver] %1 %2 -> %3")
                            .arg(QString::fromLatin1(request.method), request.path)
                            .arg(response.status));
        if (fault && fault->hostile) {
            TestControl *control = testControl.get();
            sendHostile(*fault->hostile, response, connection, request.path,
                        [control](const StreamRecord &record) { control->recordStream(record); });
            return;
        }
        connection.send(response);
    };
    if (!fault) {
        answer();
        return;
    }
    // A fault comes only from takeFault(), so testControl is set here. The delay runs out first
    // and the gate comes after it; mutable lets answer be moved on.
    auto gated = [this, gate = fault->gate, answer = std::move(answer)]() mutable {
        testControl->throughGate(gate, std::move(answer));
    };
    if (fault->delayMs > 0)
        QTimer::singleShot(fault->delayMs, q, std::move(gated));
    else
        gated();
}

void DevServer::Impl::scheduleAutoApprove(qint64 paymentId) {
    // Looks the status up again when the timer fires, because the payment may have been decided in
    // the meantime. Exceptions stop here, as Qt does not support them passing through the event
    // loop.
    QTimer::singleShot(ctx.options.autoApproveDelayMs, q, [this, paymentId] {
        try {
            auto row = ctx.db.one(QStringLiteral("SELECT status FROM payments WHERE id = ?"), {paymentId});
            if (row && row->value(0).toString() == QStringLiteral("قيد المراجعة"))
                approvePayment(ctx, paymentId, QString());
        } catch (const std::exception &e) {
            consoleLine(
                QStringLiteral("[devserver] automatic approval failed: %1").arg(QString::fromUtf8(e.what())));
        }
    });
}

DevServer::DevServer(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Impl>(this)) {}

DevServer::~DevServer() = default;

bool DevServer::start(const DevServerOptions &options) {
    if (d->http) {
        d->error = QStringLiteral("the server is already running");
        return false;
    }
    if (options.dataDir.isEmpty()) {
        d->error = QStringLiteral("no data folder given");
        return false;
    }
    ServerContext &ctx = d->ctx;
    ctx.options = options;
    // main() refuses values below 1 already; this covers other callers of start().
    ctx.options.passwordIterations = qMax(1, options.passwordIterations);
    ctx.timerOwner = this;
    ctx.dataDir = QDir(options.dataDir).absolutePath();
    ctx.uploadsDir = QDir(ctx.dataDir).filePath(QStringLiteral("uploads"));
    ctx.downloadsDir = QDir(ctx.dataDir).filePath(QStringLiteral("downloads"));
    for (const QString &dir : {ctx.dataDir, ctx.uploadsDir, ctx.downloadsDir}) {
        if (!QDir().mkpath(dir)) {
            d->error = QStringLiteral("cannot create the folder %1").arg(dir);
            return false;
        }
    }
    if (!ctx.db.open(QDir(ctx.dataDir).filePath(QStringLiteral("devserver.sqlite")), &d->error)) return false;

    try {
        Seed::ensureBasics(ctx);
        // Large passes both tests: hasDemo() is true for it, so the demo is prepared first and the
        // large content goes on top.
        if (DevServerOptions::hasDemo(options.seed)) Seed::demo(ctx);
        if (options.seed == DevServerOptions::Seed::Large) Seed::large(ctx);
    } catch (const std::exception &e) {
        d->error = QStringLiteral("cannot prepare the data: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }

    registerAccountsApi(d->router, ctx);
    registerMembersApi(d->router, ctx);
    registerCatalogueApi(d->router, ctx);
    registerLearningApi(d->router, ctx);
    registerPurchaseApi(d->router, ctx);
    registerCaptainApi(d->router, ctx);
    registerSiteApi(d->router, ctx);
    if (options.testControl) {
        d->testControl = std::make_unique<TestControl>(ctx);
        d->testControl->registerRoutes(d->testRouter);
    }

    if (DevServerOptions::hasDemo(options.seed) && options.autoApproveDelayMs > 0) {
        ctx.scheduleAutoApprove = [this](qint64 id) { d->scheduleAutoApprove(id); };
        // An old request waits the full delay counted from this start. If the lookup fails, the
        // server still starts, without those approvals.
        try {
            // Requests left under review by an earlier run get their approval too.
            QSqlQuery query = ctx.db.exec(QStringLiteral("SELECT id FROM payments WHERE status = ?"),
                                          {QStringLiteral("قيد المراجعة")});
            while (query.next())
                d->scheduleAutoApprove(query.value(0).toLongLong());
        } catch (const std::exception &) {
        }
    }

    d->http = std::make_unique<HttpServer>(
        [this](HttpRequest request, Connection connection) { d->handle(std::move(request), connection); });
    // The result is the real port, also when options.port is 0; a result of 0 means failure.
    d->port = d->http->listen(options.address, options.port);
    if (d->port == 0) {
        d->error = QStringLiteral("cannot listen on %1:%2").arg(options.address.toString()).arg(options.port);
        // http doubles as the running mark tested at the top of start(), so a failed listener must
        // not stay in it.
        d->http.reset();
        return false;
    }
    ctx.port = d->port;
    d->error.clear();
    return true;
}

QString DevServer::errorString() const {
    return d->error;
}

quint16 DevServer::port() const {
    return d->port;
}

QUrl DevServer::baseUrl() const {
    const QHostAddress &address = d->ctx.options.address;
    QString host = QStringLiteral("127.0.0.1");
    if (address == QHostAddress::LocalHostIPv6)
        host = QStringLiteral("[::1]");
    else if (address.protocol() == QAbstractSocket::IPv4Protocol && address != QHostAddress::AnyIPv4)
        host = address.toString();
    return QUrl(QStringLiteral("http://%1:%2/").arg(host).arg(d->port));
}

QList<DevServer::DemoAccount> DevServer::demoAccounts() const {
    return Seed::demoAccounts(d->ctx.options);
}

QStringList DevServer::unusedCardCodes(int limit) const {
    QStringList codes;
    QSqlQuery query = d->ctx.db.exec(QStringLiteral("SELECT code FROM coupons WHERE used_by IS NULL AND "
                                                    "course_id IS NULL ORDER BY created_at, code LIMIT ?"),
                                     {limit});
    while (query.next())
        codes << query.value(0).toString();
    return codes;
}
