#include "features/home/models/category_model.h"

CategoryModel::CategoryModel(qint64 id, QString name, std::optional<QString> image)
    : m_id(id)
    , m_name(std::move(name))
    , m_image(std::move(image)) {}

CategoryModel CategoryModel::fromJson(const Json &object) {
    if (!object.is_object()) throw DecodeError(QStringLiteral("category: expected an object"));

    const auto id = object.find("id");
    if (id == object.end() || !id->is_number_integer())
        throw DecodeError(QStringLiteral("category: \"id\" must be an integer"));
    if (id->is_number_unsigned() && id->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        throw DecodeError(QStringLiteral("category: \"id\" is out of range"));

    const auto name = object.find("name");
    if (name == object.end() || !name->is_string())
        throw DecodeError(QStringLiteral("category: \"name\" must be text"));

    std::optional<QString> image;
    if (const auto it = object.find("image"); it != object.end() && !it->is_null()) {
        if (!it->is_string()) throw DecodeError(QStringLiteral("category: \"image\" must be text"));
        image = json::toQString(it->get_ref<const std::string &>());
    }
    return CategoryModel(id->get<qint64>(), json::toQString(name->get_ref<const std::string &>()),
                         std::move(image));
}
