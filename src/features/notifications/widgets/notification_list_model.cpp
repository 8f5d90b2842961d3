/*
 * Serves notifications to the view as a growing window over the full list: the model holds every
 * item it was given but reports only the first m_shown of them. fetchMore widens that window by a
 * batch, and once it covers the list, asks for more from the server instead. When the answer comes
 * through setNotifications, a matching list is updated in place and anything else resets the
 * window to one batch.
 */
#include "features/notifications/widgets/notification_list_model.h"

#include "features/notifications/widgets/notification_date_text.h"

#include <utility>

NotificationListModel::NotificationListModel(Clock clock, QObject *parent)
    : QAbstractListModel(parent)
    , m_clock(std::move(clock)) {}

void NotificationListModel::setNotifications(const QList<AppNotification> &notifications) {
    // Reads both lists without checking their sizes, so the size test in the condition below has
    // to come before the call.
    const auto sameIds = [&](qsizetype count) {
        for (qsizetype i = 0; i < count; ++i)
            if (m_items.at(i).id() != notifications.at(i).id()) return false;
        return true;
    };
    const qsizetype shown = m_shown;
    if (shown > 0 && notifications.size() >= shown && sameIds(shown)) {
        // The rows on show stay where they are: only those whose content changed are told, and
        // whatever follows them waits for the view to ask.
        const QList<AppNotification> old = std::exchange(m_items, notifications);
        int first = -1;
        // Gathers neighbouring changed rows into one signal. The loop runs one step past the last
        // row so that a run reaching the end is closed too: with 5 rows shown and rows 3 and 4
        // changed, step 5 reports 3 to 4.
        for (int row = 0; row <= shown; ++row) {
            const bool changed = row < shown && !(old.at(row) == m_items.at(row));
            if (changed && first < 0) first = row;
            if (!changed && first >= 0) {
                Q_EMIT dataChanged(index(first), index(row - 1));
                first = -1;
            }
        }
        // The view had already reached the end when it asked the server, so a batch of the new
        // rows is inserted without waiting for another scroll. The flag is cleared even if nothing
        // was added.
        if (std::exchange(m_waitingForServer, false) && m_items.size() > shown) fetchMore({});
        return;
    }
    m_waitingForServer = false;
    beginResetModel();
    m_items = notifications;
    // The window shrinks to one batch at most, and to nothing for an empty list.
    m_shown = int(std::min<qsizetype>(m_items.size(), kBatchRows));
    endResetModel();
}

int NotificationListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_shown;
}

bool NotificationListModel::canFetchMore(const QModelIndex &parent) const {
    return !parent.isValid() && (m_shown < m_items.size() || m_moreOnServer);
}

void NotificationListModel::fetchMore(const QModelIndex &parent) {
    if (parent.isValid()) return;
    if (m_shown < m_items.size()) {
        // With 120 items the window grows from 50 to 100 and then by the remaining 20.
        const int more = int(std::min<qsizetype>(m_items.size() - m_shown, kBatchRows));
        beginInsertRows({}, m_shown, m_shown + more - 1);
        m_shown += more;
        endInsertRows();
    } else if (m_moreOnServer) {
        // Set before the signal, so that an answer arriving during the emit already finds it.
        m_waitingForServer = true;
        Q_EMIT moreRequested();
    }
}

QVariant NotificationListModel::data(const QModelIndex &index, int role) const {
    // Items held beyond the window are not rows yet, so they give nothing.
    if (!index.isValid() || index.row() >= m_shown) return {};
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
        // Worked out at each ask, so the age is current whenever a row is painted; without a clock
        // the system time is used.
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
