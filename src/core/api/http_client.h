#pragma once

#include "core/api/api_interceptor.h"
#include "core/api/http_transfer.h"
#include "core/json/json.h"

#include <QList>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QHttpMultiPart;
class QNetworkAccessManager;

// Settings of the backend's HTTP client.
struct HttpClientOptions {
    // Empty: the server base URL of ServerConfig, read at every request.
    QString baseUrl;
    // Unset: the value of NetworkSettings, read at every request.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    std::optional<std::chrono::milliseconds> deadline;
    std::optional<qint64> maxBodyBytes;
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"},
                                                 {"Accept", "application/json"}};
};

// The HTTP client of the backend: base URL, time-outs, default headers and the interceptor.
// Every request has a deadline besides its idle time-outs.
class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {},
                        std::shared_ptr<ApiInterceptor> interceptor = std::make_shared<ApiInterceptor>());
    ~HttpClient();

    HttpClientOptions &options() { return m_options; }
    ApiInterceptor &interceptor() { return *m_interceptor; }
    QNetworkAccessManager &manager() { return *m_manager; }

    // The address of a path: a path that starts with "http:" or "https:" as it is, anything else
    // under the base URL (a "/" at the start of the path does not double the one at the end of the
    // base). Query parameters are percent-encoded and appended after "?" or "&".
    QUrl resolve(const QString &path, const Json &queryParameters = Json::object()) const;

    // Runs the interceptor, sends, and hands back the result (failures included, after the
    // interceptor's error step). `multiPart` is taken over.
    QCoro::Task<HttpResult> fetch(QByteArray verb, QUrl url, QByteArray jsonBody, QHttpMultiPart *multiPart);

private:
    HttpClientOptions m_options;
    std::shared_ptr<ApiInterceptor> m_interceptor;
    QNetworkAccessManager *m_manager; // the thread's shared one
};
