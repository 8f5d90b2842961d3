#pragma once

#include "core/routes/page.h"
#include "features/profile/models/device_record.h"

#include <QCoroTask>
#include <QList>

class LoadStateView;
class DeviceCard;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The devices bound to the signed-in account, as the server recorded them at sign-in. The
// platform allows one device of each kind; a device can be removed while the account has more
// than one. The list is reloaded with the refresh button, F5 or Ctrl+R, or by pulling the list
// down (the mouse wheel turned further up at its top).
class DevicesScreen : public Page {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("أجهزتي");
    static inline const QString kRefresh = QStringLiteral("تحديث");
    static inline const QString kBack = QStringLiteral("رجوع");
    static inline const QString kEmptyTitle = QStringLiteral("لا توجد أجهزة مسجلة");
    static inline const QString kEmptyText = QStringLiteral("ستُسجَّل أجهزتك تلقائياً عند تسجيل الدخول");
    static inline const QString kBanner =
        QStringLiteral("يُسمح بجهاز واحد لكل نوع (هاتف / كمبيوتر). تواصل مع الإدارة لإضافة جهاز جديد.");
    static inline const QString kLoadError = QStringLiteral("حدث خطأ في تحميل الأجهزة");
    static inline const QString kDeleted = QStringLiteral("تم حذف الجهاز بنجاح");
    static inline const QString kDeleteError = QStringLiteral("حدث خطأ، يرجى المحاولة مجدداً");
    static constexpr int kMaxContentWidth = 720;
    // How far the wheel must be turned up at the top of the list to reload it (two notches).
    static constexpr int kPullDistance = 240;

    explicit DevicesScreen(QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isDeleting() const { return m_deleting; }
    const QList<DeviceRecord> &devices() const { return m_devices; }
    QList<DeviceCard *> cards() const;
    QWidget *emptyState() const { return m_empty; }
    QWidget *banner() const { return m_banner; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *backButton() const { return m_back; }
    QScrollArea *scrollArea() const { return m_scroll; }

    QCoro::Task<> reload();
    QCoro::Task<> deleteDevice(DeviceRecord device);

Q_SIGNALS:
    void loaded();
    void deleteFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildList();
    void showState();

    QList<DeviceRecord> m_devices;
    bool m_loading = true;
    bool m_deleting = false;
    bool m_fetching = false;
    int m_pulled = 0;

    QToolButton *m_back = nullptr;
    QToolButton *m_refresh = nullptr;
    LoadStateView *m_state = nullptr;
    QWidget *m_empty = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_banner = nullptr;
    QVBoxLayout *m_list = nullptr;
};
