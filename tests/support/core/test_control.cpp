/*
 * Runs a DevServer on a temporary folder and steers it over HTTP, so that a test can prepare data,
 * inject faults and read back what the client sent. The control helpers build a JSON body or query
 * and pass it to expectOk(), which goes through call() and throws on any status outside 200 to
 * 299, so they read the answer without checking the status. call() blocks in a local event loop
 * until the reply ends. A failed start does not throw in the constructor: it leaves m_running
 * false and a text in m_error, and the first call() throws with that text.
 */
#include "test_control.h"

#include "core/api/server_config.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <stdexcept>

namespace {

// The limit for one request. call() lets its own loop run 1000 ms longer, so at 10000 ms the
// transfer timeout normally ends the reply before the loop gives up at 11000 ms.
constexpr int kRequestTimeoutMs = 10000;
// Fast hashes: tests create and sign in many accounts.
constexpr int kTestPasswordIterations = 1000;

} // namespace

TestServer::TestServer()
    : TestServer(Options{}) {}

TestServer::TestServer(const Options &options)
    : m_server(std::make_unique<DevServer>())
    , m_network(std::make_unique<QNetworkAccessManager>()) {
    // m_dir is ready here although the initializer list leaves it out: it is declared first, so it
    // is built before the server.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return;
    }
    DevServerOptions serverOptions;
    serverOptions.dataDir = m_dir.path();
    serverOptions.seed = options.seed;
    serverOptions.testControl = true;
    serverOptions.autoApproveDelayMs = options.autoApproveDelayMs;
    serverOptions.passwordIterations = kTestPasswordIterations;
    m_running = m_server->start(serverOptions);
    if (!m_running) {
        m_error = m_server->errorString();
        return;
    }
    // The address is read only after a successful start. With the option off, the client keeps the
    // address it had.
    if (options.pointClientAtServer) ServerConfig::setBaseUrl(baseUrl().toString());
}

TestServer::~TestServer() {
    // Replies parented to the manager go with it, before the server they talk to.
    m_network.reset();
    // m_dir is destroyed after this body has run, so the server is gone before its data folder is
    // removed.
    m_server.reset();
}

QUrl TestServer::baseUrl() const {
    return m_server->baseUrl();
}

// Drops one trailing slash, so that call() can append "/auth/login" without doubling it.
QString TestServer::origin() const {
    QString text = baseUrl().toString();
    if (text.endsWith(u'/')) text.chop(1);
    return text;
}

QString TestServer::dataDir() const {
    return m_dir.path();
}

// Hands back any HTTP status, 404 and 500 included, for tests that expect a refusal. It throws
// only when the server is not running or the reply has not finished by the time the loop gives up.
TestServer::Reply TestServer::call(const QByteArray &method, const QString &path, const Json &body,
                                   const QByteArray &bearerToken) {
    if (!m_running) throw std::runtime_error("the test server is not running: " + m_error.toStdString());
    // "auth/login" and "/auth/login" give the same address. The path may carry a query, because
    // the joined text is parsed as one URL.
    QNetworkRequest request(QUrl(origin() + (path.startsWith(u'/') ? path : u'/' + path)));
    request.setTransferTimeout(kRequestTimeoutMs);
    QByteArray payload;
    // Only a null body means no payload and no content type. Json::object() is not null and is
    // sent as "{}".
    if (!body.is_null()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        payload = QByteArray::fromStdString(body.dump());
    }
    if (!bearerToken.isEmpty()) request.setRawHeader("Authorization", "Bearer " + bearerToken);
    QNetworkReply *reply = m_network->sendCustomRequest(request, method, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The loop is the timer's context object, so a timer still pending when this call returns is
    // dropped with the loop.
    QTimer::singleShot(kRequestTimeoutMs + 1000, &loop, &QEventLoop::quit);
    // A quit() that comes before exec() is lost, so a reply that has already finished must not
    // enter the loop: it would sit there until the timer fires.
    if (!reply->isFinished()) loop.exec();
    Reply result;
    // Without an HTTP answer, as after a dropped connection, the attribute is missing and toInt()
    // gives 0, which expectOk() rejects.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.rawBody = reply->readAll();
    // Must be read before abort(): aborting a running reply finishes it, and the timeout check
    // below would then never throw.
    const bool finished = reply->isFinished();
    reply->abort();
    reply->deleteLater();
    if (!finished)
        throw std::runtime_error(
            QByteArray("no answer from the test server for " + method + ' ' + path.toUtf8()).toStdString());
    // With exceptions turned off, invalid or empty text parses to a discarded value, which becomes
    // null on the next line. The original bytes stay in rawBody.
    result.body = Json::parse(result.rawBody.constBegin(), result.rawBody.constEnd(), nullptr, false);
    if (result.body.is_discarded()) result.body = Json();
    return result;
}

// Sends no bearer token. The message quotes at most the first 500 bytes of the answer, so a huge
// body does not flood the test log.
TestServer::Reply TestServer::expectOk(const QByteArray &method, const QString &path, const Json &body) {
    Reply reply = call(method, path, body);
    if (reply.status < 200 || reply.status > 299)
        throw std::runtime_error(QByteArray(method + ' ' + path.toUtf8() + " answered " +
                                            QByteArray::number(reply.status) + ": " + reply.rawBody.left(500))
                                     .toStdString());
    return reply;
}

QString TestServer::lastCode(const QString &phone) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("phone"), phone);
    const Reply reply =
        expectOk("GET", QStringLiteral("/__test/last-code?") + query.toString(QUrl::FullyEncoded));
    // The default covers only a missing key. value() throws when the body is not an object, for
    // example null after an answer that was not JSON.
    return QString::fromStdString(reply.body.value("code", std::string()));
}

// Sends only the fields that are set, so a Fault with a path and delayMs = 200 posts just those
// two keys. For the plain numbers zero or less counts as unset, while the optional status is sent
// whatever its value.
void TestServer::addFault(const Fault &fault) {
    Json body = Json::object();
    body["path"] = fault.path.toStdString();
    if (!fault.method.isEmpty()) body["method"] = fault.method.toStdString();
    if (fault.status) body["status"] = *fault.status;
    if (fault.body) body["body"] = *fault.body;
    if (fault.rawBody) body["rawBody"] = fault.rawBody->toStdString();
    if (fault.delayMs > 0) body["delayMs"] = fault.delayMs;
    if (fault.drop) body["drop"] = true;
    if (!fault.kind.isEmpty()) body["kind"] = fault.kind.toStdString();
    if (fault.bytes > 0) body["bytes"] = fault.bytes;
    if (fault.chunked) body["chunked"] = true;
    if (fault.intervalMs > 0) body["intervalMs"] = fault.intervalMs;
    if (!fault.location.isEmpty()) body["location"] = fault.location.toStdString();
    if (!fault.hold.isEmpty()) body["hold"] = fault.hold.toStdString();
    if (fault.times > 0) body["times"] = fault.times;
    expectOk("POST", QStringLiteral("/__test/faults"), body);
}

void TestServer::openGate(const QString &name) {
    expectOk("POST", QStringLiteral("/__test/gates/open"), Json{{"name", name.toStdString()}});
}

// A gate the answer does not list reads as 0, so polling may begin before any answer is held
// there.
int TestServer::heldAt(const QString &name) {
    const Json held = expectOk("GET", QStringLiteral("/__test/gates")).body.value("held", Json::object());
    return held.value(name.toStdString(), 0);
}

void TestServer::holdAnswers(const QString &path, const QString &method, const QString &gate) {
    Fault fault;
    fault.path = path;
    fault.method = method;
    // With no gate given the path is the name, so holdAnswers("/auth/login") is undone by
    // release("/auth/login").
    fault.hold = gate.isEmpty() ? path : gate;
    addFault(fault);
}

// Each check is a blocking request of its own, so the wait can overrun timeoutMs, and a refused
// check throws instead of returning false.
bool TestServer::waitUntilHeld(const QString &pathOrGate, int count, int timeoutMs) {
    return QTest::qWaitFor([&] { return heldAt(pathOrGate) >= count; }, timeoutMs);
}

QList<TestServer::Stream> TestServer::streams() {
    QList<Stream> list;
    const Json body = expectOk("GET", QStringLiteral("/__test/streams")).body;
    for (const Json &entry : body) {
        Stream stream;
        stream.path = QString::fromStdString(entry.value("path", std::string()));
        stream.kind = QString::fromStdString(entry.value("kind", std::string()));
        // The default's type decides what value() returns: qint64(0) keeps sizes above 2147483647
        // whole, where a plain 0 would read an int.
        stream.total = entry.value("total", qint64(0));
        stream.sent = entry.value("sent", qint64(0));
        stream.completed = entry.value("completed", false);
        stream.clientClosed = entry.value("clientClosed", false);
        list.append(stream);
    }
    return list;
}

void TestServer::addFault(const QString &path, int status, const Json &body, const QString &method,
                          int times) {
    Fault fault;
    fault.path = path;
    fault.method = method;
    fault.status = status;
    // Null stands for no body here. To send a literal JSON null, set Fault::body and use the other
    // overload.
    if (!body.is_null()) fault.body = body;
    fault.times = times;
    addFault(fault);
}

void TestServer::clearFaults() {
    expectOk("DELETE", QStringLiteral("/__test/faults"));
}

TestServer::Json TestServer::requests(const QString &path) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("path"), path);
    return expectOk("GET", QStringLiteral("/__test/requests?") + query.toString(QUrl::FullyEncoded)).body;
}

TestServer::Json TestServer::allRequests() {
    return expectOk("GET", QStringLiteral("/__test/requests")).body;
}

// The list is oldest first, so the newest request is at the back.
TestServer::Json TestServer::lastRequest(const QString &path) {
    const Json list = requests(path);
    return list.is_array() && !list.empty() ? list.back() : Json();
}

// A body recorded as text is parsed, and one that is already JSON is returned as it is. Text that
// is not JSON gives a discarded value, not null, so test is_discarded() for that case. A null
// request, as lastRequest() returns when there was none, gives null.
TestServer::Json TestServer::bodyOf(const Json &request) {
    if (!request.is_object() || !request.contains("body")) return Json();
    const Json &body = request.at("body");
    return body.is_string() ? Json::parse(body.get<std::string>(), nullptr, false) : body;
}

void TestServer::clearRequests() {
    expectOk("DELETE", QStringLiteral("/__test/requests"));
}

// An empty couponCode leaves the key out instead of sending empty text. The code returned is the
// one in the answer, empty when it has none.
QString TestServer::approvePayment(qint64 paymentId, const QString &couponCode) {
    Json body = Json::object();
    if (!couponCode.isEmpty()) body["coupon_code"] = couponCode.toStdString();
    const Reply reply = expectOk("POST", QStringLiteral("/__test/payments/%1/approve").arg(paymentId), body);
    return QString::fromStdString(reply.body.value("coupon_code", std::string()));
}

void TestServer::rejectPayment(qint64 paymentId) {
    expectOk("POST", QStringLiteral("/__test/payments/%1/reject").arg(paymentId), Json::object());
}

void TestServer::approveDevice(const QString &phone, const QString &deviceType) {
    expectOk("POST", QStringLiteral("/__test/devices/approve"),
             Json{{"phone", phone.toStdString()}, {"device_type", deviceType.toStdString()}});
}

void TestServer::bindDevice(const QString &phone, const QString &deviceId, const QString &deviceType,
                            bool approved) {
    expectOk("POST", QStringLiteral("/__test/devices"),
             Json{{"phone", phone.toStdString()},
                  {"device_id", deviceId.toStdString()},
                  {"device_type", deviceType.toStdString()},
                  {"approved", approved}});
}

void TestServer::banMember(const QString &phone, bool banned) {
    expectOk("POST", QStringLiteral("/__test/members/ban"),
             Json{{"phone", phone.toStdString()}, {"banned", banned}});
}

// Both versions are always sent, even when empty, but an empty updateUrl or sha256 is left out.
void TestServer::setAppVersions(const QString &minVersion, const QString &latestVersion,
                                const QString &updateUrl, const QString &sha256) {
    Json body = Json::object();
    body["min_version"] = minVersion.toStdString();
    body["latest_version"] = latestVersion.toStdString();
    if (!updateUrl.isEmpty()) body["update_url"] = updateUrl.toStdString();
    if (!sha256.isEmpty()) body["sha256"] = sha256.toStdString();
    expectOk("POST", QStringLiteral("/__test/app-versions"), body);
}

qint64 TestServer::createMember(const QString &phone, const QString &password, const QString &name,
                                const QString &role, const QString &status) {
    const Reply reply = expectOk("POST", QStringLiteral("/__test/members"),
                                 Json{{"phone", phone.toStdString()},
                                      {"password", password.toStdString()},
                                      {"name", name.toStdString()},
                                      {"role", role.toStdString()},
                                      {"status", status.toStdString()}});
    return reply.body.value("id", qint64(0));
}

// courseId is optional rather than zero for none, so a course id of 0 would still be sent. The
// code is read from the answer because the caller may not have given one.
QString TestServer::createCoupon(const QString &code, std::optional<qint64> courseId) {
    Json body = Json::object();
    if (!code.isEmpty()) body["code"] = code.toStdString();
    if (courseId) body["course_id"] = *courseId;
    return QString::fromStdString(
        expectOk("POST", QStringLiteral("/__test/coupons"), body).body.value("code", std::string()));
}

qint64 TestServer::addNotification(const QString &phone, const QString &title, const QString &body) {
    const Reply reply = expectOk(
        "POST", QStringLiteral("/__test/notifications"),
        Json{{"phone", phone.toStdString()}, {"title", title.toStdString()}, {"body", body.toStdString()}});
    return reply.body.value("id", qint64(0));
}

void TestServer::decorateTexts(const QString &prefix, const QString &suffix) {
    expectOk("POST", QStringLiteral("/__test/texts"),
             Json{{"prefix", prefix.toStdString()}, {"suffix", suffix.toStdString()}});
}

void TestServer::advanceClock(qint64 seconds) {
    expectOk("POST", QStringLiteral("/__test/clock"), Json{{"advanceSeconds", seconds}});
}

// Signs in as a "desktop" device, the default type of approveDevice() and bindDevice(). A refused
// sign-in throws. An answer without a token gives empty bytes, and call() then sends no
// Authorization header.
QByteArray TestServer::signIn(const QString &phone, const QString &password, const QString &deviceId) {
    const Reply reply = expectOk("POST", QStringLiteral("/auth/login"),
                                 Json{{"identity", phone.toStdString()},
                                      {"password", password.toStdString()},
                                      {"deviceId", deviceId.toStdString()},
                                      {"deviceType", "desktop"},
                                      {"deviceName", "test machine"}});
    return QByteArray::fromStdString(reply.body.value("accessToken", std::string()));
}
