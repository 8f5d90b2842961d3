/*
 * Builds a category from one JSON object: the object's shape is checked first, then the three
 * fields are read straight into the constructor, so a bad field throws before a model exists.
 */
#include "features/home/models/category_model.h"

#include "core/json/record_fields.h"

CategoryModel::CategoryModel(qint64 id, QString name, std::optional<QString> image)
    : m_id(id)
    , m_name(std::move(name))
    , m_image(std::move(image)) {}

CategoryModel CategoryModel::fromJson(const Json &object) {
    const QString what = QStringLiteral("category");
    json::requireObject(object, what);
    return CategoryModel(json::requireInt(object, "id", what), json::requireText(object, "name", what),
                         json::optionalText(object, "image", what));
}
