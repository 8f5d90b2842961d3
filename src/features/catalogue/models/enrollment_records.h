#pragma once

#include "core/json/json.h"

#include <QSet>
#include <QString>

#include <optional>

// What the server says about the signed-in student and one course. Reading it never fails: an
// answer that is not an object means "not enrolled".
struct EnrollmentState {
    bool enrolled = false;
    // The ids of the ticked lessons in their decimal text form; none when the server sent none.
    std::optional<QSet<QString>> completedLessonIds;

    static EnrollmentState fromJson(const Json &body);
};

// The owner of a card code, as far as the server knows them; every field may be missing.
struct CouponMember {
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> phone;
    std::optional<QString> university;
    std::optional<QString> governorate;
};

// The verdict on a card code.
struct CouponCheck {
    bool valid = false; // only a boolean true accepts the code
    QString message;    // why it was refused
    std::optional<CouponMember> member;

    static CouponCheck fromJson(const Json &body);
};

// What a student fills in to enrol with a card code.
struct EnrollmentForm {
    qint64 courseId = 0;
    QString couponCode;
    QString firstName;
    QString lastName;
    QString phone;
    QString university;
    QString governorate;
    bool agreeTerms = false;
};

// A card order with its transfer receipt.
struct PurchaseRequest {
    qint64 paymentMethodId = 0;
    QString amount; // decimal text with a fractional part, e.g. "5.0"
    QString couponType;
    QString senderName;
    QString senderNumber;
    QString studentName;
    QString subject;
    QString university;
    QString phoneContact;
    QString governorate;
    QString address;
    QString imagePath; // the receipt picture on this computer
};

// Where a card order stands.
struct PurchaseStatus {
    enum class State { UnderReview, Approved, Rejected };
    static inline const QString kApproved = QStringLiteral("مكتمل");
    static inline const QString kRejected = QStringLiteral("مرفوض");

    State state = State::UnderReview;
    QString status; // the server's word for it
    std::optional<QString> couponCode;

    static PurchaseStatus fromJson(const Json &body);
};
