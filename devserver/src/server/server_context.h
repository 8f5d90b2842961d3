#pragma once

#include "../dev_server.h"
#include "database.h"
#include "http_types.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

namespace devserver {

// What every API module shares: the options, the store, the folders and the clock.
struct ServerContext {
    DevServerOptions options;
    Database db;
    QString dataDir;
    QString uploadsDir;
    QString downloadsDir;
    quint16 port = 0;
    QObject *timerOwner = nullptr; // parent of the server's own timers

    // Test control can move the clock forward to let codes and tokens expire.
    qint64 clockOffsetSecs = 0;
    QDateTime now() const { return QDateTime::currentDateTimeUtc().addSecs(clockOffsetSecs); }
    QString nowText() const { return isoText(now()); }
    static QString isoText(const QDateTime &utc) { return utc.toUTC().toString(Qt::ISODate); }

    // The last one-time code sent to each phone (read by test control; never persisted).
    QHash<QString, QString> lastCodes;

    // "http://host:port" as the caller reached us, for answers that must carry absolute addresses.
    QString origin(const HttpRequest &request) const;
    // A stored server path ("/uploads/x") made absolute; an absolute address is kept.
    QString absoluteUrl(const HttpRequest &request, const QString &pathOrUrl) const;

    // Set by the purchase module: starts the demo's automatic approval of one payment request.
    std::function<void(qint64 paymentId)> scheduleAutoApprove;
};

} // namespace devserver
