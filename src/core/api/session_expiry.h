#pragma once

#include <QObject>
#include <QUrl>

struct HttpResult;

// The server no longer takes the signed-in member's token: it answered 401 (the token is unknown,
// revoked or expired) or 403 with "is_banned" to a call made with it. Told once per session, however
// many calls are refused at once; told again only after the next sign-in (rearm()).
class SessionExpiry : public QObject {
    Q_OBJECT
public:
    enum class Reason { Expired, Banned };

    static SessionExpiry *instance();

    // Told about every failed exchange of the backend client. Sign-in itself and the code pages
    // (paths under "auth/") answer 401 for a wrong password or code: that ends no session.
    void report(const QUrl &url, bool sentToken, const HttpResult &failure);

    bool hasEnded() const { return m_ended; }
    // A member signed in: the next refusal ends that session.
    void rearm() { m_ended = false; }

Q_SIGNALS:
    void ended(SessionExpiry::Reason reason);

private:
    using QObject::QObject;
    bool m_ended = false;
};
