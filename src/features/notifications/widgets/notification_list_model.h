#pragma once

#include "core/services/app_notification.h"

#include <QAbstractListModel>
#include <QDateTime>

#include <functional>

// The notifications as list rows.
class NotificationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, BodyRole, DateTextRole, ReadRole };
    using Clock = std::function<QDateTime()>;

    explicit NotificationListModel(Clock clock, QObject *parent = nullptr);

    void setNotifications(const QList<AppNotification> &notifications);
    const QList<AppNotification> &notifications() const { return m_items; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<AppNotification> m_items;
    Clock m_clock;
};
