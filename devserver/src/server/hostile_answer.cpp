/*
 * Produces deliberately broken or awkward HTTP answers so that a client's handling of them can be
 * tested. sendHostile chooses by kind: some answers are altered or replaced and go out through
 * Connection::send, one is written by hand and cut off, and three are handed to a Stream that
 * lives on after the call. A Stream is driven by its socket's signals or a timer and keeps its
 * progress in a StreamRecord. The head must be written before a Stream starts, because starting
 * can write body bytes at once.
 */
#include "hostile_answer.h"

#include "json_util.h"

#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace devserver {

namespace {

constexpr int kDeepLevels = 100000;
constexpr qint64 kPieceBytes = 64 * 1024;
// How much may wait in the socket's own buffer before the next piece is made.
constexpr qint64 kMaxPendingBytes = 1024 * 1024;

const QByteArray kHtmlPage = "<!DOCTYPE html><html><head><title>503</title></head>"
                             "<body><h1>Service Temporarily Unavailable</h1></body></html>";

// Writes the head by hand because serializeResponse derives the length from the body it is given,
// while these answers announce a length that differs from what is sent, or none. Without `length`
// the body must be framed with chunk().
QByteArray head(int status, const QByteArray &contentType, std::optional<qint64> length,
                const QList<QPair<QByteArray, QByteArray>> &headers = {}) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    if (!contentType.isEmpty()) out += "Content-Type: " + contentType + "\r\n";
    if (length)
        out += "Content-Length: " + QByteArray::number(*length) + "\r\n";
    else
        out += "Transfer-Encoding: chunked\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    return out;
}

// The size line is hexadecimal and counts the data alone: 65536 bytes are announced as 10000. Data
// must not be empty, since a chunk of size 0 ends the body; both callers stop before that.
QByteArray chunk(const QByteArray &data) {
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// A JSON array holding one long text, `total` bytes in all (at least 4): ["xxx...x"].
QByteArray hugePiece(qint64 offset, qint64 length, qint64 total) {
    // Each byte depends on its position in the whole body, so pieces can be cut anywhere and
    // nothing large is kept in memory. With a total of 10, position 0 is the bracket, 1 and 8 are
    // the quotes, 9 closes the array and 2 to 7 are x.
    QByteArray piece(length, 'x');
    for (qint64 i = 0; i < length; ++i) {
        const qint64 at = offset + i;
        if (at == 0)
            piece[i] = '[';
        else if (at == 1 || at == total - 2)
            piece[i] = '"';
        else if (at == total - 1)
            piece[i] = ']';
    }
    return piece;
}

// The brackets balance, so the text is valid JSON and what it tests is the nesting depth. The
// later key shows whether a reader gets past the deep value. The size is 8 + 200,000 + 10 bytes,
// within the reservation.
QByteArray deepBody() {
    QByteArray body;
    body.reserve(2 * kDeepLevels + 32);
    body += "{\"deep\":";
    body += QByteArray(kDeepLevels, '[');
    body += QByteArray(kDeepLevels, ']');
    body += ",\"next\":1}";
    return body;
}

// One streamed answer on one connection. Lives as the socket's child, so it goes when the
// connection does, and reports how far it got exactly once.
class Stream : public QObject {
public:
    Stream(QTcpSocket *socket, StreamRecord record, std::function<void(const StreamRecord &)> report)
        : QObject(socket)
        , m_socket(socket)
        , m_record(std::move(record))
        , m_report(std::move(report)) {
        // A connection lost before the end is reported as not completed; after a normal end this
        // call does nothing.
        connect(socket, &QTcpSocket::disconnected, this, [this] { finish(false); });
    }
    // Covers a socket destroyed before finish() has run. The report can therefore be called during
    // destruction, so whatever it captures must still exist when the connection goes.
    ~Stream() override { finish(false); }

    // Streams `total` bytes of a JSON array as the socket drains.
    void startHuge(bool chunked) {
        m_chunked = chunked;
        // Each time the socket has passed bytes on, pump() tops the buffer up again; the direct
        // call below makes the first fill.
        connect(m_socket, &QTcpSocket::bytesWritten, this, &Stream::pump);
        pump();
    }

    // One byte of `body` every `intervalMs`.
    void startDrip(QByteArray body, bool chunked, int intervalMs) {
        m_body = std::move(body);
        m_chunked = chunked;
        // An interval of 0 would make the timer fire on every pass of the event loop, so 1 ms is
        // the least. The first body byte goes out after one interval, not at once.
        m_timer.setInterval(qMax(1, intervalMs));
        connect(&m_timer, &QTimer::timeout, this, &Stream::drip);
        m_timer.start();
    }

    // Writes `part` of the body and then nothing more.
    void stall(const QByteArray &part) {
        m_socket->write(part);
        // No timer or signal moves this stream on, so its record is reported as not completed once
        // the connection goes.
        m_record.sent = part.size();
    }

private:
    void pump() {
        if (m_done || !m_socket) return;
        // The limit is checked before each piece, so the buffer can exceed it by about one piece.
        // Without it, the default 200 MiB answer would be queued in one go as 3200 pieces.
        while (m_record.sent < m_record.total && m_socket->bytesToWrite() < kMaxPendingBytes) {
            const qint64 length = qMin(kPieceBytes, m_record.total - m_record.sent);
            const QByteArray piece = hugePiece(m_record.sent, length, m_record.total);
            m_socket->write(m_chunked ? chunk(piece) : piece);
            // Counts body bytes without the chunk framing, because hugePiece() uses this number as
            // the offset of the next piece.
            m_record.sent += length;
        }
        if (m_record.sent >= m_record.total) end();
    }

    void drip() {
        if (m_done || !m_socket) return;
        // The end is noticed one tick after the last byte; an empty body ends on the first tick.
        if (m_record.sent >= m_body.size()) {
            end();
            return;
        }
        const QByteArray byte = m_body.mid(m_record.sent, 1);
        m_socket->write(m_chunked ? chunk(byte) : byte);
        ++m_record.sent;
    }

    void end() {
        m_timer.stop();
        // The zero-size chunk tells the client that a chunked body is complete.
        if (m_chunked && m_socket) m_socket->write("0\r\n\r\n");
        finish(true);
    }

    void finish(bool completed) {
        // The end of the stream, the disconnect signal and the destructor can all arrive here; the
        // first one decides the result. The flag is set before the report is called, so a report
        // that closes the connection cannot cause a second one.
        if (m_done) return;
        m_done = true;
        m_timer.stop();
        // Completed means that the whole body was handed to the socket; part of it may still be
        // waiting in the buffer.
        m_record.completed = completed;
        m_record.clientClosed = !completed;
        if (m_report) m_report(m_record);
    }

    // Becomes null when the socket is destroyed, which is why the writing steps test it.
    QPointer<QTcpSocket> m_socket;
    StreamRecord m_record;
    std::function<void(const StreamRecord &)> m_report;
    QByteArray m_body;
    QTimer m_timer;
    bool m_chunked = false;
    bool m_done = false;
};

// Recurses with the depth counted from 0 at the root. Containers at depth 0 and 1 keep their kind,
// deeper ones are swapped: [{"id":7,"tags":["a"]}] becomes [{"id":"7","tags":{"0":true}}].
Json wrongTypes(const Json &value, int depth) {
    switch (value.type()) {
    case Json::value_t::object: {
        // The swap to an array keeps the values in order and drops the keys.
        if (depth >= 2) {
            Json list = Json::array();
            for (const Json &item : value)
                list.push_back(wrongTypes(item, depth + 1));
            return list;
        }
        Json object = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            object[it.key()] = wrongTypes(it.value(), depth + 1);
        return object;
    }
    case Json::value_t::array: {
        if (depth >= 2) {
            // The positions become the keys "0", "1" and so on, so no element is lost.
            Json object = Json::object();
            int index = 0;
            for (const Json &item : value)
                object[std::to_string(index++)] = wrongTypes(item, depth + 1);
            return object;
        }
        Json list = Json::array();
        for (const Json &item : value)
            list.push_back(wrongTypes(item, depth + 1));
        return list;
    }
    case Json::value_t::string:
        // Not a number: a text read leniently as its text form must still not pass for a
        // version or an address.
        return true;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return value.dump();
    case Json::value_t::boolean:
        return value.get<bool>() ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace

// Compares with the names from hostileKindName(), exactly and with case. A new kind must be added
// to this list as well as to that switch, or it cannot be chosen by name.
std::optional<HostileKind> hostileKindFromName(const QString &name) {
    for (const HostileKind kind :
         {HostileKind::Truncated, HostileKind::CloseMidBody, HostileKind::WrongTypes, HostileKind::Html,
          HostileKind::Empty, HostileKind::Deep, HostileKind::Huge, HostileKind::Drip, HostileKind::Stall,
          HostileKind::Redirect})
        if (hostileKindName(kind) == name) return kind;
    return std::nullopt;
}

QString hostileKindName(HostileKind kind) {
    switch (kind) {
    case HostileKind::Truncated:
        return QStringLiteral("truncated");
    case HostileKind::CloseMidBody:
        return QStringLiteral("closeMidBody");
    case HostileKind::WrongTypes:
        return QStringLiteral("wrongTypes");
    case HostileKind::Html:
        return QStringLiteral("html");
    case HostileKind::Empty:
        return QStringLiteral("empty");
    case HostileKind::Deep:
        return QStringLiteral("deep");
    case HostileKind::Huge:
        return QStringLiteral("huge");
    case HostileKind::Drip:
        return QStringLiteral("drip");
    case HostileKind::Stall:
        return QStringLiteral("stall");
    case HostileKind::Redirect:
        return QStringLiteral("redirect");
    }
    return {};
}

Json withWrongTypes(const Json &value) {
    return wrongTypes(value, 0);
}

void sendHostile(const HostileOptions &options, const HttpResponse &base, const Connection &connection,
                 const QString &path, std::function<void(const StreamRecord &)> record) {
    QTcpSocket *socket = connection.socket;
    // Nothing is written and `record` is not called when the connection has already gone.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
    // Two defaults for the status: answers with a body of their own fall back to 200, those built
    // on `base` keep its status. A status in the options overrides both.
    const int ownStatus = options.status.value_or(200);
    const int baseStatus = options.status.value_or(base.status);
    StreamRecord start;
    start.path = path;
    start.kind = hostileKindName(options.kind);

    switch (options.kind) {
    case HostileKind::Truncated: {
        HttpResponse cut = base;
        cut.status = baseStatus;
        // Connection::send computes the length from the cut body, so a 101-byte body goes out as
        // 50 bytes announced as 50. The HTTP message is whole; only its content is broken.
        cut.body = base.body.left(base.body.size() / 2);
        connection.send(cut);
        return;
    }
    case HostileKind::CloseMidBody:
        // Here the full length is announced: for a 101-byte body the client is told 101 and gets
        // 50.
        socket->write(head(baseStatus, base.contentType, base.body.size(), base.headers) +
                      base.body.left(base.body.size() / 2));
        // Lets the queued bytes go out before closing, whereas an abort could discard the half
        // body.
        socket->disconnectFromHost();
        return;
    case HostileKind::WrongTypes: {
        HttpResponse changed = base;
        changed.status = baseStatus;
        // A body that does not parse as JSON is sent unchanged.
        if (const auto parsed = parseJson(base.body)) changed.body = dumpJson(withWrongTypes(*parsed));
        connection.send(changed);
        return;
    }
    case HostileKind::Html:
        connection.send(HttpResponse::raw(ownStatus, "text/html; charset=utf-8", kHtmlPage));
        return;
    case HostileKind::Empty:
        connection.send(HttpResponse::raw(ownStatus, "application/json; charset=utf-8", QByteArray()));
        return;
    case HostileKind::Deep:
        connection.send(HttpResponse::raw(ownStatus, "application/json; charset=utf-8", deepBody()));
        return;
    case HostileKind::Redirect: {
        HttpResponse moved = HttpResponse::raw(options.status.value_or(302), "text/plain", QByteArray());
        moved.addHeader("Location", options.location);
        connection.send(moved);
        return;
    }
    case HostileKind::Huge: {
        // Four bytes are the smallest array hugePiece() can form: [""].
        start.total = qMax<qint64>(4, options.bytes);
        socket->write(head(ownStatus, "application/json; charset=utf-8",
                           options.chunked ? std::nullopt : std::optional<qint64>(start.total)));
        (new Stream(socket, start, std::move(record)))->startHuge(options.chunked);
        return;
    }
    case HostileKind::Drip: {
        start.total = base.body.size();
        socket->write(head(baseStatus, base.contentType,
                           options.chunked ? std::nullopt : std::optional<qint64>(start.total),
                           base.headers));
        (new Stream(socket, start, std::move(record)))
            ->startDrip(base.body, options.chunked, options.intervalMs);
        return;
    }
    case HostileKind::Stall: {
        start.total = base.body.size();
        socket->write(head(baseStatus, base.contentType, start.total, base.headers));
        (new Stream(socket, start, std::move(record)))->stall(base.body.left(base.body.size() / 2));
        return;
    }
    }
}

} // namespace devserver
