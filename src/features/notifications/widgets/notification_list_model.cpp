#include "features/notifications/widgets/notification_list_model.h"

#include "features/notifications/widgets/notification_date_text.h"

NotificationListModel::NotificationListModel(Clock clock, QObject *parent)
    : QAbstractListModel(parent)
    , m_clock(std::move(clock)) {}

void NotificationListModel::setNotifications(const QList<AppNotification> &notifications) {
    beginResetModel();
    m_items = notifications;
    endResetModel();
}

int NotificationListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant NotificationListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size()) return {};
    const AppNotification &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.title();
    case BodyRole:
        return item.body();
    case IdRole:
        return item.id();
    case ReadRole:
        return item.isRead();
    case DateTextRole:
        return notificationDateText(item.createdAt(), m_clock ? m_clock() : QDateTime::currentDateTime());
    case Qt::AccessibleTextRole:
        // Unread rows say so first: sighted users see it in the bold title and the blue dot.
        return QString((item.isRead() ? QString() : QStringLiteral("غير مقروء، ")) + item.title() +
                       QStringLiteral("، ") + item.body() + QStringLiteral("، ") +
                       data(index, DateTextRole).toString());
    case Qt::AccessibleDescriptionRole:
        return item.isRead() ? QStringLiteral("مقروء") : QStringLiteral("غير مقروء");
    default:
        return {};
    }
}
