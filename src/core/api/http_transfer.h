#pragma once

#include "core/errors/transfer_error.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <functional>

class QHttpMultiPart;
class QNetworkAccessManager;
class QNetworkReply;

// Limits of one exchange. A zero time-out means none.
struct TransferLimits {
    static constexpr qint64 kDefaultMaxBodyBytes = 32LL * 1024 * 1024;

    // From sending until the connection is up and the request is going out.
    std::chrono::milliseconds connectTimeout{0};
    // The longest silence allowed once connected (no bytes sent or received).
    std::chrono::milliseconds receiveTimeout{0};
    // The whole exchange, from sending to the last byte of the answer.
    std::chrono::milliseconds deadline{0};
    // Bodies past this size are refused; 0 means no cap. Counted as the bytes arrive, so a body
    // without an announced length is cut off at the cap, and checked again on the whole body.
    qint64 maxBodyBytes = kDefaultMaxBodyBytes;
};

// What came back from one HTTP exchange.
struct HttpResult {
    // An HTTP answer arrived in full (any status). False for time-outs, refused or broken
    // connections, refused redirects and bodies past the cap.
    bool hasResponse = false;
    int status = 0;
    QByteArray reasonPhrase;
    QByteArray contentType;
    // The answer's headers as they came (names as the server spelled them).
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // A plain English description of what went wrong, for the log; empty when a 2xx answer
    // arrived.
    QString failure;
    TransferError error = TransferError::None;

    bool succeeded() const { return hasResponse && status >= 200 && status < 300; }
    // The value of a header (names compared without case), or a null array.
    QByteArray header(const QByteArray &name) const;
};

namespace HttpTransfer {

// A request with the redirect policy every request of ours uses: only within the same
// origin, so headers such as the bearer token never reach another host.
QNetworkRequest sameOriginRequest(const QUrl &url);

// Sends one request and waits for its end. Never throws for network failures: they come back
// in HttpResult::failure. `multiPart` (may be null) is taken over and released with the reply.
// verb is "GET", "POST", "PATCH", "PUT" or "DELETE".
QCoro::Task<HttpResult> send(QNetworkAccessManager &manager, QNetworkRequest request, QByteArray verb,
                             QByteArray body, QHttpMultiPart *multiPart, TransferLimits limits);

// Puts the time-outs of `limits` on a reply that the caller reads itself (downloads); the size
// cap is not applied, as such a reply's buffer is drained as it fills. failureOf() then also
// reports a time-out.
void watch(QNetworkReply *reply, const TransferLimits &limits);

// Ends every exchange still in flight as cancelled, so whoever awaits one resumes and
// finishes. The program's last step once its window is gone: a reply left running would keep
// its waiting coroutines (and their manager) suspended past the end of the program.
void abortAll();

// Told when an exchange goes out (send(), or a reply handed to watch()) and once it has ended,
// however it ended, with its address: tests wait for replies rather than for time. `ended` is
// called after the exchange's result was handed over, so the awaiting code has run on to its
// next wait. Empty by default; the program sets none.
struct Observer {
    std::function<void(const QUrl &url)> sent;
    std::function<void(const QUrl &url)> ended;
};
void setObserver(Observer observer);

// What went wrong with a finished reply, in plain English; empty when it ended with a 2xx answer.
QString failureOf(QNetworkReply *reply);

// "Bad response: 500 Internal Server Error".
QString badStatusText(int status, const QByteArray &reasonPhrase);

} // namespace HttpTransfer
