#pragma once

#include "core/json/json.h"

#include <QString>

#include <optional>

// The signed-in student's member record as the profile page shows it. The record is kept as the
// server sent it (the user name goes back to the server unchanged on an edit); the readers give
// the page's fall-backs. A key of another JSON type than text counts as absent.
class MemberProfile {
public:
    static inline const QString kDefaultName = QStringLiteral("طالب");
    static inline const QString kUnset = QStringLiteral("غير محدد");

    // Throws DecodeError when the answer is not a JSON object.
    static MemberProfile fromJson(const Json &record);

    const Json &record() const { return m_record; }

    // `name`, else `username`, else "طالب" (an empty text counts as absent).
    QString displayName() const;
    // The empty text when absent.
    QString phone() const;
    // None when absent or blank.
    std::optional<QString> university() const;
    std::optional<QString> governorate() const;
    std::optional<QString> photo() const;
    // The user name as it goes back on an edit: the record's value, or null when it has none.
    Json usernameForEdit() const;

    MemberProfile withUniversity(const QString &university) const;
    MemberProfile withPhoto(const std::optional<QString> &photo) const;

private:
    explicit MemberProfile(Json record)
        : m_record(std::move(record)) {}
    std::optional<QString> text(const char *key) const;

    Json m_record;
};
