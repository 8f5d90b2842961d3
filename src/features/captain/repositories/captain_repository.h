#pragma once

#include "core/api/form_data.h"
#include "core/json/json.h"
#include "features/captain/models/captain_records.h"
#include "features/captain/models/captain_stats.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class ApiConsumer;

// An operation on the signed-in member's record was asked for while nobody is signed in.
class NoSignedInMember : public std::runtime_error {
public:
    NoSignedInMember()
        : std::runtime_error("no member is signed in") {}
};

// The instructor side's endpoints: statistics, the member record and its pictures, courses,
// announcements, payment methods and withdrawals. Catches nothing: request failures reach the
// caller as the backend client throws them; an answer of the wrong shape (an object where a list
// belongs, or the reverse) is a DecodeError.
class CaptainRepository {
public:
    struct ProfileChanges {
        QString name;
        QString governorate;
        QString specialty;
        QString bio;
    };

    explicit CaptainRepository(std::shared_ptr<ApiConsumer> api);

    // GET "captain/stats"; "startDate" and "endDate" ("yyyy-MM-dd") are sent only when given.
    QCoro::Task<CaptainStats> getStats(std::optional<QDate> start = std::nullopt,
                                       std::optional<QDate> end = std::nullopt);

    // The member operations take the member id; without one they use the signed-in member's
    // (NoSignedInMember when there is none).
    QCoro::Task<CaptainMember> getCaptainProfile(std::optional<QString> memberId = std::nullopt);
    QCoro::Task<> updateCaptainProfile(ProfileChanges changes,
                                       std::optional<QString> memberId = std::nullopt);
    // Each returns the new picture's address ("photo", else "avatar"; "banner"), or nothing when
    // the answer names none.
    QCoro::Task<std::optional<QString>> uploadAvatar(FormFile file,
                                                     std::optional<QString> memberId = std::nullopt);
    QCoro::Task<std::optional<QString>> uploadBanner(FormFile file,
                                                     std::optional<QString> memberId = std::nullopt);

    QCoro::Task<std::vector<CaptainCourse>> getMyCourses();
    QCoro::Task<std::vector<AnnouncementRecord>> getAnnouncements();
    // For all students when courseId is absent: the body then has no "course_id" key at all.
    QCoro::Task<> addAnnouncement(QString content, std::optional<qint64> courseId, QString title);
    QCoro::Task<std::vector<PayoutMethod>> getPaymentMethods();
    QCoro::Task<std::vector<WithdrawalRecord>> getWithdrawalHistory();
    QCoro::Task<> requestWithdrawal(QString accountDetails, QString method, double amount);

    // "members/" followed by the id.
    static QString memberPath(const QString &memberId);
    // The query of getStats().
    static Json statsQuery(const std::optional<QDate> &start, const std::optional<QDate> &end);

private:
    QCoro::Task<QString> resolveMember(std::optional<QString> memberId);

    std::shared_ptr<ApiConsumer> m_api;
};
