#include "dev_server.h"

struct DevServer::Impl {
    QString error = QStringLiteral("not implemented");
    quint16 port = 0;
};

DevServer::DevServer(QObject *parent) : QObject(parent), d(std::make_unique<Impl>()) {}
DevServer::~DevServer() = default;
bool DevServer::start(const DevServerOptions &) { return false; }
QString DevServer::errorString() const { return d->error; }
quint16 DevServer::port() const { return d->port; }
QUrl DevServer::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(d->port)); }
