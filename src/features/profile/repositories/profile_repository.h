#pragma once

#include "core/api/form_data.h"
#include "core/json/json.h"
#include "features/profile/models/member_profile.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ApiConsumer;

// The signed-in member's own record: reading it, the number of enrolments, the university or
// school name and the profile picture. Every failure of the exchange reaches the caller as the
// backend client's ServerException, an answer that cannot be read as a DecodeError.
class ProfileRepository {
public:
    explicit ProfileRepository(std::shared_ptr<ApiConsumer> api);

    QCoro::Task<MemberProfile> getMember(QString memberId);
    // The length of the enrolments list (a DecodeError when the answer is no list).
    QCoro::Task<int> getEnrollmentCount(QString memberId);
    // Sends the user name back as the record holds it (null when it has none) with the new text.
    QCoro::Task<> updateUniversity(QString memberId, Json username, QString university);
    // Uploads the picture as the form part "avatar"; gives the stored picture's address (none
    // when the server answers null).
    QCoro::Task<std::optional<QString>> uploadAvatar(QString memberId, FormFile picture);

private:
    std::shared_ptr<ApiConsumer> m_api;
};
