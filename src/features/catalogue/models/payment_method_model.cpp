/*
 * Decodes a payment method from JSON, strict about its id and name but lenient about its active
 * flag, which falls back to inactive instead of throwing.
 */
#include "features/catalogue/models/payment_method_model.h"

#include "core/json/record_fields.h"

PaymentMethodModel::PaymentMethodModel(qint64 id, QString name, QString details, std::optional<QString> icon,
                                       bool active)
    : m_id(id)
    , m_name(std::move(name))
    , m_details(std::move(details))
    , m_icon(std::move(icon))
    , m_active(active) {}

namespace {

// Accepts the flag as a boolean or a number: true, 1 and 1.0 are active, while 2, "1", null and a
// missing key are not. The type tests come first because get() throws on a mismatched type.
bool activeFlag(const Json &object) {
    const auto it = object.find("is_active");
    if (it == object.end()) return false;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer()) return it->get<qint64>() == 1;
    if (it->is_number_float()) return it->get<double>() == 1.0;
    return false;
}

} // namespace

PaymentMethodModel PaymentMethodModel::fromJson(const Json &object) {
    const QString what = QStringLiteral("payment method");
    json::requireObject(object, what);
    return PaymentMethodModel(json::requireInt(object, "id", what), json::requireText(object, "name", what),
                              json::optionalText(object, "details", what).value_or(QString()),
                              json::optionalText(object, "icon", what), activeFlag(object));
}
