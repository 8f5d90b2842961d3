#pragma once

#include "dev_server.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

// The stand-in server for one test: in-process, on a free loopback port, with a fresh temporary
// data folder and the /__test/ control surface on. Starting it points ServerConfig at it.
//
// The helpers block until the server has answered (a local event loop; tests only) and throw
// std::runtime_error when the server refuses, which QtTest reports as a failure.
class TestServer {
public:
    using Json = nlohmann::ordered_json;

    struct Options {
        // Demo content: universities, courses, the two demo accounts, payment methods, ...
        DevServerOptions::Seed seed = DevServerOptions::Seed::Demo;
        int autoApproveDelayMs = 0;      // 0: payment requests wait for approvePayment()
        bool pointClientAtServer = true; // ServerConfig::setBaseUrl(baseUrl())
    };

    // An injected failure for requests on `path` (e.g. "/auth/login"). Leave a field unset to
    // leave that part alone: a fault with only delayMs delays the real answer.
    struct Fault {
        QString path;
        QString method;                 // empty: any method
        std::optional<int> status;      // default 500 when a body is given
        std::optional<Json> body;       // sent as JSON
        std::optional<QString> rawBody; // sent as text/html
        int delayMs = 0;
        // Close the connection without answering. QNetworkAccessManager silently sends a request
        // again once when its connection closes before any answer, so to make one client request
        // fail use times = 2 (or leave times at 0).
        bool drop = false;
        int times = 0; // 0: until clearFaults()
        // A hostile answer made from the real one (see devserver/README.md): "truncated",
        // "closeMidBody", "wrongTypes", "html", "empty", "deep", "huge", "drip", "stall", "redirect".
        QString kind;
        qint64 bytes = 0;     // huge: the body's size (0: the server's default, 200 MiB)
        bool chunked = false; // huge, drip: no length, chunked transfer encoding
        int intervalMs = 0;   // drip: between two bytes (0: the server's default, 1 s)
        QString location;     // redirect: where to
        QString hold;         // the answer waits until openGate(hold)
    };

    // How a streamed hostile answer (huge, drip, stall) went.
    struct Stream {
        QString path;
        QString kind;
        qint64 total = 0;
        qint64 sent = 0; // body bytes the server wrote before it ended
        bool completed = false;
        bool clientClosed = false;
    };

    struct Reply {
        int status = 0;
        Json body; // null when the body is not JSON
        QByteArray rawBody;
    };

    // The demo accounts of the demo seed (see devserver/README.md).
    static constexpr const char *studentPhone = "0790000001";
    static constexpr const char *studentPassword = "Student@123";
    static constexpr const char *captainPhone = "0790000002";
    static constexpr const char *captainPassword = "Captain@123";

    TestServer();
    explicit TestServer(const Options &options);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    bool isRunning() const { return m_running; }
    QString errorString() const { return m_error; }
    DevServer &server() { return *m_server; }
    QUrl baseUrl() const;    // "http://127.0.0.1:PORT/"
    QString origin() const;  // "http://127.0.0.1:PORT"
    QString dataDir() const; // the database and uploads

    // --- the control surface ---
    QString lastCode(const QString &phone); // throws when no code was sent to that phone
    void addFault(const Fault &fault);
    void addFault(const QString &path, int status, const Json &body = Json(), const QString &method = {},
                  int times = 0);
    // Faults go, and answers still held are let through.
    void clearFaults();
    // Lets the answers held at a gate through, and the later ones at once.
    void openGate(const QString &name);
    // How many answers wait at each gate.
    int heldAt(const QString &name);
    // Holds the answers to `path` (of `method`, or any) at the gate `gate` (the path when empty)
    // until release(): a test closes a page, changes something, then lets the answer arrive.
    void holdAnswers(const QString &path, const QString &method = {}, const QString &gate = {});
    // Lets the held answers through (openGate under the name holdAnswers() chose).
    void release(const QString &pathOrGate) { openGate(pathOrGate); }
    // Waits until `count` answers wait at the gate: the requests have reached the server.
    bool waitUntilHeld(const QString &pathOrGate, int count = 1, int timeoutMs = 10000);
    // The streamed answers that ended since the faults were last cleared, oldest first.
    QList<Stream> streams();
    // The requests received on a path, oldest first: [{"method","path","query","headers","body"}].
    Json requests(const QString &path);
    Json allRequests();                    // on every path
    Json lastRequest(const QString &path); // the newest one; null when none
    // The JSON body of the newest request to path, parsed; null when there is none.
    static Json bodyOf(const Json &request);
    Json lastBody(const QString &path) { return bodyOf(lastRequest(path)); }
    void clearRequests();
    QString approvePayment(qint64 paymentId, const QString &couponCode = {}); // returns the card code
    void rejectPayment(qint64 paymentId);
    void approveDevice(const QString &phone, const QString &deviceType = QStringLiteral("desktop"));
    void bindDevice(const QString &phone, const QString &deviceId,
                    const QString &deviceType = QStringLiteral("desktop"), bool approved = true);
    void banMember(const QString &phone, bool banned = true);
    void setAppVersions(const QString &minVersion, const QString &latestVersion,
                        const QString &updateUrl = {}, const QString &sha256 = {});
    qint64 createMember(const QString &phone, const QString &password, const QString &name,
                        const QString &role = QStringLiteral("طالب"),
                        const QString &status = QStringLiteral("نشط"));
    QString createCoupon(const QString &code = {}, std::optional<qint64> courseId = std::nullopt);
    qint64 addNotification(const QString &phone, const QString &title, const QString &body = {});
    void advanceClock(qint64 seconds);
    // Every free text of the data (names, titles, descriptions, messages) gets `prefix` before it
    // and `suffix` after it: markup, direction controls, a very long title.
    void decorateTexts(const QString &prefix, const QString &suffix = {});

    // --- plain requests ---
    // Any request against the server (path relative to its root), waiting for the answer.
    Reply call(const QByteArray &method, const QString &path, const Json &body = Json(),
               const QByteArray &bearerToken = {});
    // Signs in through /auth/login and returns the access token.
    QByteArray signIn(const QString &phone, const QString &password,
                      const QString &deviceId = QStringLiteral("test-device"));

private:
    Reply expectOk(const QByteArray &method, const QString &path, const Json &body = Json());

    QTemporaryDir m_dir;
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    bool m_running = false;
    QString m_error;
};
