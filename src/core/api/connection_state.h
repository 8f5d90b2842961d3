#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

struct HttpResult;

// Whether the server can be reached, as the backend client's exchanges tell: an exchange that
// got no answer for want of a connection makes it offline, any answer makes it online again.
// While offline it asks the server now and then by itself (a cheap public path), so that the
// return of the server is noticed without anyone pressing anything.
class ConnectionState : public QObject {
    Q_OBJECT
public:
    static ConnectionState *instance();

    bool isOffline() const { return m_offline; }

    // Told about every finished exchange of the backend client.
    void report(const HttpResult &result);

    // The first wait before asking the server again (doubled after each unanswered ask, up to
    // 30 s). Tests shorten it.
    void setProbeInterval(std::chrono::milliseconds interval);
    // Tests: online, no probe waiting, the default interval.
    void resetForTests();

Q_SIGNALS:
    void offlineChanged(bool offline);
    // The server answered again after being unreachable: views that failed for want of a
    // connection load again.
    void reconnected();

private:
    explicit ConnectionState(QObject *parent = nullptr);
    void setOffline(bool offline);
    void probe();

    bool m_offline = false;
    bool m_probing = false;
    std::chrono::milliseconds m_firstInterval{2000};
    std::chrono::milliseconds m_interval{2000};
    QTimer m_probeTimer;
};
