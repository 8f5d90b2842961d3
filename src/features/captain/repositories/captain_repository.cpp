/*
 * Turns each instructor operation into a call on the shared API client and decodes the answer into
 * the captain records. Member operations first settle whose id to use, then build the path from
 * it, and only then send. List answers all pass through one decoder that names the path and the
 * failing element, while picture uploads check for an object before reading an address from it.
 * The client is the only state held, so the operations need no particular order among themselves.
 */
#include "features/captain/repositories/captain_repository.h"

#include "core/api/api_consumer.h"
#include "core/cache/auth_helper.h"

namespace {

// Capital MM is the month in Qt's format strings; lower-case mm would be read as minutes. 5 March
// 2024 becomes "2024-03-05".
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Decodes all or nothing: one bad element discards the records read before it, so a caller never
// gets a shortened list. An empty array gives an empty vector, not an error.
template <typename Record> std::vector<Record> listOf(const Json &answer, const QString &path) {
    if (!answer.is_array())
        throw DecodeError(
            QStringLiteral("%1: expected a list, got %2").arg(path, QLatin1String(answer.type_name())));
    std::vector<Record> records;
    records.reserve(answer.size());
    for (std::size_t i = 0; i < answer.size(); ++i) {
        try {
            records.push_back(Record::fromJson(answer[i]));
        } catch (const DecodeError &e) {
            // Rethrown with the path and the zero-based position, so "captain/courses: element 2:
            // ..." points at the third entry.
            throw DecodeError(QStringLiteral("%1: element %2: %3").arg(path).arg(i).arg(e.message()));
        }
    }
    return records;
}

// Guards the key lookups that follow it; the path serves only the error message.
void requireObject(const Json &answer, const QString &path) {
    if (!answer.is_object())
        throw DecodeError(
            QStringLiteral("%1: expected an object, got %2").arg(path, QLatin1String(answer.type_name())));
}

} // namespace

CaptainRepository::CaptainRepository(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

// The id "42" gives "members/42", with no trailing slash because the uploads append "/avatar" or
// "/banner" themselves.
QString CaptainRepository::memberPath(const QString &memberId) {
    return QStringLiteral("members/") + memberId;
}

// Starts as an object so that it stays one when neither date is given. The two bounds are
// independent: a start alone yields only "startDate".
Json CaptainRepository::statsQuery(const std::optional<QDate> &start, const std::optional<QDate> &end) {
    Json query = Json::object();
    if (start) query["startDate"] = json::toStd(start->toString(kDateFormat));
    if (end) query["endDate"] = json::toStd(end->toString(kDateFormat));
    return query;
}

QCoro::Task<CaptainStats> CaptainRepository::getStats(std::optional<QDate> start, std::optional<QDate> end) {
    co_return CaptainStats::fromJson(
        co_await m_api->get(QStringLiteral("captain/stats"), statsQuery(start, end)));
}

// A given id is returned as it stands, without asking AuthHelper; only an absent one falls back to
// the signed-in member.
QCoro::Task<QString> CaptainRepository::resolveMember(std::optional<QString> memberId) {
    if (memberId) co_return *memberId;
    // Completes at once once the signed-in state is loaded, so the request that follows still
    // starts before the caller's first suspension.
    const std::optional<QString> signedIn = co_await AuthHelper::getMemberId();
    // An empty id counts as nobody signed in, since it would otherwise produce the bare path
    // "members/".
    if (!signedIn || signedIn->isEmpty()) throw NoSignedInMember();
    co_return *signedIn;
}

QCoro::Task<CaptainMember> CaptainRepository::getCaptainProfile(std::optional<QString> memberId) {
    // Resolved before the request is made, so NoSignedInMember is thrown without anything having
    // been sent for the profile.
    const QString path = memberPath(co_await resolveMember(std::move(memberId)));
    co_return CaptainMember::fromJson(co_await m_api->get(path));
}

QCoro::Task<> CaptainRepository::updateCaptainProfile(ProfileChanges changes,
                                                      std::optional<QString> memberId) {
    const QString path = memberPath(co_await resolveMember(std::move(memberId)));
    // All four fields are sent every time. One left unset goes out as an empty string rather than
    // being omitted, so the caller has to fill in the unchanged values too.
    Json body = Json::object();
    body["name"] = json::toStd(changes.name);
    body["governorate"] = json::toStd(changes.governorate);
    body["specialty"] = json::toStd(changes.specialty);
    body["bio"] = json::toStd(changes.bio);
    co_await m_api->patch(path, std::move(body));
}

QCoro::Task<std::optional<QString>> CaptainRepository::uploadAvatar(FormFile file,
                                                                    std::optional<QString> memberId) {
    const QString path = memberPath(co_await resolveMember(std::move(memberId))) + QStringLiteral("/avatar");
    // The file is moved into the form and the form into the request body, so neither can be used
    // again after the post.
    FormData form;
    form.addFile(QStringLiteral("avatar"), std::move(file));
    const Json answer = co_await m_api->post(path, RequestBody(std::move(form)), true);
    requireObject(answer, path);
    // "photo" wins when both keys are present; "avatar" is consulted only when the first lookup
    // yields nothing.
    const auto address = CaptainValues::optText(answer, "photo");
    co_return address ? address : CaptainValues::optText(answer, "avatar");
}

// Follows the same steps as uploadAvatar(), but the address is looked up under one key, with no
// fallback.
QCoro::Task<std::optional<QString>> CaptainRepository::uploadBanner(FormFile file,
                                                                    std::optional<QString> memberId) {
    const QString path = memberPath(co_await resolveMember(std::move(memberId))) + QStringLiteral("/banner");
    FormData form;
    form.addFile(QStringLiteral("banner"), std::move(file));
    const Json answer = co_await m_api->post(path, RequestBody(std::move(form)), true);
    requireObject(answer, path);
    co_return CaptainValues::optText(answer, "banner");
}

QCoro::Task<std::vector<CaptainCourse>> CaptainRepository::getMyCourses() {
    // Kept in a variable because the request and listOf()'s error messages must name the same
    // path.
    const QString path = QStringLiteral("captain/courses");
    co_return listOf<CaptainCourse>(co_await m_api->get(path), path);
}

QCoro::Task<std::vector<AnnouncementRecord>> CaptainRepository::getAnnouncements() {
    const QString path = QStringLiteral("captain/announcements");
    co_return listOf<AnnouncementRecord>(co_await m_api->get(path), path);
}

QCoro::Task<> CaptainRepository::addAnnouncement(QString content, std::optional<qint64> courseId,
                                                 QString title) {
    Json body = Json::object();
    // Tests presence, not value, so a course id of 0 is still sent.
    if (courseId) body["course_id"] = *courseId;
    body["title"] = json::toStd(title);
    body["content"] = json::toStd(content);
    co_await m_api->post(QStringLiteral("captain/announcements"), RequestBody(std::move(body)));
}

// Does no filtering: every record in the answer is returned, and choosing which to offer is left
// to WithdrawPage::methodNames().
QCoro::Task<std::vector<PayoutMethod>> CaptainRepository::getPaymentMethods() {
    const QString path = QStringLiteral("payment-methods");
    co_return listOf<PayoutMethod>(co_await m_api->get(path), path);
}

QCoro::Task<std::vector<WithdrawalRecord>> CaptainRepository::getWithdrawalHistory() {
    const QString path = QStringLiteral("captain/withdrawals");
    co_return listOf<WithdrawalRecord>(co_await m_api->get(path), path);
}

// Sends the amount as a JSON number exactly as given, so range and balance checks belong to the
// caller. The account comes before the method and both are strings, so swapping them still
// compiles.
QCoro::Task<> CaptainRepository::requestWithdrawal(QString accountDetails, QString method, double amount) {
    Json body = Json::object();
    body["amount"] = amount;
    body["method"] = json::toStd(method);
    body["account_details"] = json::toStd(accountDetails);
    co_await m_api->post(QStringLiteral("captain/withdrawals"), RequestBody(std::move(body)));
}
