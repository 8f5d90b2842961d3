#pragma once

#include "core/services/app_notification.h"

#include <QAbstractListModel>
#include <QDateTime>

#include <functional>

// The notifications as list rows. A long list is shown a batch of rows at a time: the view asks
// for more (fetchMore) as it scrolls near the end, so opening the panel lays out one batch however
// many notifications there are. Past the rows it holds, it asks for more from the server
// (moreRequested) while `hasMoreOnServer` says there are.
class NotificationListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, BodyRole, DateTextRole, ReadRole };
    using Clock = std::function<QDateTime()>;
    static constexpr int kBatchRows = 50;

    explicit NotificationListModel(Clock clock, QObject *parent = nullptr);

    // A new list. When the rows on show keep their ids and order (a refetch of the same list, a
    // row marked read, more appended after them), they stay: only rows whose content changed are
    // reported, so the view measures nothing else again. Anything else is a reset.
    void setNotifications(const QList<AppNotification> &notifications);
    const QList<AppNotification> &notifications() const { return m_items; }
    void setHasMoreOnServer(bool more) { m_moreOnServer = more; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    // Every notification held is shown and the server has more.
    void moreRequested();

private:
    QList<AppNotification> m_items;
    int m_shown = 0; // rows the view sees: the first m_shown of m_items
    bool m_moreOnServer = false;
    bool m_waitingForServer = false; // moreRequested was sent: what comes next is shown at once
    Clock m_clock;
};
