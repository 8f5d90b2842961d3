/*
 * Turns the server's device list into records and their dates into display text. listFrom hands
 * the objects in the list to fromJson, which starts from a default record and overwrites just the
 * fields it can read, so an incomplete entry still yields a record.
 */
#include "features/profile/models/device_record.h"

#include <QDateTime>
#include <QLocale>

DeviceRecord DeviceRecord::fromJson(const Json &object) {
    DeviceRecord device;
    if (!object.is_object()) return device;
    if (const auto id = object.find("id"); id != object.end() && (id->is_number_integer() || id->is_string()))
        device.id = json::textOf(*id);
    device.name = json::optString(object, "device_name");
    device.type = json::optString(object, "device_type").value_or(QString());
    const auto approved = object.find("is_approved");
    // Only a JSON true approves the device; a missing key, a number or a text counts as not
    // approved.
    device.approved = approved != object.end() && approved->is_boolean() && approved->get<bool>();
    device.registeredAt = json::optString(object, "registered_at");
    device.lastUsedAt = json::optString(object, "last_used_at");
    device.ipAddress = json::optString(object, "ip_address");
    return device;
}

QList<DeviceRecord> DeviceRecord::listFrom(const Json &answer) {
    QList<DeviceRecord> devices;
    if (!answer.is_array()) return devices;
    for (const Json &element : answer)
        if (element.is_object()) devices.append(fromJson(element));
    return devices;
}

QString DeviceRecord::formatDate(const std::optional<QString> &iso) {
    if (!iso) return kNoDate;
    QDateTime at = QDateTime::fromString(*iso, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(*iso, Qt::ISODate);
    if (!at.isValid()) return *iso;
    // A text with a zone moves to local time: 2024-01-01T22:30:00Z on a machine at UTC+2 becomes
    // 2024/01/02 – 00:30.
    return QLocale(QLocale::Arabic).toString(at.toLocalTime(), QStringLiteral("yyyy/MM/dd – HH:mm"));
}
