#pragma once

#include "http_server.h"
#include "http_types.h"

#include <QString>

#include <functional>
#include <optional>

namespace devserver {

// Answers built to break a client, for fault injection. Each one starts from the answer the
// request would have had (the real one, or the fault's own body) or replaces it outright.
enum class HostileKind {
    Truncated,    // the body cut in half, with a length that matches the cut: incomplete JSON
    CloseMidBody, // the full length announced, half the body sent, then the connection closed
    WrongTypes,   // every value of the real answer turned into another type
    Html,         // an HTML page with status 200
    Empty,        // status 200 and no body at all
    Deep,         // a member nested 100,000 deep, then another key
    Huge,         // `bytes` of a JSON array, with its length or chunked; streamed as the socket drains
    Drip,         // the answer one byte every `intervalMs`
    Stall,        // the head and half the body, then nothing while the connection stays open
    Redirect,     // 302 to `location`
};

std::optional<HostileKind> hostileKindFromName(const QString &name);
QString hostileKindName(HostileKind kind);

struct HostileOptions {
    HostileKind kind = HostileKind::Html;
    std::optional<int> status; // default: 302 for a redirect, else 200
    qint64 bytes = 200LL * 1024 * 1024;
    bool chunked = false; // Huge and Drip: no length, chunked transfer encoding
    int intervalMs = 1000;
    QByteArray location;
};

// How one streamed answer went, for GET /__test/streams.
struct StreamRecord {
    QString path;
    QString kind;
    qint64 total = 0; // body bytes the answer would have had
    qint64 sent = 0;  // body bytes handed to the socket
    bool completed = false;
    bool clientClosed = false; // the client hung up before the end
};

// Writes the hostile answer for `base` to the connection. Streamed kinds keep running from the
// event loop and report to `record` (called with the final record when they end; may be empty).
void sendHostile(const HostileOptions &options, const HttpResponse &base, const Connection &connection,
                 const QString &path, std::function<void(const StreamRecord &)> record);

// The real answer with each value turned into another type: text into true, a number into its
// text, true/false into 1/0, null into 0. The answer's own container and those of the records
// in it stay; anything nested deeper swaps array for object and back.
Json withWrongTypes(const Json &value);

} // namespace devserver
