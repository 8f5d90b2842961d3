/*
 * Turns each operation on a member into one call below "members/" and checks the shape of the
 * answers it reads before handing a value on. Nothing is caught or cached here, so a failed call
 * surfaces in the caller's co_await.
 */
#include "features/profile/repositories/profile_repository.h"

#include "core/api/api_consumer.h"

namespace {
// With id "42" and tail "/avatar" this gives "members/42/avatar"; without a tail it names the
// record itself.
QString memberPath(const QString &memberId, const char *tail = "") {
    return QStringLiteral("members/") + memberId + QLatin1String(tail);
}
} // namespace

ProfileRepository::ProfileRepository(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

// The id is taken by value, as in the other coroutines here: the frame needs its own copy while it
// is suspended.
QCoro::Task<MemberProfile> ProfileRepository::getMember(QString memberId) {
    const Json answer = co_await m_api->get(memberPath(memberId));
    co_return MemberProfile::fromJson(answer);
}

QCoro::Task<int> ProfileRepository::getEnrollmentCount(QString memberId) {
    const Json answer = co_await m_api->get(memberPath(memberId, "/enrollments"));
    if (!answer.is_array()) throw DecodeError(QStringLiteral("enrollments: expected a list"));
    co_return int(answer.size());
}

QCoro::Task<> ProfileRepository::updateUniversity(QString memberId, Json username, QString university) {
    Json body = Json::object();
    body["username"] = std::move(username);
    body["university"] = json::toStd(university);
    co_await m_api->patch(memberPath(memberId), std::move(body));
}

QCoro::Task<std::optional<QString>> ProfileRepository::uploadAvatar(QString memberId, FormFile picture) {
    FormData form;
    form.addFile(QStringLiteral("avatar"), picture);
    const Json answer = co_await m_api->post(memberPath(memberId, "/avatar"), RequestBody(std::move(form)));
    if (!answer.is_object()) throw DecodeError(QStringLiteral("avatar: expected an object"));
    const auto photo = answer.find("photo");
    // A missing "photo" counts the same as a null one, while a number there is a DecodeError.
    if (photo == answer.end() || photo->is_null()) co_return std::nullopt;
    if (!photo->is_string()) throw DecodeError(QStringLiteral("avatar: \"photo\" is not a text"));
    co_return json::toQString(photo->get<std::string>());
}
