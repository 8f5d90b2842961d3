#pragma once

#include "core/api/api_consumer.h"
#include "core/api/http_client.h"
#include "core/errors/server_exception.h"

#include <memory>

// The backend client over the container's HTTP client.
class DioConsumer : public ApiConsumer {
public:
    explicit DioConsumer(std::shared_ptr<HttpClient> client);

    QCoro::Task<Json> get(QString path, Json queryParameters = Json::object()) override;
    QCoro::Task<Json> post(QString path, RequestBody body = {}, bool isFromData = false) override;
    QCoro::Task<Json> patch(QString path, Json body = Json::object()) override;
    QCoro::Task<Json> delete_(QString path) override;

    HttpClient &client() { return *m_client; }

    // The exception for a failed exchange: the server's error body when it is a JSON object (its
    // message exactly as sent), otherwise an Arabic sentence for the kind of failure (the English
    // description stays in HttpResult::failure, for the log). Throws DecodeError for an
    // unreadable error body.
    static ServerException toServerException(const HttpResult &failure);
    // The decoded body of a 2xx answer: JSON as decoded, an empty body as null, any other text
    // as a JSON string. A body that claims to be JSON and is not (or nests too deep) is a
    // ServerException with TransferMessages::kBadAnswer.
    static Json decodeBody(const HttpResult &result);

private:
    QCoro::Task<Json> send(QByteArray verb, QUrl url, QByteArray jsonBody, const FormData *form);

    std::shared_ptr<HttpClient> m_client;
};
