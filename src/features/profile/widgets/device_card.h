#pragma once

#include "features/profile/models/device_record.h"

#include <QWidget>

class CustomButton;

// One bound device: its kind's icon, name and kind, the approval badge, the dates and the last
// address, and (when the account has more than one device) the button that removes it.
class DeviceCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kApproved = QStringLiteral("معتمد");
    static inline const QString kPending = QStringLiteral("قيد المراجعة");
    static inline const QString kRegistered = QStringLiteral("تاريخ التسجيل");
    static inline const QString kLastUsed = QStringLiteral("آخر استخدام");
    static inline const QString kIp = QStringLiteral("عنوان IP");
    static inline const QString kDelete = QStringLiteral("حذف هذا الجهاز");

    DeviceCard(const DeviceRecord &device, bool removable, QWidget *parent = nullptr);

    const DeviceRecord &device() const { return m_device; }
    // Null when the device cannot be removed here.
    CustomButton *deleteButton() const { return m_delete; }
    // The information rows as shown: "label: value".
    QStringList infoTexts() const;

Q_SIGNALS:
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DeviceRecord m_device;
    CustomButton *m_delete = nullptr;
    QStringList m_infoTexts;
};
