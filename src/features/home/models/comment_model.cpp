/*
 * Builds a comment from one JSON object, strict about the object itself and lenient about its
 * texts.
 */
#include "features/home/models/comment_model.h"

CommentModel::CommentModel(std::optional<QString> author, std::optional<QString> description, QString message)
    : m_author(std::move(author))
    , m_description(std::move(description))
    , m_message(std::move(message)) {}

CommentModel CommentModel::fromJson(const Json &object) {
    if (!object.is_object()) throw DecodeError(QStringLiteral("comment: expected an object"));
    std::optional<QString> author = json::optString(object, "name");
    // Reached also when "name" is present but null or not text, since that counts as absent too.
    if (!author) author = json::optString(object, "member_username");
    return CommentModel(std::move(author), json::optString(object, "description"),
                        json::optString(object, "message").value_or(QString()));
}
