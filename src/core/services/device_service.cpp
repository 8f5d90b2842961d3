/*
 * Describes this machine by an id, a fixed type and a name. DeviceService asks a replaceable
 * facility kept in one process-wide slot; the facility throws when a value is missing, and
 * DeviceService turns that into a fallback text and a warning.
 */
#include "core/services/device_service.h"

#include "core/errors/failure_text.h"

#include <QSysInfo>
#include <QtDebug>

#ifdef Q_OS_WIN
#include <QSettings>
#endif

#include <stdexcept>

namespace {

class PlatformDeviceInfo : public DeviceInfoFacility {
public:
    QString machineId() override {
#ifdef Q_OS_WIN
        const QSettings registry(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\SQMClient"),
                                 QSettings::NativeFormat);
        const QString id = registry.value(QStringLiteral("MachineId")).toString();
#else
        const QString id = QString::fromUtf8(QSysInfo::machineUniqueId());
#endif
        // Blank text counts as missing, so it ends in the fallback; a usable id is returned
        // untrimmed.
        if (id.trimmed().isEmpty()) throw std::runtime_error("the machine identifier is not available");
        return id;
    }

    QString computerName() override {
        const QString name = QSysInfo::machineHostName();
        if (name.trimmed().isEmpty()) throw std::runtime_error("the computer name is not available");
        return name;
    }
};

// The one slot that facility() reads and setFacility() writes. It is empty until one of them fills
// it.
std::shared_ptr<DeviceInfoFacility> &facilitySlot() {
    static std::shared_ptr<DeviceInfoFacility> facility;
    return facility;
}

// Created at first use.
DeviceInfoFacility &facility() {
    // An empty slot is filled here, which is why setting a null facility brings the platform's
    // back at the next call.
    if (!facilitySlot()) facilitySlot() = std::make_shared<PlatformDeviceInfo>();
    return *facilitySlot();
}

} // namespace

Json DeviceInfo::toJson() const {
    Json object = Json::object();
    object["deviceId"] = json::toStd(deviceId);
    object["deviceType"] = json::toStd(deviceType);
    object["deviceName"] = json::toStd(deviceName);
    return object;
}

QString DeviceService::getDeviceId() {
    try {
        return facility().machineId();
    } catch (...) {
        qWarning().noquote() << "DeviceService.getDeviceId error: " + failureText(std::current_exception());
        return kUnknownId;
    }
}

QString DeviceService::getDeviceName() {
    try {
        return facility().computerName();
    } catch (...) {
        qWarning().noquote() << "DeviceService.getDeviceName error: " + failureText(std::current_exception());
        return kUnknownName;
    }
}

// The two lookups fail independently: a machine without an id but with a name gives kUnknownId
// beside its real name.
DeviceInfo DeviceService::getDeviceInfo() {
    DeviceInfo info;
    info.deviceId = getDeviceId();
    info.deviceType = kDeviceType;
    info.deviceName = getDeviceName();
    return info;
}

void DeviceService::setFacility(std::shared_ptr<DeviceInfoFacility> facility) {
    facilitySlot() = std::move(facility);
}
