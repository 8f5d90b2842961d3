#pragma once

#include <QString>

// Paths built from a value. The rest are written by the repositories that own them.
namespace EndPoint {

inline QString deleteMyDevice(const QString &id) {
    return QStringLiteral("devices/my/") + id;
}

} // namespace EndPoint
