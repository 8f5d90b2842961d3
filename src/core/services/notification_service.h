#pragma once

#include "core/services/app_notification.h"

#include <QList>
#include <QObject>

#include <QCoroTask>

class QNetworkAccessManager;
class QNetworkRequest;

// The signed-in user's in-app notifications: one instance for the process, holding the list
// that the header's bell and the notification panel listen to. Its requests go straight to the
// server origin with the token held in AuthHelper, outside the backend client. The list changes
// only after the server has answered 200; every failure is written to the console and swallowed.
class NotificationService : public QObject {
    Q_OBJECT
public:
    static NotificationService &instance();

    // Starts a fetch whenever AuthHelper has loaded or signed in a user.
    static void install();

    const QList<AppNotification> &notifications() const { return m_notifications; }
    int unreadCount() const;

    // GET /notifications; the answer (a JSON list) replaces the list.
    QCoro::Task<> fetchNotifications();
    // PATCH /notifications/<id>/read, no body; on 200 the first notification with that id is read.
    QCoro::Task<> markAsRead(QString id);
    // POST /notifications/read-all, no body; on 200 every notification is read.
    QCoro::Task<> markAllAsRead();

    // Tests: an empty list again (listeners are told).
    void resetForTests();

Q_SIGNALS:
    // A new list was published.
    void notificationsChanged(const QList<AppNotification> &notifications);

private:
    NotificationService();
    ~NotificationService() override;

    void publish(QList<AppNotification> notifications);
    QNetworkRequest request(const QString &path, const QString &token) const;

    QNetworkAccessManager *m_manager;
    QList<AppNotification> m_notifications;
};
