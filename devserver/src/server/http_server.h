#pragma once

#include "http_types.h"

#include <QAbstractHttpServer>
#include <QPointer>
#include <QTcpSocket>

#include <functional>

namespace devserver {

// A connection that an answer may be written to later (delayed answers) or dropped.
struct Connection {
    QPointer<QTcpSocket> socket;
    bool closeAfterAnswer = false;

    void send(const HttpResponse &response) const;
    void drop() const;
};

// Qt's HTTP parser with our own dispatch: handlers get a plain copy of the request and answer
// through a Connection, now or later. Answers are written straight to the socket so that none
// depends on Qt's request object outliving the call.
class HttpServer : public QAbstractHttpServer {
public:
    using RequestHandler = std::function<void(HttpRequest request, Connection connection)>;

    explicit HttpServer(RequestHandler handler, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    RequestHandler m_handler;
};

} // namespace devserver
