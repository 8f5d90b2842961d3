/*
 * Turns JSON objects of the instructor answers into typed records. Each fromJson first rejects a
 * value that is not an object, then copies keys through the shared readers of CaptainValues, which
 * give an empty optional for a missing key or an unusable type. A bad optional key therefore does
 * not fail a record; the course id is the one key whose absence throws.
 */
#include "features/captain/models/captain_records.h"

#include "features/captain/models/captain_stats.h"

using CaptainValues::dateTimeOf;
using CaptainValues::optText;

namespace {
// The second argument leads the message, so a list in place of a course reads "course: expected an
// object, got array".
void requireObject(const Json &value, const char *what) {
    if (!value.is_object())
        throw DecodeError(QStringLiteral("%1: expected an object, got %2")
                              .arg(QLatin1String(what), QLatin1String(value.type_name())));
}
} // namespace

CaptainMember CaptainMember::fromJson(const Json &object) {
    requireObject(object, "member");
    CaptainMember member;
    member.name = optText(object, "name");
    member.username = optText(object, "username");
    member.photo = optText(object, "photo");
    member.banner = optText(object, "banner");
    member.specialty = optText(object, "specialty");
    member.role = optText(object, "role");
    member.bio = optText(object, "bio");
    member.university = optText(object, "university");
    member.governorate = optText(object, "governorate");
    member.phone = optText(object, "phone");
    member.createdAt = dateTimeOf(optText(object, "created_at"));
    return member;
}

CaptainCourse CaptainCourse::fromJson(const Json &object) {
    requireObject(object, "course");
    // A missing id has to stop here: the field's default of 0 would otherwise pass for a course's
    // id.
    const std::optional<qint64> id = json::optInt(object, "id");
    if (!id) throw DecodeError(QStringLiteral("course: \"id\" must be an integer"));
    CaptainCourse course;
    course.id = *id;
    course.title = optText(object, "title");
    course.teacherName = optText(object, "teacher_name");
    course.teacherImage = optText(object, "teacher_image");
    course.featuredImage = optText(object, "featured_image");
    course.price = optText(object, "price");
    return course;
}

AnnouncementRecord AnnouncementRecord::fromJson(const Json &object) {
    requireObject(object, "announcement");
    AnnouncementRecord announcement;
    announcement.title = optText(object, "title");
    announcement.content = optText(object, "content");
    announcement.courseTitle = optText(object, "course_title");
    return announcement;
}

PayoutMethod PayoutMethod::fromJson(const Json &object) {
    requireObject(object, "payment method");
    PayoutMethod method;
    method.name = optText(object, "name");
    // True, 1 and 1.0 make the method active; 2, null and the text "1" leave it inactive, as does
    // a missing key.
    if (const auto it = object.find("is_active"); it != object.end())
        method.isActive =
            (it->is_boolean() && it->get<bool>()) || (it->is_number() && it->get<double>() == 1);
    return method;
}

WithdrawalRecord WithdrawalRecord::fromJson(const Json &object) {
    requireObject(object, "withdrawal");
    WithdrawalRecord withdrawal;
    withdrawal.status = optText(object, "status");
    withdrawal.method = optText(object, "method");
    withdrawal.amount = optText(object, "amount");
    withdrawal.createdAtText = optText(object, "created_at");
    // Text that does not parse leaves createdAt empty, while createdAtText still holds it for
    // dayText().
    withdrawal.createdAt = dateTimeOf(withdrawal.createdAtText);
    return withdrawal;
}

QString WithdrawalRecord::dayText() const {
    const QString text = createdAtText.value_or(QString());
    // With the first "T" at position 10, the first 10 characters are kept. A missing value gives
    // an empty text.
    const qsizetype t = text.indexOf(u'T');
    return t < 0 ? text : text.left(t);
}
