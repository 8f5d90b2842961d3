#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The bearer token in the encrypted store, under "token".
class SecureCacheHelper {
public:
    static inline const QString kKey = QStringLiteral("token");

    QCoro::Task<> saveData(QString token) const;
    QCoro::Task<std::optional<QString>> getData() const;
    QCoro::Task<> removeData() const;
};
