/*
 * Reads display values out of the member record and makes edited copies of it. The text readers
 * share text(), while withUniversity and withPhoto copy the whole record and set one key, so an
 * existing profile stays as it was and the other keys survive the edit.
 */
#include "features/profile/models/member_profile.h"

MemberProfile MemberProfile::fromJson(const Json &record) {
    if (!record.is_object()) throw DecodeError(QStringLiteral("member: expected an object"));
    return MemberProfile(record);
}

std::optional<QString> MemberProfile::text(const char *key) const {
    return json::optString(m_record, key);
}

QString MemberProfile::displayName() const {
    // A blank value falls through to the next key: a name of two spaces with the username "ali"
    // gives "ali". The value found is returned untrimmed.
    for (const char *key : {"name", "username"}) {
        const std::optional<QString> value = text(key);
        if (value && !value->trimmed().isEmpty()) return *value;
    }
    return kDefaultName;
}

QString MemberProfile::phone() const {
    return text("phone").value_or(QString());
}

// A blank name is no name: the page shows "غير محدد" for it as for a missing one.
std::optional<QString> MemberProfile::university() const {
    const std::optional<QString> value = text("university");
    return value && !value->trimmed().isEmpty() ? value : std::nullopt;
}

std::optional<QString> MemberProfile::governorate() const {
    const std::optional<QString> value = text("governorate");
    return value && !value->trimmed().isEmpty() ? value : std::nullopt;
}

std::optional<QString> MemberProfile::photo() const {
    const std::optional<QString> value = text("photo");
    if (value && value->trimmed().isEmpty()) return std::nullopt;
    return value;
}

// Returns the raw value: a username held as the number 5 goes back as 5, where text() would read
// it as absent.
Json MemberProfile::usernameForEdit() const {
    const auto found = m_record.find("username");
    if (found == m_record.end() || found->is_null()) return nullptr;
    return *found;
}

MemberProfile MemberProfile::withUniversity(const QString &university) const {
    Json record = m_record;
    record["university"] = json::toStd(university);
    return MemberProfile(std::move(record));
}

MemberProfile MemberProfile::withPhoto(const std::optional<QString> &photo) const {
    Json record = m_record;
    // No photo is stored as JSON null, which photo() then reads as none.
    record["photo"] = photo ? Json(json::toStd(*photo)) : Json(nullptr);
    return MemberProfile(std::move(record));
}
