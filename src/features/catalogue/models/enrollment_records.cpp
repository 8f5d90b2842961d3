/*
 * Reads the server's answers about enrolment, card codes and card orders. Unclear answers fall
 * back to the cautious result: not enrolled, not valid, or still under review. Code owner details
 * are the exception, as a wrongly typed field there throws.
 */
#include "features/catalogue/models/enrollment_records.h"

#include "core/json/record_fields.h"

EnrollmentState EnrollmentState::fromJson(const Json &body) {
    EnrollmentState state;
    if (!body.is_object()) return state;
    const auto enrolled = body.find("enrolled");
    // The type is tested before get<bool>(), which would throw on another type; 1 or "true"
    // therefore counts as not enrolled.
    state.enrolled = enrolled != body.end() && enrolled->is_boolean() && enrolled->get<bool>();
    if (const auto ids = body.find("completed_lesson_ids"); ids != body.end() && ids->is_array()) {
        QSet<QString> completed;
        for (const Json &id : *ids) {
            // Integers and strings end up in one text form, so 12 and "12" are a single entry.
            // Entries of other types are skipped without failing the answer.
            if (id.is_number_integer() || id.is_string()) completed.insert(json::textOf(id));
        }
        // Set even when the list is empty, which keeps "no lesson ticked" apart from "no list
        // sent".
        state.completedLessonIds = std::move(completed);
    }
    return state;
}

CouponCheck CouponCheck::fromJson(const Json &body) {
    CouponCheck check;
    if (!body.is_object()) return check;
    const auto valid = body.find("valid");
    check.valid = valid != body.end() && valid->is_boolean() && valid->get<bool>();
    check.message = json::optString(body, "message").value_or(QString());
    // The code's owner fills the enrolment form: a field of another type than text is an answer
    // the form cannot take, and the check fails as a whole.
    if (const auto member = body.find("member"); member != body.end() && member->is_object()) {
        const QString what = QStringLiteral("card code owner");
        check.member = CouponMember{
            json::optionalText(*member, "first_name", what), json::optionalText(*member, "last_name", what),
            json::optionalText(*member, "phone", what), json::optionalText(*member, "university", what),
            json::optionalText(*member, "governorate", what)};
    }
    return check;
}

PurchaseStatus PurchaseStatus::fromJson(const Json &body) {
    PurchaseStatus status;
    status.status = json::optText(body, "status").value_or(QString());
    // Only these two exact words change the state; any other text, or none, leaves the default
    // UnderReview while status keeps the server's word.
    if (status.status == kApproved)
        status.state = State::Approved;
    else if (status.status == kRejected)
        status.state = State::Rejected;
    status.couponCode = json::optString(body, "assigned_coupon_code");
    return status;
}
