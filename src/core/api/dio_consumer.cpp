/*
 * Carries out backend calls and turns each answer into JSON or an exception. The four verb methods
 * resolve their path to an address and choose a payload, then all end in send(), which awaits
 * HttpClient::fetch(). A failed result leaves through toServerException(), a successful one
 * through decodeBody(). The calls share nothing but the client.
 */
#include "core/api/dio_consumer.h"

#include <QHttpMultiPart>
#include <QtDebug>

namespace {

// The English detail of a failure the user reads about in Arabic. Never the query, which may
// carry what the user typed.
void logFailure(const QByteArray &verb, const QUrl &url, const QString &detail) {
    qWarning().noquote() << QStringLiteral("Request %1 %2 failed: %3")
                                .arg(QString::fromLatin1(verb),
                                     url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo |
                                                  QUrl::RemoveFragment),
                                     detail);
}

// Applies the same test as toServerException(): when it holds, the server's own error is passed on
// and send() logs nothing.
bool hasServerErrorBody(const HttpResult &failure) {
    if (!failure.hasResponse) return false;
    const auto body = json::parse(failure.body);
    return body && body->is_object();
}

} // namespace

DioConsumer::DioConsumer(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client)) {}

QCoro::Task<Json> DioConsumer::get(QString path, Json queryParameters) {
    co_return co_await send("GET", m_client->resolve(path, queryParameters), {}, nullptr);
}

QCoro::Task<Json> DioConsumer::post(QString path, RequestBody body, bool isFromData) {
    const QUrl url = m_client->resolve(path);
    // A form inside the body wins over isFromData. The pointer stays valid during the wait because
    // body is a by-value parameter, kept in this coroutine's frame.
    if (const FormData *form = body.form()) co_return co_await send("POST", url, {}, form);
    if (isFromData) {
        const FormData form = body.json() ? FormData::fromJson(*body.json()) : FormData();
        co_return co_await send("POST", url, {}, &form);
    }
    // A body with neither form nor JSON is sent as zero bytes, not as the JSON text null.
    const QByteArray payload = body.json() ? json::dump(*body.json()) : QByteArray();
    co_return co_await send("POST", url, payload, nullptr);
}

QCoro::Task<Json> DioConsumer::patch(QString path, Json body) {
    co_return co_await send("PATCH", m_client->resolve(path), json::dump(body), nullptr);
}

QCoro::Task<Json> DioConsumer::delete_(QString path) {
    co_return co_await send("DELETE", m_client->resolve(path), {}, nullptr);
}

QCoro::Task<Json> DioConsumer::send(QByteArray verb, QUrl url, QByteArray jsonBody, const FormData *form) {
    // Built before the first suspension: `form` belongs to the caller's frame.
    QHttpMultiPart *multiPart = form ? form->toMultiPart() : nullptr;
    // This copy keeps the client alive if the consumer is destroyed during the wait. After it,
    // only static functions and locals are used.
    const std::shared_ptr<HttpClient> client = m_client;
    const HttpResult result = co_await client->fetch(verb, url, jsonBody, multiPart);
    if (!result.succeeded()) {
        if (!hasServerErrorBody(result)) logFailure(verb, url, result.failure);
        throw toServerException(result);
    }
    try {
        co_return decodeBody(result);
    } catch (const ServerException &) {
        // Both causes arrive as the same exception, so the depth is measured again to word the
        // log. The caller still gets the original exception.
        logFailure(
            verb, url,
            json::nestsDeeperThan(result.body, json::kMaxDepth)
                ? QStringLiteral("Bad response: the body nests deeper than %1 levels").arg(json::kMaxDepth)
                : QStringLiteral("Bad response: the body is not valid JSON"));
        throw;
    }
}

ServerException DioConsumer::toServerException(const HttpResult &failure) {
    if (failure.hasResponse) {
        // An HTML page sent with status 502 is no JSON object, so it falls through to the sentence
        // for the user, still with status 502.
        if (const auto body = json::parse(failure.body); body && body->is_object())
            return ServerException(ErrorModel::fromJson(*body), failure.status);
    }
    // The server's own words are shown as they are; the client's own description is for the log,
    // and the user reads a sentence in the interface's language instead.
    if (failure.error == TransferError::None && failure.failure.isEmpty())
        return ServerException(ErrorModel(), failure.hasResponse ? failure.status : 0);
    // Status 0 in the exception means that no response was taken.
    return ServerException(ErrorModel(0, TransferMessages::forUser(failure.error, failure.status)),
                           failure.hasResponse ? failure.status : 0);
}

Json DioConsumer::decodeBody(const HttpResult &result) {
    // Checked before parsing, since blank text is not valid JSON: an answer without content
    // becomes null.
    if (result.body.trimmed().isEmpty()) return nullptr;
    if (auto value = json::parse(result.body)) return std::move(*value);
    // Reached only when parsing failed. The substring test also covers types such as
    // "application/problem+json; charset=utf-8". A plain-text OK goes on and becomes the JSON
    // string "OK".
    if (result.contentType.toLower().contains("json"))
        throw ServerException(ErrorModel(0, TransferMessages::kBadAnswer), result.status);
    return Json(QString::fromUtf8(result.body).toStdString());
}
