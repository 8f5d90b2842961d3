/*
 * Translates account operations into HTTP calls through the shared ApiConsumer and reads the JSON
 * that comes back. Sign-in and a confirmed registration both end in signInWith(), which checks the
 * answer, stores the user through AuthHelper and then updates the push token. The other operations
 * return a message, a token or a list, or complete without a value. Nothing is caught here, so
 * errors from the calls and from decoding reach the pages.
 */
#include "features/auth/repositories/auth_repository.h"

#include "core/api/api_consumer.h"
#include "core/api/end_point.h"
#include "core/cache/auth_helper.h"
#include "core/services/device_service.h"
#include "core/services/fcm_service.h"

namespace {

// A JSON object of text values: fields("phone", phone, "code", code).
void addFields(Json &) {}

// Takes one key and value, then calls itself with the rest until the empty overload ends the
// recursion. fields("phone", p, "code", c) takes two steps and gives two members. A key without a
// value does not compile.
template <typename... Rest>
void addFields(Json &body, const char *key, const QString &value, const Rest &...rest) {
    // Assignment by key means that a repeated key keeps its last value.
    body[key] = json::toStd(value);
    addFields(body, rest...);
}

// Starting from an explicit object makes a call without arguments give {} and not null.
template <typename... Args> Json fields(const Args &...args) {
    Json body = Json::object();
    addFields(body, args...);
    return body;
}

// A key that must be a string when present; null and absent give nothing.
std::optional<QString> nullableString(const Json &object, const char *key) {
    // For "role", null or no key gives nullopt, "x" gives that text, and 5 throws a DecodeError,
    // so a wrong type is not mistaken for a missing value.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return std::nullopt;
    if (!it->is_string())
        throw DecodeError(QStringLiteral("the field \"%1\" is not text").arg(QLatin1String(key)));
    return json::toQString(it->get_ref<const std::string &>());
}

// The id may be sent as text or as a number, so 42 and "42" are both accepted. Anything else, null
// included, throws, because a user cannot be stored without an id.
QString memberId(const Json &member) {
    const auto it = member.find("id");
    if (it == member.end() || !(it->is_string() || it->is_number()))
        throw DecodeError(QStringLiteral("the member has no id"));
    return json::textOf(*it);
}

// The answer's "message", or the operation's own text when there is none.
QString messageOr(const Json &answer, const QString &fallback) {
    return json::optText(answer, "message").value_or(fallback);
}

} // namespace

AuthRepository::AuthRepository(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

// The texts are taken by value, here and in the other coroutines: a reference could outlive the
// caller's string while the request is pending.
QCoro::Task<AuthRepository::LoginResult> AuthRepository::login(QString identity, QString password) {
    const DeviceInfo device = DeviceService::getDeviceInfo();
    const Json body = fields("identity", identity, "password", password, "deviceId", device.deviceId,
                             "deviceType", device.deviceType, "deviceName", device.deviceName);
    const Json answer = co_await m_api->post(QStringLiteral("auth/login"), body);
    co_return co_await signInWith(answer);
}

// Owns its copy of the answer, which keeps the reference to the member valid across the awaits
// below. All fields are read before anything is stored, so an answer that cannot be decoded leaves
// the signed-in state unchanged.
QCoro::Task<AuthRepository::LoginResult> AuthRepository::signInWith(Json answer) {
    if (!answer.is_object()) throw DecodeError(QStringLiteral("the sign-in answer is not an object"));
    const auto memberIt = answer.find("member");
    if (memberIt == answer.end() || !memberIt->is_object())
        throw DecodeError(QStringLiteral("the sign-in answer has no member"));
    const Json &member = *memberIt;

    AuthHelper::SignIn signIn;
    signIn.id = memberId(member);
    const std::optional<QString> role = nullableString(member, "role");
    signIn.role = role.value_or(Roles::student);
    const std::optional<QString> name = nullableString(member, "name");
    // Falls back from name to username to kDefaultName. Only null or absent moves on to the next:
    // an empty name is kept as it is.
    signIn.name = name ? *name : nullableString(member, "username").value_or(kDefaultName);
    signIn.phone = nullableString(member, "phone").value_or(QString());
    signIn.photo = nullableString(member, "photo");
    signIn.bio = nullableString(member, "bio");
    signIn.email = nullableString(member, "email");
    signIn.specialty = nullableString(member, "specialty");
    signIn.status = nullableString(member, "status");
    // The token is read from the top of the answer, beside the member and not inside it.
    signIn.token = nullableString(answer, "accessToken");

    // Built before signIn is moved away. A missing status becomes active only in this result; the
    // stored user keeps it empty.
    const LoginResult result{signIn.role, signIn.status.value_or(Statuses::active)};
    co_await AuthHelper::login(std::move(signIn));
    // Comes after the stored sign-in, so the push token is updated for the user who has just
    // signed in.
    co_await FCMService::updateToken();
    co_return result;
}

// The trailing underscore is needed because register is a reserved word in C++.
QCoro::Task<QString> AuthRepository::register_(QString username, QString phone, QString password) {
    const Json answer = co_await m_api->post(
        QStringLiteral("auth/register"), fields("username", username, "phone", phone, "password", password));
    co_return messageOr(answer, kRegisteredMessage);
}

QCoro::Task<> AuthRepository::verifyRegisterOtp(QString phone, QString code) {
    // With this computer, as a sign-in sends it: the account's first device is the one it was
    // confirmed on, so "أجهزتي" lists it at once.
    const DeviceInfo device = DeviceService::getDeviceInfo();
    const Json answer =
        co_await m_api->post(QStringLiteral("auth/register/verify"),
                             fields("phone", phone, "code", code, "deviceId", device.deviceId, "deviceType",
                                    device.deviceType, "deviceName", device.deviceName));
    // The role and status that come back are not used: the caller only needs to know that the
    // sign-in was stored.
    co_await signInWith(answer);
}

QCoro::Task<QString> AuthRepository::resendRegisterOtp(QString phone) {
    const Json answer = co_await m_api->post(QStringLiteral("auth/register/resend"), fields("phone", phone));
    co_return messageOr(answer, kResentMessage);
}

QCoro::Task<> AuthRepository::cancelRegisterAccount(QString phone) {
    // The answer's content is ignored; completing without an exception is the sign of success.
    co_await m_api->post(QStringLiteral("/auth/register/cancel"), fields("phone", phone));
}

QCoro::Task<QString> AuthRepository::forgotPassword(QString identity) {
    const Json answer =
        co_await m_api->post(QStringLiteral("auth/forgot-password/request"), fields("identity", identity));
    co_return messageOr(answer, kCodeSentMessage);
}

QCoro::Task<QString> AuthRepository::verifyOtp(QString identity, QString code) {
    const Json answer = co_await m_api->post(QStringLiteral("auth/forgot-password/verify"),
                                             fields("identity", identity, "code", code));
    const auto token = json::optString(answer, "resetToken");
    // Throwing here keeps the code page from opening the new-password page without a usable token.
    if (!token) throw DecodeError(QStringLiteral("the answer has no reset token"));
    co_return *token;
}

QCoro::Task<QString> AuthRepository::resetPassword(QString resetToken, QString newPassword) {
    const Json answer = co_await m_api->post(QStringLiteral("auth/forgot-password/reset"),
                                             fields("resetToken", resetToken, "newPassword", newPassword));
    co_return messageOr(answer, kPasswordChangedMessage);
}

// A non-const local is returned, so the list can be moved out instead of copied.
QCoro::Task<Json> AuthRepository::getMyDevices() {
    Json answer = co_await m_api->get(QStringLiteral("devices/my"));
    if (!answer.is_array()) co_return Json::array();
    co_return answer;
}

QCoro::Task<> AuthRepository::deleteMyDevice(QString id) {
    co_await m_api->delete_(EndPoint::deleteMyDevice(id));
}

QCoro::Task<> AuthRepository::requestNewDevice() {
    const DeviceInfo device = DeviceService::getDeviceInfo();
    // This endpoint's keys are written with underscores, unlike "deviceId" and its companions in
    // the sign-in body, so the two bodies cannot be shared.
    const Json body = fields("device_id", device.deviceId, "device_type", device.deviceType, "device_name",
                             device.deviceName);
    co_await m_api->post(QStringLiteral("devices/request"), body);
}
