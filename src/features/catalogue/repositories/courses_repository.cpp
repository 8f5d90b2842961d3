/*
 * Turns typed calls into backend requests and the answers into records. Reads build a path, await
 * the shared API client and pass the JSON to a model's fromJson or through listOf. Writes fill a
 * JSON object, or a multipart form for a payment, and post it. The calls share only the client, so
 * one does not depend on another having run first. Exceptions usually pass straight to the caller;
 * the enrolment check and the lesson tick each have a forgiving variant wrapped around a strict
 * one.
 */
#include "features/catalogue/repositories/courses_repository.h"

#include "core/api/api_consumer.h"
#include "core/errors/failure_text.h"
#include "core/errors/server_exception.h"
#include "core/json/record_fields.h"
#include "core/json/record_list.h"

#include <QtDebug>

namespace {

// Fixes the container to QList so that callers name only the record type; `what` names the list
// being read.
template <typename Record> QList<Record> listOf(const Json &answer, const QString &what) {
    return recordsFrom<Record, QList<Record>>(answer, what);
}

} // namespace

// The requests use the client without a null check, so it must be set.
CoursesRepository::CoursesRepository(std::shared_ptr<ApiConsumer> api)
    : m_api(std::move(api)) {}

// The parameters and the query run in opposite orders: subjectsPath(3, 7) gives
// "subjects?universityId=7&collegeId=3". Both ids have the same type, so the compiler does not
// notice a swap.
QString CoursesRepository::subjectsPath(qint64 collegeId, qint64 universityId) {
    return QStringLiteral("subjects?universityId=%1&collegeId=%2").arg(universityId).arg(collegeId);
}

QCoro::Task<QList<CourseModel>> CoursesRepository::getSubjects(qint64 collegeId, qint64 universityId) {
    const QString path = subjectsPath(collegeId, universityId);
    co_return listOf<CourseModel>(co_await m_api->get(path), QStringLiteral("subjects"));
}

QCoro::Task<CourseModel> CoursesRepository::getCourseDetails(qint64 courseId) {
    co_return CourseModel::fromJson(co_await m_api->get(QStringLiteral("courses/%1").arg(courseId)));
}

QCoro::Task<QList<CourseUnitModel>> CoursesRepository::getCourseCurriculum(qint64 courseId) {
    const Json body = co_await m_api->get(QStringLiteral("courses/%1/curriculum").arg(courseId));
    const QString what = QStringLiteral("curriculum");
    // Checked before the lookup, so that a body of the wrong shape is an error and not a course
    // without units.
    json::requireObject(body, what);
    const auto units = body.find("units");
    // Null has to be handled before the list test, which would reject it. {"units": null} and {}
    // both give an empty curriculum, while {"units": 5} throws.
    if (units == body.end() || units->is_null()) co_return QList<CourseUnitModel>();
    if (!units->is_array()) throw DecodeError(what + QStringLiteral(": \"units\" must be a list"));
    co_return listOf<CourseUnitModel>(*units, what);
}

QCoro::Task<EnrollmentState> CoursesRepository::readEnrollment(qint64 courseId) {
    co_return EnrollmentState::fromJson(
        co_await m_api->get(QStringLiteral("course-enrollments/check/%1").arg(courseId)));
}

// Awaits inside the try block, so that a failed request and an unreadable answer both end in the
// handler. The caller then gets a default EnrollmentState and cannot tell this from a real answer;
// readEnrollment keeps the difference.
QCoro::Task<EnrollmentState> CoursesRepository::checkEnrollment(qint64 courseId) {
    try {
        co_return co_await readEnrollment(courseId);
    } catch (...) {
        qInfo().noquote() << "Enrolment check failed, read as not enrolled:"
                          << failureText(std::current_exception());
    }
    co_return EnrollmentState();
}

QCoro::Task<> CoursesRepository::sendLessonProgress(LessonTick tick) {
    Json body = Json::object();
    body["course_id"] = tick.courseId;
    body["lesson_id"] = tick.lessonId;
    body["completed"] = tick.completed;
    // The answer's content is ignored; returning without an exception is the only sign of success.
    co_await m_api->post(QStringLiteral("course-enrollments/lesson-progress"), RequestBody(std::move(body)));
}

QCoro::Task<> CoursesRepository::updateLessonProgress(bool completed, qint64 courseId, qint64 lessonId) {
    try {
        // The braces fill the tick by position, and this method takes `completed` first. The two
        // ids share a type, so exchanging them would still compile and report the wrong lesson.
        co_await sendLessonProgress({courseId, lessonId, completed});
    } catch (...) {
        qInfo().noquote() << "Lesson progress not sent:" << failureText(std::current_exception());
    }
}

// Failures leave in two ways: a ServerException keeps its type, and anything else, such as an
// unreadable record, is turned into MyCoursesError with its text. The specific handler must stay
// before the catch-all, which would otherwise take both.
QCoro::Task<QList<CourseModel>> CoursesRepository::getMyCourses() {
    QString cause;
    try {
        co_return listOf<CourseModel>(co_await m_api->get(QStringLiteral("course-enrollments/my-courses")),
                                      QStringLiteral("my courses"));
    } catch (const ServerException &) {
        throw; // no answer, or the server's refusal: the page tells which
    } catch (...) {
        // The text must be taken inside the handler, because std::current_exception() is null once
        // it ends; `cause` carries it out to the throw below.
        cause = failureText(std::current_exception());
    }
    throw MyCoursesError(cause);
}

QCoro::Task<CouponCheck> CoursesRepository::validateCoupon(qint64 courseId, QString couponCode) {
    Json body = Json::object();
    body["course_id"] = courseId;
    body["coupon_code"] = json::toStd(couponCode);
    co_return CouponCheck::fromJson(co_await m_api->post(QStringLiteral("course-enrollments/validate-coupon"),
                                                         RequestBody(std::move(body))));
}

QCoro::Task<std::optional<QString>> CoursesRepository::enrollCourse(EnrollmentForm form) {
    Json body = Json::object();
    body["course_id"] = form.courseId;
    body["coupon_code"] = json::toStd(form.couponCode);
    body["first_name"] = json::toStd(form.firstName);
    body["last_name"] = json::toStd(form.lastName);
    body["phone"] = json::toStd(form.phone);
    body["university"] = json::toStd(form.university);
    body["governorate"] = json::toStd(form.governorate);
    body["agree_terms"] = form.agreeTerms;
    const Json answer =
        co_await m_api->post(QStringLiteral("course-enrollments/enroll"), RequestBody(std::move(body)));
    // An answer without a message still counts as a successful enrolment; the caller gets no text.
    co_return json::optString(answer, "message");
}

QCoro::Task<QList<PaymentMethodModel>> CoursesRepository::getPaymentMethods() {
    co_return listOf<PaymentMethodModel>(co_await m_api->get(QStringLiteral("payment-methods")),
                                         QStringLiteral("payment methods"));
}

// Form fields are text, so the numeric method id is converted, while the other values go in as the
// request holds them. The receipt is named by its path, and a failure to read it comes out of this
// call.
FormData CoursesRepository::purchaseForm(const PurchaseRequest &r) {
    FormData form;
    form.addField(QStringLiteral("payment_method_id"), QString::number(r.paymentMethodId))
        .addField(QStringLiteral("amount"), r.amount)
        .addField(QStringLiteral("coupon_type"), r.couponType)
        .addField(QStringLiteral("sender_name"), r.senderName)
        .addField(QStringLiteral("sender_number"), r.senderNumber)
        .addField(QStringLiteral("student_name"), r.studentName)
        .addField(QStringLiteral("subject"), r.subject)
        .addField(QStringLiteral("university"), r.university)
        .addField(QStringLiteral("phone_contact"), r.phoneContact)
        .addField(QStringLiteral("governorate"), r.governorate)
        .addField(QStringLiteral("address"), r.address)
        .addFile(QStringLiteral("proof_image"), FormFile::fromPath(r.imagePath));
    return form;
}

QCoro::Task<qint64> CoursesRepository::submitPurchaseRequest(PurchaseRequest request) {
    // The form is built before the post starts, so a receipt that cannot be read stops the
    // submission with nothing sent.
    const Json answer =
        co_await m_api->post(QStringLiteral("payments"), RequestBody(purchaseForm(request)), true);
    // The id is required, because getPurchaseRequestStatus needs it to follow the request.
    co_return json::requireInt(answer, "requestId", QStringLiteral("payment request"));
}

QCoro::Task<PurchaseStatus> CoursesRepository::getPurchaseRequestStatus(qint64 requestId) {
    co_return PurchaseStatus::fromJson(co_await m_api->get(QStringLiteral("payments/%1").arg(requestId)));
}
