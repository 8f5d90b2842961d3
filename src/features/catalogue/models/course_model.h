#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

// One course of the catalogue, as the course lists and the course page show it.
class CourseModel {
public:
    struct Fields {
        qint64 id = 0;
        QString title;
        std::optional<QString> description;
        std::optional<QString> featuredImage;
        std::optional<QString> price;
        std::optional<QString> teacherName;
        std::optional<QString> teacherImage;
    };

    explicit CourseModel(Fields fields);

    // Throws DecodeError when "id" is missing or not an integer, or a key holds a type the record
    // cannot take ("price_type" anything but text, a picture or name that is not text).
    static CourseModel fromJson(const Json &object);

    qint64 id() const { return m_f.id; }
    const QString &title() const { return m_f.title; }
    const std::optional<QString> &description() const { return m_f.description; }
    // A full address or a path on the platform's server.
    const std::optional<QString> &featuredImage() const { return m_f.featuredImage; }
    // The price exactly as the server wrote it: 5 -> "5", 10.0 -> "10.0", "0.00" -> "0.00".
    const std::optional<QString> &price() const { return m_f.price; }
    const std::optional<QString> &teacherName() const { return m_f.teacherName; }
    const std::optional<QString> &teacherImage() const { return m_f.teacherImage; }

    // No price, or exactly "0" ("0.0" and "0.00" are prices).
    bool isFree() const { return !m_f.price || *m_f.price == QLatin1String("0"); }
    // False when the server's price is not an amount (negative, not a number, "1e+308", absurdly
    // large): the price is then unknown, never shown, and the course cannot be bought until a
    // real one comes.
    bool isPriceKnown() const { return !m_f.price || isAmount(*m_f.price); }

    // A finite amount of at least zero written in plain digits, below a million.
    static bool isAmount(const QString &text);

    bool operator==(const CourseModel &other) const;

private:
    Fields m_f;
};
