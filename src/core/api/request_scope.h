#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <utility>

class QNetworkReply;

// The owner of a set of requests, usually a page: when it closes every request it owns that is
// still in flight is aborted, and each awaiting caller resumes with "cancelled" (when it is
// destroyed without closing, on the event loop's next pass).
// A closed page therefore leaves nothing busy on the network behind it.
//
// A request belongs to the scope that is current when the request is made; run() makes a scope
// current for the synchronous start of a call:
//
//     const auto nodes = co_await requests()->run([&] { return repository.getLibraryNodes(); });
//
// Repository calls start their request before their first suspension, so the whole exchange
// (including a wait for the sign-in token) is owned by the scope.
class RequestScope : public QObject {
    Q_OBJECT
public:
    explicit RequestScope(QObject *parent = nullptr);
    ~RequestScope() override;

    template <class Start> auto run(Start &&start) {
        const Entered entered(this);
        return std::forward<Start>(start)();
    }

    // The same with a scope that may be null (a widget outside any page): then nothing owns them.
    template <class Start> static auto runIn(RequestScope *scope, Start &&start) {
        const Entered entered(scope);
        return std::forward<Start>(start)();
    }

    // Aborts every owned request in flight and every later one (they end as cancelled at once).
    void close();
    bool isClosed() const { return m_closed; }
    // How many owned requests are in flight.
    int inFlight() const;

    // The scope a request made now belongs to; null when none.
    static RequestScope *current();
    // The transfer layer hands each reply it starts to the current scope.
    void adopt(QNetworkReply *reply);

    // Makes `scope` current for its lifetime (null: no scope), restoring the previous one after.
    class Entered {
    public:
        explicit Entered(RequestScope *scope);
        ~Entered();
        Entered(const Entered &) = delete;
        Entered &operator=(const Entered &) = delete;

    private:
        RequestScope *m_previous;
    };

private:
    QList<QPointer<QNetworkReply>> m_replies;
    bool m_closed = false;
};
