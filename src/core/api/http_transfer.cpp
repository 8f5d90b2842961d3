#include "core/api/http_transfer.h"

#include "core/api/request_scope.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

struct Failure {
    TransferError kind = TransferError::None;
    QString text;
};

Failure describe(QNetworkReply::NetworkError error) {
    using K = TransferError;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return {K::Connection, QStringLiteral("Connection refused")};
    case QNetworkReply::RemoteHostClosedError:
        return {K::Connection, QStringLiteral("Connection closed by the server")};
    case QNetworkReply::HostNotFoundError:
        return {K::Connection, QStringLiteral("Host not found")};
    case QNetworkReply::TimeoutError:
        return {K::Timeout, QStringLiteral("Connection timed out")};
    case QNetworkReply::OperationCanceledError:
        return {K::Cancelled, QStringLiteral("Request cancelled")};
    case QNetworkReply::SslHandshakeFailedError:
        return {K::SecureChannel,
                QStringLiteral("Bad certificate: the secure connection could not be established")};
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return {K::Connection, QStringLiteral("Network unavailable")};
    case QNetworkReply::TooManyRedirectsError:
        return {K::RedirectRefused, QStringLiteral("Too many redirects")};
    case QNetworkReply::InsecureRedirectError:
        return {K::RedirectRefused, QStringLiteral("Redirect to another address refused")};
    case QNetworkReply::ProtocolUnknownError:
        return {K::Connection, QStringLiteral("Unsupported address")};
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return {K::Connection, QStringLiteral("Protocol error")};
    default:
        break;
    }
    if (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError)
        return {K::Connection, QStringLiteral("Proxy error")};
    return {K::Connection, QStringLiteral("Connection error")};
}

QString tooLargeText(qint64 maxBodyBytes) {
    const qint64 mb = maxBodyBytes / (1024 * 1024);
    return mb > 0 ? QStringLiteral("Response too large (over %1 MB)").arg(mb)
                  : QStringLiteral("Response too large (over %1 bytes)").arg(maxBodyBytes);
}

QString durationText(std::chrono::milliseconds duration) {
    const qint64 ms = duration.count();
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

// How much of an answer Qt may hold for a reply before its network thread pauses. The body is
// moved out as it arrives; without a limit the network thread would read on as fast as the peer
// sends, whatever the cap.
constexpr qint64 kReplyBufferBytes = 1024 * 1024;

// Where a watch leaves why it aborted its reply, for failureOf().
constexpr char kFailureProperty[] = "_tilvara_transfer_failure";

// The errors QNetworkReply reports for an HTTP answer with a status of 400 or more (400 itself is
// reported as an invalid operation, 407 as a proxy error).
bool isStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError) ||
           error == QNetworkReply::ProtocolInvalidOperationError ||
           error == QNetworkReply::ProxyAuthenticationRequiredError;
}

QByteArray standardReason(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return {};
    }
}

// Watches one reply: the connect and receive time-outs, the deadline and the body size cap. When
// one of them trips it records why and aborts the reply. With `collectBody` it takes the body
// out of the reply as it arrives, counting it against the cap. Lives as the reply's child.
class ReplyWatch : public QObject {
public:
    ReplyWatch(QNetworkReply *reply, const TransferLimits &limits, bool collectBody)
        : QObject(reply)
        , m_reply(reply)
        , m_limits(limits)
        , m_collectBody(collectBody) {
        for (QTimer *timer : {&m_connectTimer, &m_receiveTimer, &m_deadlineTimer})
            timer->setSingleShot(true);
        connect(&m_connectTimer, &QTimer::timeout, this,
                [this] { fail(TransferError::Timeout, QStringLiteral("Connection timed out")); });
        connect(&m_receiveTimer, &QTimer::timeout, this,
                [this] { fail(TransferError::Timeout, QStringLiteral("Receive timed out")); });
        connect(&m_deadlineTimer, &QTimer::timeout, this, [this] {
            fail(TransferError::Timeout,
                 QStringLiteral("No complete answer within %1").arg(durationText(m_limits.deadline)));
        });

        connect(reply, &QNetworkReply::requestSent, this, &ReplyWatch::activity);
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::onMetaData);
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent > 0) activity();
        });
        // Progress signals are rate-limited by Qt, so a fast answer can be complete before the
        // next one; readyRead comes with every chunk.
        connect(reply, &QNetworkReply::readyRead, this, &ReplyWatch::onReadyRead);
        connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::onDownload);
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_connectTimer.stop();
            m_receiveTimer.stop();
            m_deadlineTimer.stop();
        });

        if (m_limits.deadline.count() > 0) m_deadlineTimer.start(m_limits.deadline);
        if (m_limits.connectTimeout.count() > 0)
            m_connectTimer.start(m_limits.connectTimeout);
        else
            startReceiveTimer();
    }

    const Failure &failure() const { return m_failure; }

    // The body received so far, and what the reply still holds.
    QByteArray takeBody() {
        QByteArray body = std::exchange(m_body, QByteArray());
        if (m_reply->isOpen()) body += m_reply->readAll();
        return body;
    }

private:
    void startReceiveTimer() {
        if (m_limits.receiveTimeout.count() > 0) m_receiveTimer.start(m_limits.receiveTimeout);
    }

    void activity() {
        if (m_failure.kind != TransferError::None) return;
        m_connectTimer.stop();
        startReceiveTimer();
    }

    bool pastCap(qint64 bytes) const { return m_limits.maxBodyBytes > 0 && bytes > m_limits.maxBodyBytes; }

    void onMetaData() {
        activity();
        if (pastCap(m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong())) failTooLarge();
    }

    void onReadyRead() {
        activity();
        if (!m_collectBody || m_failure.kind != TransferError::None) return;
        m_body += m_reply->readAll();
        if (pastCap(m_body.size())) failTooLarge();
    }

    void onDownload(qint64 received, qint64 total) {
        activity();
        if (pastCap(received) || pastCap(total)) failTooLarge();
    }

    void failTooLarge() { fail(TransferError::TooLarge, tooLargeText(m_limits.maxBodyBytes)); }

    void fail(TransferError kind, const QString &why) {
        if (m_failure.kind != TransferError::None || m_reply->isFinished()) return;
        m_failure = {kind, why};
        m_body = QByteArray();
        m_reply->setProperty(kFailureProperty, why);
        m_connectTimer.stop();
        m_receiveTimer.stop();
        m_deadlineTimer.stop();
        // The reply finishes inside abort(); whoever awaits it resumes there and only
        // schedules the reply's deletion, so this object is still alive afterwards.
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    TransferLimits m_limits;
    bool m_collectBody;
    QByteArray m_body;
    QTimer m_connectTimer;
    QTimer m_receiveTimer;
    QTimer m_deadlineTimer;
    Failure m_failure;
};

// The replies of send() that have not finished yet, for abortAll().
QList<QPointer<QNetworkReply>> &inFlight() {
    static QList<QPointer<QNetworkReply>> replies;
    return replies;
}

HttpTransfer::Observer &observer() {
    static HttpTransfer::Observer current;
    return current;
}

void reportSent(const QUrl &url) {
    if (observer().sent) observer().sent(url);
}

// Reports the end of `reply`'s exchange once: when the returned function is called, or when the
// reply is destroyed without it (its manager went first). Reported from the event loop: the
// reply's end resumes its awaiters synchronously, and they run on to their next wait before the
// observer hears of it.
std::function<void()> endReporter(QNetworkReply *reply) {
    if (!observer().ended) return [] {};
    auto reported = std::make_shared<bool>(false);
    auto report = [reported, url = reply->url()] {
        QCoreApplication *app = QCoreApplication::instance();
        if (std::exchange(*reported, true) || !app) return;
        QMetaObject::invokeMethod(
            app,
            [url] {
                if (observer().ended) observer().ended(url);
            },
            Qt::QueuedConnection);
    };
    QObject::connect(reply, &QObject::destroyed, report);
    return report;
}

} // namespace

QByteArray HttpResult::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

namespace HttpTransfer {

void setObserver(Observer replacement) {
    observer() = std::move(replacement);
}

void abortAll() {
    for (const QPointer<QNetworkReply> &reply : std::exchange(inFlight(), {}))
        if (reply && !reply->isFinished()) reply->abort();
}

QNetworkRequest sameOriginRequest(const QUrl &url) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(0); // the watch above does the timing
    return request;
}

QString badStatusText(int status, const QByteArray &reasonPhrase) {
    // The standard wording where there is one: servers word their reason phrases loosely.
    const QByteArray standard = standardReason(status);
    const QByteArray reason = standard.isEmpty() ? reasonPhrase.trimmed().left(80) : standard;
    QString text = QStringLiteral("Bad response: %1").arg(status);
    if (!reason.isEmpty()) text += u' ' + QString::fromLatin1(reason);
    return text;
}

void watch(QNetworkReply *reply, const TransferLimits &limits) {
    TransferLimits timing = limits;
    timing.maxBodyBytes = 0;
    new ReplyWatch(reply, timing, false);
    reportSent(reply->url());
    QObject::connect(reply, &QNetworkReply::finished, reply, endReporter(reply));
}

QString failureOf(QNetworkReply *reply) {
    if (const QString watched = reply->property(kFailureProperty).toString(); !watched.isEmpty())
        return watched;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (status.isValid() && (error == QNetworkReply::NoError || isStatusError(error))) {
        const int code = status.toInt();
        if (code >= 200 && code < 300) return {};
        return badStatusText(code,
                             reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    }
    return describe(error).text;
}

QCoro::Task<HttpResult> send(QNetworkAccessManager &manager, QNetworkRequest request, QByteArray verb,
                             QByteArray body, QHttpMultiPart *multiPart, TransferLimits limits) {
    // The manager is shared with the pictures and their disk cache: an exchange of ours is never
    // answered from it nor stored in it (answers may be private to the signed-in user).
    if (!request.attribute(QNetworkRequest::CacheLoadControlAttribute).isValid())
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!request.attribute(QNetworkRequest::CacheSaveControlAttribute).isValid())
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply *reply = nullptr;
    if (multiPart)
        reply = manager.sendCustomRequest(request, verb, multiPart);
    else if (verb == "GET")
        reply = manager.get(request);
    else if (verb == "DELETE" && body.isEmpty())
        reply = manager.deleteResource(request);
    else
        reply = manager.sendCustomRequest(request, verb, body);
    if (multiPart) multiPart->setParent(reply);

    reply->setReadBufferSize(kReplyBufferBytes);
    if (RequestScope *owner = RequestScope::current()) owner->adopt(reply);
    const QPointer<ReplyWatch> watch = new ReplyWatch(reply, limits, true);
    reportSent(reply->url());
    const std::function<void()> reportEnd = endReporter(reply);
    if (!reply->isFinished()) {
        inFlight().append(reply);
        co_await reply;
        inFlight().removeIf([reply](const QPointer<QNetworkReply> &kept) { return !kept || kept == reply; });
    }

    HttpResult result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const Failure watchFailure = watch ? watch->failure() : Failure();
    const QNetworkReply::NetworkError error = reply->error();

    if (watchFailure.kind != TransferError::None) {
        result.failure = watchFailure.text;
        result.error = watchFailure.kind;
    } else if (status.isValid() && (error == QNetworkReply::NoError || isStatusError(error))) {
        result.body = watch ? watch->takeBody() : reply->readAll();
        if (limits.maxBodyBytes > 0 && result.body.size() > limits.maxBodyBytes) {
            // The last chunk can come together with the end of the answer, after the watch's count.
            result.body = QByteArray();
            result.failure = tooLargeText(limits.maxBodyBytes);
            result.error = TransferError::TooLarge;
        } else {
            result.hasResponse = true;
            result.status = status.toInt();
            result.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
            result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
            result.headers = reply->rawHeaderPairs();
            if (!result.succeeded()) {
                result.failure = badStatusText(result.status, result.reasonPhrase);
                result.error = TransferError::BadStatus;
            }
        }
    } else {
        const Failure failure = describe(error);
        result.failure = failure.text;
        result.error = failure.kind;
    }
    reply->deleteLater();
    reportEnd();
    co_return result;
}

} // namespace HttpTransfer
