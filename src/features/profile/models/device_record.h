#pragma once

#include "core/json/json.h"

#include <QList>
#include <QString>

#include <optional>

// One device bound to the account, as "devices/my" lists it. Read leniently: a key of another
// JSON type counts as absent, so one odd field never hides the whole list.
struct DeviceRecord {
    static inline const QString kUnknownName = QStringLiteral("جهاز غير معروف");
    static inline const QString kPhoneKind = QStringLiteral("هاتف محمول");
    static inline const QString kComputerKind = QStringLiteral("كمبيوتر");
    static inline const QString kNoDate = QStringLiteral("—");

    std::optional<QString> id; // the text form of a number or a string
    std::optional<QString> name;
    QString type;
    bool approved = false;
    std::optional<QString> registeredAt;
    std::optional<QString> lastUsedAt;
    std::optional<QString> ipAddress;

    static DeviceRecord fromJson(const Json &object);
    // The elements of a list answer that are objects; anything but a list gives no devices.
    static QList<DeviceRecord> listFrom(const Json &answer);

    bool isMobile() const { return type == QLatin1String("mobile"); }
    QString displayName() const { return name.value_or(kUnknownName); }
    QString kindText() const { return isMobile() ? kPhoneKind : kComputerKind; }

    // An ISO 8601 date-time in the machine's local time as "yyyy/MM/dd – HH:mm" with Arabic locale
    // data; "—" when absent; a text that is no date is shown as it is.
    static QString formatDate(const std::optional<QString> &iso);
};
