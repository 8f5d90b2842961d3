#pragma once

#include "core/json/json.h"

#include <QString>

#include <memory>

// Where the machine's identity comes from. Each call throws std::exception when the platform
// cannot tell.
class DeviceInfoFacility {
public:
    virtual ~DeviceInfoFacility() = default;
    // Windows: the "MachineId" value under HKLM\SOFTWARE\Microsoft\SQMClient.
    // Elsewhere: the operating system's machine id.
    virtual QString machineId() = 0;
    virtual QString computerName() = 0;
};

// A description of this machine for the account endpoints.
struct DeviceInfo {
    QString deviceId;
    QString deviceType;
    QString deviceName;

    // {"deviceId", "deviceType", "deviceName"}, in that order.
    Json toJson() const;
};

// Who this machine is. Never fails: a facility failure gives a fixed fallback and a console line.
class DeviceService {
public:
    static inline const QString kDeviceType = QStringLiteral("desktop");
    static inline const QString kUnknownId = QStringLiteral("error-device");
    static inline const QString kUnknownName = QStringLiteral("Unknown Device");

    static QString getDeviceId();
    static QString getDeviceName();
    static DeviceInfo getDeviceInfo();

    // Tests: replace the platform facility (null restores the platform's).
    static void setFacility(std::shared_ptr<DeviceInfoFacility> facility);
};
