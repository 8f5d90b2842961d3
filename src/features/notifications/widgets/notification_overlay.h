#pragma once

#include "core/services/app_notification.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>

#include <QCoroTask>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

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

// Draws one notification row: a faint blue tint when unread, the bell in a round bubble (blue
// when unread, grey when read), the title (bold when unread) with the date text at the far end,
// the body in two lines at most, and a divider under every row but the last.
class NotificationItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The list itself: no taller than `maxHeight`, and pulling it down past its top (drag or wheel)
// asks for a refresh.
class NotificationListView : public QListView {
    Q_OBJECT
public:
    explicit NotificationListView(QWidget *parent = nullptr);

    void setMaxHeight(int height);
    int contentHeight() const;
    void fitHeight();

    static constexpr int kPullDistance = 70;

Q_SIGNALS:
    void pulledDown();

protected:
    bool viewportEvent(QEvent *event) override;

private:
    int m_maxHeight = 400;
    int m_dragStartY = -1;
    int m_wheelPull = 0;
};

// The panel the header's bell opens: the list of the signed-in user's notifications, which
// follows the notification service, with "mark all read" and refreshing (the button at the
// bottom, pulling the list down, or F5). Clicking a row marks it read once the server agrees.
class NotificationOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;
    static inline const QString kTitle = QStringLiteral("الإشعارات");
    static inline const QString kMarkAll = QStringLiteral("تحديد الكل كمقروء");
    static inline const QString kRefresh = QStringLiteral("تحديث القائمة");
    static inline const QString kEmpty = QStringLiteral("لا توجد إشعارات حالياً");

    explicit NotificationOverlay(QWidget *parent = nullptr);

    // What "now" is for the date texts (tests fix it).
    static void setClock(NotificationListModel::Clock clock);
    static QDateTime now();

    NotificationListView *listView() const { return m_list; }
    NotificationListModel *model() const { return m_model; }
    bool isShowingEmptyState() const;
    bool isRefreshing() const { return m_refreshing > 0; }

    QSize sizeHint() const override;

public Q_SLOTS:
    // Fetches again and shows the pull indicator until the fetch ends.
    void refresh();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> runRefresh();
    QCoro::Task<> markRead(QString id);
    void showList(const QList<AppNotification> &notifications);
    void fitToWindow();
    void applyStyle();

    NotificationListModel *m_model = nullptr;
    NotificationListView *m_list = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_emptyIcon = nullptr;
    QLabel *m_pullIndicator = nullptr;
    QLabel *m_title = nullptr;
    QPushButton *m_markAll = nullptr;
    QPushButton *m_refresh = nullptr;
    QList<QWidget *> m_dividers;
    QWidget *m_watchedWindow = nullptr;
    int m_refreshing = 0;
};
