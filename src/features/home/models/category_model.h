#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

// One university or one department (college).
class CategoryModel {
public:
    CategoryModel(qint64 id, QString name, std::optional<QString> image = std::nullopt);

    // Throws DecodeError when "id" is missing or not an integer, "name" is missing or not text,
    // or a present "image" is not text.
    static CategoryModel fromJson(const Json &object);

    qint64 id() const { return m_id; }
    const QString &name() const { return m_name; }
    // A full address, or a path on the platform's server; none when the server gave none.
    const std::optional<QString> &image() const { return m_image; }

    bool operator==(const CategoryModel &) const = default;

private:
    qint64 m_id;
    QString m_name;
    std::optional<QString> m_image;
};
