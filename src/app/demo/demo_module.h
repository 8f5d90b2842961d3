#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The narrow interface between the client and the demo's stand-in server. The server (its HTTP
// server, SQL and WebSocket libraries with it) lives in a module of its own, loaded only when a
// demo run asks for it, so that a normal start never loads them. Plain Qt Core values cross the
// boundary; nothing of the client's libraries does.
namespace DemoModule {

// The module's file name, without the platform's prefix and suffix (QLibrary adds the suffix).
inline constexpr char kFileName[] = "tilvara-demo-server";

// What a start tells: the server's base URL (empty when it could not start, `error` says why),
// the demo seed's sample accounts and unused card codes.
struct Started {
    QString baseUrl;
    QString error;
    struct Account {
        QString role;
        QString phone;
        QString password;
    };
    QList<Account> accounts;
    QStringList cardCodes;
};

// Starts the server on a thread of its own with its data in `dataDir` (card purchase requests
// approve themselves after `approveDelayMs`: the server's default when negative, 0: never).
// Returns the handle that stops it, or null when it did not start.
using StartFunction = void *(*)(const QString &dataDir, int approveDelayMs, Started *started);
// Stops the server and joins its thread.
using StopFunction = void (*)(void *handle);

inline constexpr char kStartSymbol[] = "tilvara_demo_start";
inline constexpr char kStopSymbol[] = "tilvara_demo_stop";

} // namespace DemoModule
