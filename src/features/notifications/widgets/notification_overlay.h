#pragma once

#include "features/notifications/widgets/notification_list_model.h"
#include "features/notifications/widgets/notification_list_view.h"

#include <QWidget>

#include <QCoroTask>

class LoadStateView;
class QLabel;
class QPushButton;
class QStackedWidget;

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

    LoadStateView *loadState() const { return m_state; }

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
    LoadStateView *m_state = nullptr;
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
