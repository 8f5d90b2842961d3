#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

// One public comment (an opinion shown on the home page). Every text is optional on the wire;
// what the card shows in place of a missing one is the card's business.
class CommentModel {
public:
    CommentModel(std::optional<QString> author = std::nullopt,
                 std::optional<QString> description = std::nullopt, QString message = {});

    // Throws DecodeError when `object` is not an object. A text that is missing, null or not a
    // string counts as absent: one odd field must not hide the whole opinion.
    static CommentModel fromJson(const Json &object);

    // "name", else "member_username".
    const std::optional<QString> &author() const { return m_author; }
    // Who the author is ("description").
    const std::optional<QString> &description() const { return m_description; }
    // Empty when the server gave none.
    const QString &message() const { return m_message; }

    bool operator==(const CommentModel &) const = default;

private:
    std::optional<QString> m_author;
    std::optional<QString> m_description;
    QString m_message;
};
