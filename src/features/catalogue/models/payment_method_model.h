#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

// One way of paying for a card: the account to transfer to, and whether it is offered now.
class PaymentMethodModel {
public:
    PaymentMethodModel(qint64 id, QString name, QString details, std::optional<QString> icon, bool active);

    // Throws DecodeError without an integer "id" or a text "name". "is_active" is true only for
    // the number 1 or the boolean true.
    static PaymentMethodModel fromJson(const Json &object);

    qint64 id() const { return m_id; }
    const QString &name() const { return m_name; }
    const QString &details() const { return m_details; }
    const std::optional<QString> &icon() const { return m_icon; }
    bool isActive() const { return m_active; }

    bool operator==(const PaymentMethodModel &) const = default;

private:
    qint64 m_id;
    QString m_name;
    QString m_details;
    std::optional<QString> m_icon;
    bool m_active;
};
