/*
 * Builds request addresses and runs each backend exchange from preparation to error reporting.
 * fetch() lets the interceptor complete the request, checks that the owning scope is still open,
 * works out the limits and hands over to HttpTransfer::send(). The result then goes to
 * ConnectionState and, if it failed, to the interceptor and SessionExpiry, in that order.
 */
#include "core/api/http_client.h"

#include "core/api/connection_state.h"
#include "core/api/session_expiry.h"

#include "core/api/request_scope.h"

#include "core/api/network_access.h"
#include "core/api/network_settings.h"
#include "core/api/server_config.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>

namespace {

// The colon is part of the test, so a relative path such as "https-info" still goes under the base
// URL.
bool isAbsoluteHttp(const QString &path) {
    return path.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
           path.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}

// Arrays repeat their key and nulls are skipped: {"tag": ["a", "b"], "q": null} gives tag=a&tag=b.
// An empty array adds nothing.
void appendQueryItem(QByteArray &query, const std::string &key, const Json &value) {
    if (value.is_null()) return;
    if (value.is_array()) {
        for (const Json &item : value)
            appendQueryItem(query, key, item);
        return;
    }
    if (!query.isEmpty()) query += '&';
    query += QUrl::toPercentEncoding(QString::fromStdString(key)) + '=' +
             QUrl::toPercentEncoding(json::textOf(value));
}

} // namespace

HttpClient::HttpClient(HttpClientOptions options, std::shared_ptr<ApiInterceptor> interceptor)
    : m_options(std::move(options))
    , m_interceptor(std::move(interceptor))
    , m_manager(&NetworkAccess::manager()) {}

HttpClient::~HttpClient() = default;

QUrl HttpClient::resolve(const QString &path, const Json &queryParameters) const {
    QString address;
    if (isAbsoluteHttp(path)) {
        address = path;
    } else {
        address = m_options.baseUrl.isEmpty() ? ServerConfig::baseUrlText() : m_options.baseUrl;
        if (!address.endsWith(u'/')) address += u'/';
        address += path.startsWith(u'/') ? path.mid(1) : path;
    }

    QByteArray extra;
    if (queryParameters.is_object())
        for (auto it = queryParameters.begin(); it != queryParameters.end(); ++it)
            appendQueryItem(extra, it.key(), it.value());
    if (!extra.isEmpty()) {
        // Split off a fragment so the parameters land in the query.
        const qsizetype hash = address.indexOf(u'#');
        const QString fragment = hash >= 0 ? address.mid(hash) : QString();
        if (hash >= 0) address.truncate(hash);
        // With q=a, "list?page=2#top" becomes "list?page=2&q=a#top". The encoded parameters are
        // plain ASCII, so Latin-1 loses nothing.
        address += (address.contains(u'?') ? u'&' : u'?') + QString::fromLatin1(extra) + fragment;
    }
    return QUrl(address, QUrl::TolerantMode);
}

// Members are read again after the interceptor's wait, so the client must outlive the call;
// DioConsumer::send() holds a shared pointer for that.
QCoro::Task<HttpResult> HttpClient::fetch(QByteArray verb, QUrl url, QByteArray jsonBody,
                                          QHttpMultiPart *multiPart) {
    // The owner of this request, taken now: the wait for the interceptor below may outlast it.
    const QPointer<RequestScope> scope = RequestScope::current();
    // A null scope later could mean no owner or a destroyed one; this flag tells them apart.
    const bool owned = scope != nullptr;

    QNetworkRequest request = HttpTransfer::sameOriginRequest(url);
    for (const auto &[name, value] : m_options.headers)
        request.setRawHeader(name, value);
    // Must follow the loop, whose default headers include a JSON content type.
    if (multiPart) request.setRawHeader("Content-Type", {}); // the form's own type, with its boundary

    std::shared_ptr<ApiInterceptor> interceptor = m_interceptor;
    // Until the transfer starts, the form belongs to this function, so both early exits below
    // delete it.
    QHttpMultiPart *pending = multiPart;
    try {
        request = co_await interceptor->onRequest(request, multiPart != nullptr);
    } catch (...) {
        delete pending;
        throw;
    }

    if (owned && (!scope || scope->isClosed())) {
        // The owner closed while the request was being prepared: it is never sent.
        delete pending;
        // This result returns directly: ConnectionState, onError() and SessionExpiry hear nothing
        // of it.
        HttpResult cancelled;
        cancelled.error = TransferError::Cancelled;
        cancelled.failure = QStringLiteral("Request cancelled");
        co_return cancelled;
    }

    TransferLimits limits = NetworkSettings::current().apiLimits(multiPart != nullptr);
    // Only options that are set replace the shared limits. A set value of 0 counts too, and
    // switches that limit off in HttpTransfer.
    limits.connectTimeout = m_options.connectTimeout.value_or(limits.connectTimeout);
    limits.receiveTimeout = m_options.receiveTimeout.value_or(limits.receiveTimeout);
    limits.deadline = m_options.deadline.value_or(limits.deadline);
    limits.maxBodyBytes = m_options.maxBodyBytes.value_or(limits.maxBodyBytes);
    // The task runs up to its first wait inside this lambda, which is where send() looks up the
    // current scope. The guard ends before the wait below, so unrelated requests started meanwhile
    // are not given to this owner.
    QCoro::Task<HttpResult> exchange = [&] {
        const RequestScope::Entered entered(scope.data()); // the reply goes to the owner as it starts
        return HttpTransfer::send(*m_manager, request, verb, jsonBody, multiPart, limits);
    }();
    HttpResult result = co_await std::move(exchange);
    // A cancelled exchange says nothing about whether the server can be reached.
    if (result.error != TransferError::Cancelled) ConnectionState::instance()->report(result);
    if (!result.succeeded()) {
        co_await interceptor->onError(result);
        // Looks at the request as the interceptor returned it, so an Authorization header added
        // there counts.
        SessionExpiry::instance()->report(url, request.hasRawHeader("Authorization"), result);
    }
    co_return result;
}
