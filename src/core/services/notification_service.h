#pragma once

#include "core/services/app_notification.h"

#include <QList>
#include <QObject>

#include <exception>

#include <optional>

#include <QCoroTask>

class QNetworkAccessManager;
class QNetworkRequest;

// The signed-in user's in-app notifications: one instance for the process, holding the list
// that the header's bell and the notification panel listen to. Its requests go straight to the
// server origin with the token held in AuthHelper, outside the backend client. The list changes
// only after the server has answered 200; every failure is written to the console and swallowed.
//
// The list is asked for a page at a time (`?page=1&limit=kPageSize`). A server that pages answers
// with the totals in the headers X-Total-Count and X-Unread-Count: the list then holds the pages
// read so far, fetchMore() appends the next, and the unread count covers the pages not read yet.
// A server that ignores the parameters answers with the whole list.
class NotificationService : public QObject {
    Q_OBJECT
public:
    static NotificationService &instance();

    // Starts a fetch whenever AuthHelper has loaded or signed in a user.
    static void install();

    static constexpr int kPageSize = 50;

    // The notifications read so far, newest first.
    const QList<AppNotification> &notifications() const { return m_notifications; }
    // Every unread notification of the user, read yet or not.
    int unreadCount() const;
    // The server holds notifications beyond the list.
    bool hasMore() const { return m_total > m_notifications.size(); }

    // GET /notifications (the first page); the answer (a JSON list) replaces the list.
    QCoro::Task<> fetchNotifications();
    // The next page, appended to the list (a notification already in it is not repeated). Does
    // nothing without more, while another is on its way, or when a fetch replaced the list meanwhile.
    QCoro::Task<> fetchMore();
    // PATCH /notifications/<id>/read, no body; on 200 the first notification with that id is read.
    QCoro::Task<> markAsRead(QString id);
    // POST /notifications/read-all, no body; on 200 every notification is read.
    QCoro::Task<> markAllAsRead();

    // A list has arrived since the program started (or the tests reset it): an empty list is
    // then really empty.
    bool hasList() const { return m_hasList; }
    // Why the last fetch of the first page failed; null once one succeeds.
    std::exception_ptr lastFailure() const { return m_lastFailure; }

    // Tests: an empty list again (listeners are told).
    void resetForTests();

Q_SIGNALS:
    // A new list was published.
    void notificationsChanged(const QList<AppNotification> &notifications);
    // A fetch of the first page failed (lastFailure() says why).
    void fetchFailed();

private:
    NotificationService();
    ~NotificationService() override;

    void publish(QList<AppNotification> notifications);
    QNetworkRequest request(const QString &path, const QString &token) const;
    // One page of the list; total and unread are -1 when the server did not page.
    struct Page {
        QList<AppNotification> items;
        qint64 total = -1;
        qint64 unread = -1;
    };
    QCoro::Task<std::optional<Page>> fetchPage(int page);

    QNetworkAccessManager *m_manager;
    QList<AppNotification> m_notifications;
    qint64 m_total = 0;         // on the server (the list's size when the server does not page)
    qint64 m_unreadOutside = 0; // unread ones on pages not read yet
    int m_pagesRead = 0;
    quint64 m_generation = 0; // counts replaced lists, so a late page is not appended to a new one
    bool m_fetchingMore = false;
    bool m_hasList = false;
    std::exception_ptr m_lastFailure;
};
