/*
 * Takes requests from Qt's HTTP parser, turns each into a plain HttpRequest and passes it to one
 * handler together with a Connection. The handler may answer during the call or keep the
 * Connection and answer later. Paths and header names are normalised here, so later code can
 * compare them directly.
 */
#include "http_server.h"

#include <QHttpServerRequest>

namespace devserver {

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

QString normalisedPath(const QString &decodedPath) {
    QString path = decodedPath.isEmpty() ? QStringLiteral("/") : decodedPath;
    // The loop below needs several passes for longer runs: "///a" becomes "//a" and then "/a".
    if (!path.startsWith(u'/')) path.prepend(u'/');
    // "base URL + /path" can double the slash; treat "//auth" as "/auth" like most servers do.
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

} // namespace

void Connection::send(const HttpResponse &response) const {
    // A delayed answer may find the client gone; it is then dropped silently.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
    socket->write(serializeResponse(response, closeAfterAnswer));
    // Closes after the queued answer has been written out.
    if (closeAfterAnswer) socket->disconnectFromHost();
}

void Connection::drop() const {
    // Closes at once and discards unsent bytes, so the client may see no answer or part of one.
    if (socket) socket->abort();
}

HttpServer::HttpServer(RequestHandler handler, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_handler(std::move(handler)) {}

bool HttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) {
    HttpRequest copy;
    copy.method = methodName(request.method());
    const QUrl url = request.url();
    copy.path = normalisedPath(url.path(QUrl::FullyDecoded));
    copy.queryText = url.query(QUrl::FullyEncoded);
    copy.query = QUrlQuery(url);
    const auto headers = request.headers();
    copy.headers.reserve(headers.size());
    // HttpRequest::header() compares names byte for byte, which works because they are lowered
    // here.
    for (const auto &[name, value] : headers)
        copy.headers.append(qMakePair(name.toLower(), value));
    copy.body = request.body();
    copy.remoteAddress = request.remoteAddress();

    Connection connection;
    connection.socket = socket;
    connection.closeAfterAnswer = copy.header("connection").trimmed().toLower() == "close";
    try {
        // The request is moved, but the connection is copied so that the catch below can still
        // answer on it. That catch covers exceptions thrown during this call, not those from work
        // the handler postpones.
        m_handler(std::move(copy), connection);
    } catch (const std::exception &) {
        connection.send(
            HttpResponse::error(500, QStringLiteral("حدث خطأ غير متوقع في الخادم"), "INTERNAL_ERROR"));
    }
    // Tells Qt that the request was taken, also after an error; false would send it on to
    // missingHandler().
    return true;
}

void HttpServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket) {
    Connection{socket, true}.send(
        HttpResponse::error(404, QStringLiteral("المسار المطلوب غير موجود"), "ROUTE_NOT_FOUND"));
}

} // namespace devserver
