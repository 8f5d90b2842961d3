#pragma once

#include "core/json/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The records of the instructor side, with the keys its pages read. Each reads an object whose keys
// are all optional (texts also as numbers); an element that is not an object is a DecodeError.

// The instructor's member record (answer of GET members/ID).
class CaptainMember {
public:
    static CaptainMember fromJson(const Json &object);

    std::optional<QString> name, username, photo, banner, specialty, role, bio, university, governorate,
        phone;
    std::optional<QDateTime> createdAt;
};

// One of the instructor's courses.
class CaptainCourse {
public:
    // Also throws DecodeError when "id" is missing or not an integer: a course is opened by it.
    static CaptainCourse fromJson(const Json &object);

    qint64 id = 0;
    std::optional<QString> title, teacherName, teacherImage, featuredImage, price;
};

// An announcement to the students of one course, or to all of them (no course title).
class AnnouncementRecord {
public:
    static AnnouncementRecord fromJson(const Json &object);

    std::optional<QString> title, content, courseTitle;
};

// A way to be paid out: the instructor side reads only its name and whether it is active.
class PayoutMethod {
public:
    static PayoutMethod fromJson(const Json &object);

    std::optional<QString> name;
    bool isActive = false; // "is_active" 1 or true
};

// One withdrawal request and how it went.
class WithdrawalRecord {
public:
    static inline const QString kPending = QStringLiteral("pending");
    static inline const QString kCompleted = QStringLiteral("completed");

    static WithdrawalRecord fromJson(const Json &object);

    std::optional<QString> status, method, amount;
    std::optional<QDateTime> createdAt;
    std::optional<QString> createdAtText; // "created_at" as the server wrote it

    // The day part of "created_at": its text up to the first "T" (all of it when there is none).
    QString dayText() const;
};
