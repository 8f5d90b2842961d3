#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace devserver {

// Key order matters to readers of our answers (and to people reading them), so keep it.
using Json = nlohmann::ordered_json;

struct HttpRequest {
    QByteArray method; // upper case: "GET", "POST", ...
    QString path;      // percent-decoded, starts with "/", repeated "/" collapsed
    QString queryText; // the raw query, without "?"
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case, in arrival order
    QByteArray body;
    QHostAddress remoteAddress;

    QByteArray header(const QByteArray &lowerCaseName) const;
    QString queryValue(const QString &key) const;
    bool hasQueryValue(const QString &key) const;
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    void addHeader(const QByteArray &name, const QByteArray &value) {
        headers.append(qMakePair(name, value));
    }

    static HttpResponse json(int status, const Json &value);
    static HttpResponse error(int status, const QString &message, const QByteArray &errorCode,
                              const Json &extra = Json::object());
    static HttpResponse raw(int status, const QByteArray &contentType, const QByteArray &body);
};

// Thrown by handlers for any refusal; the dispatcher turns it into a JSON error body
// {"status", "message", "errorCode"} (plus any extra keys).
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const QString &message, const QByteArray &errorCode, Json extra = Json::object())
        : std::runtime_error(errorCode.toStdString())
        , status(status)
        , message(message)
        , errorCode(errorCode)
        , extra(std::move(extra)) {}
    HttpResponse toResponse() const { return HttpResponse::error(status, message, errorCode, extra); }

    int status;
    QString message;
    QByteArray errorCode;
    Json extra;
};

QByteArray reasonPhrase(int status);
// A complete HTTP/1.1 message for the socket.
QByteArray serializeResponse(const HttpResponse &response, bool closeConnection);

} // namespace devserver
