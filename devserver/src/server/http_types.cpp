/*
 * Gives the server its plain request and response values and the step that turns a response into
 * bytes. The factories fill an HttpResponse, error() building on json(), and serializeResponse()
 * later writes it out as one HTTP/1.1 message. The length is computed at that last step, so a body
 * may be changed freely until then.
 */
#include "http_types.h"

#include "json_util.h"

namespace devserver {

// The name must be given in lower case. The first match wins, and a missing header looks the same
// as an empty one.
QByteArray HttpRequest::header(const QByteArray &lowerCaseName) const {
    for (const auto &[name, value] : headers) {
        if (name == lowerCaseName) return value;
    }
    return {};
}

QString HttpRequest::queryValue(const QString &key) const {
    // Percent escapes are decoded but a plus sign is kept: "a%20b" gives "a b", "a+b" stays as it
    // is. A missing key gives an empty text, so use hasQueryValue() to tell the two apart.
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

bool HttpRequest::hasQueryValue(const QString &key) const {
    return query.hasQueryItem(key);
}

HttpResponse HttpResponse::json(int status, const Json &value) {
    HttpResponse response;
    response.status = status;
    response.body = dumpJson(value);
    return response;
}

HttpResponse HttpResponse::error(int status, const QString &message, const QByteArray &errorCode,
                                 const Json &extra) {
    Json body = Json::object();
    body["status"] = status;
    body["message"] = toStd(message);
    body["errorCode"] = errorCode.toStdString();
    // Extra keys follow the three standard ones, and one with the same name replaces the standard
    // value in the body. The HTTP status still comes from `status`. Anything but an object is
    // ignored.
    if (extra.is_object()) {
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body[it.key()] = it.value();
    }
    return json(status, body);
}

HttpResponse HttpResponse::raw(int status, const QByteArray &contentType, const QByteArray &body) {
    HttpResponse response;
    response.status = status;
    response.contentType = contentType;
    response.body = body;
    return response;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 304:
        return "Not Modified";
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
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        break;
    }
    // Codes without their own entry take a phrase from their range: 202 gives "OK", 418 gives
    // "Client Error".
    if (status >= 200 && status < 300) return "OK";
    if (status >= 400 && status < 500) return "Client Error";
    return "Server Error";
}

QByteArray serializeResponse(const HttpResponse &response, bool closeConnection) {
    QByteArray out;
    // The 256 bytes are room for the head and merely save reallocations; a longer head still fits.
    out.reserve(response.body.size() + 256);
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    // An empty content type leaves the header out altogether.
    if (!response.contentType.isEmpty()) out += "Content-Type: " + response.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += closeConnection ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    // The empty line ends the head, so headers must be added before it.
    out += "\r\n";
    out += response.body;
    return out;
}

} // namespace devserver
