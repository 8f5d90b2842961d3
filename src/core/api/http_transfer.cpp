#include "core/api/http_transfer.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace {

QString describe(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Connection closed by the server");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Host not found");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Connection timed out");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Request cancelled");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Bad certificate: the secure connection could not be established");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("Network unavailable");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Too many redirects");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("Redirect to another address refused");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("Unsupported address");
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("Protocol error");
    default:
        break;
    }
    if (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError)
        return QStringLiteral("Proxy error");
    return QStringLiteral("Connection error");
}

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

// Watches one reply: the connect and receive time-outs and the body size cap. When one of them
// trips it records why and aborts the reply. Lives as the reply's child.
class ReplyWatch : public QObject {
public:
    ReplyWatch(QNetworkReply *reply, const TransferLimits &limits)
        : QObject(reply)
        , m_reply(reply)
        , m_limits(limits) {
        m_connectTimer.setSingleShot(true);
        m_receiveTimer.setSingleShot(true);
        connect(&m_connectTimer, &QTimer::timeout, this,
                [this] { fail(QStringLiteral("Connection timed out")); });
        connect(&m_receiveTimer, &QTimer::timeout, this,
                [this] { fail(QStringLiteral("Receive timed out")); });

        connect(reply, &QNetworkReply::requestSent, this, &ReplyWatch::activity);
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyWatch::onMetaData);
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent > 0) activity();
        });
        connect(reply, &QNetworkReply::downloadProgress, this, &ReplyWatch::onDownload);
        connect(reply, &QNetworkReply::finished, this, [this] {
            m_connectTimer.stop();
            m_receiveTimer.stop();
        });

        if (m_limits.connectTimeout.count() > 0)
            m_connectTimer.start(m_limits.connectTimeout);
        else
            startReceiveTimer();
    }

    const QString &failure() const { return m_failure; }

private:
    void startReceiveTimer() {
        if (m_limits.receiveTimeout.count() > 0) m_receiveTimer.start(m_limits.receiveTimeout);
    }

    void activity() {
        if (!m_failure.isEmpty()) return;
        m_connectTimer.stop();
        startReceiveTimer();
    }

    void onMetaData() {
        activity();
        const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (m_limits.maxBodyBytes > 0 && length > m_limits.maxBodyBytes) failTooLarge();
    }

    void onDownload(qint64 received, qint64 total) {
        activity();
        if (m_limits.maxBodyBytes > 0 && (received > m_limits.maxBodyBytes || total > m_limits.maxBodyBytes))
            failTooLarge();
    }

    void failTooLarge() {
        const qint64 mb = m_limits.maxBodyBytes / (1024 * 1024);
        fail(mb > 0 ? QStringLiteral("Response too large (over %1 MB)").arg(mb)
                    : QStringLiteral("Response too large (over %1 bytes)").arg(m_limits.maxBodyBytes));
    }

    void fail(const QString &why) {
        if (!m_failure.isEmpty() || m_reply->isFinished()) return;
        m_failure = why;
        m_connectTimer.stop();
        m_receiveTimer.stop();
        // The reply finishes inside abort(); whoever awaits it resumes there and only
        // schedules the reply's deletion, so this object is still alive afterwards.
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    TransferLimits m_limits;
    QTimer m_connectTimer;
    QTimer m_receiveTimer;
    QString m_failure;
};

// The replies of send() that have not finished yet, for abortAll().
QList<QPointer<QNetworkReply>> &inFlight() {
    static QList<QPointer<QNetworkReply>> replies;
    return replies;
}

} // namespace

namespace HttpTransfer {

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

QString failureOf(QNetworkReply *reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    if (status.isValid() && (error == QNetworkReply::NoError || isStatusError(error))) {
        const int code = status.toInt();
        if (code >= 200 && code < 300) return {};
        return badStatusText(code,
                             reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    }
    return describe(error);
}

QCoro::Task<HttpResult> send(QNetworkAccessManager &manager, QNetworkRequest request, QByteArray verb,
                             QByteArray body, QHttpMultiPart *multiPart, TransferLimits limits) {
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

    const QPointer<ReplyWatch> watch = new ReplyWatch(reply, limits);
    if (!reply->isFinished()) {
        inFlight().append(reply);
        co_await reply;
        inFlight().removeIf([reply](const QPointer<QNetworkReply> &kept) { return !kept || kept == reply; });
    }

    HttpResult result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QString watchFailure = watch ? watch->failure() : QString();
    const QNetworkReply::NetworkError error = reply->error();

    if (!watchFailure.isEmpty()) {
        result.failure = watchFailure;
    } else if (status.isValid() && (error == QNetworkReply::NoError || isStatusError(error))) {
        result.hasResponse = true;
        result.status = status.toInt();
        result.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
        result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        result.body = reply->readAll();
        if (!result.succeeded()) result.failure = badStatusText(result.status, result.reasonPhrase);
    } else {
        result.failure = describe(error);
    }
    reply->deleteLater();
    co_return result;
}

} // namespace HttpTransfer
