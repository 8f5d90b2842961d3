#pragma once

#include "core/services/lesson_progress_queue.h"
#include "features/catalogue/models/course_model.h"
#include "features/catalogue/models/course_unit_model.h"
#include "features/catalogue/models/enrollment_records.h"
#include "features/catalogue/models/payment_method_model.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <stdexcept>

class ApiConsumer;
class FormData;

// The student's own courses could not be had; the text says why.
class MyCoursesError : public std::runtime_error {
public:
    static inline const QString kPrefix = QStringLiteral("Failed to load my courses: ");
    explicit MyCoursesError(const QString &cause)
        : std::runtime_error(QString(kPrefix + cause).toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The course, enrolment and payment endpoints. Holds no state. Unless an operation says
// otherwise, the backend client's ServerException reaches the caller unchanged, and a record
// that cannot be read fails the whole answer with DecodeError (nothing is skipped).
class CoursesRepository {
public:
    explicit CoursesRepository(std::shared_ptr<ApiConsumer> api);

    // GET subjects?universityId=U&collegeId=C: the department's courses; not a list -> empty.
    QCoro::Task<QList<CourseModel>> getSubjects(qint64 collegeId, qint64 universityId);
    QCoro::Task<CourseModel> getCourseDetails(qint64 courseId);
    // The units of the body's "units" list; missing or null -> empty.
    QCoro::Task<QList<CourseUnitModel>> getCourseCurriculum(qint64 courseId);
    // Never fails: any failure reads as "not enrolled".
    QCoro::Task<EnrollmentState> checkEnrollment(qint64 courseId);
    // The same answer for callers that must tell a failure from "not enrolled" (a figure made
    // from a failed answer would be wrong): failures reach the caller.
    QCoro::Task<EnrollmentState> readEnrollment(qint64 courseId);
    // Never fails and nobody waits for it: a lost tick is dropped here (callers that must not lose
    // one keep their own queue).
    QCoro::Task<> updateLessonProgress(bool completed, qint64 courseId, qint64 lessonId);
    // The same request for the lesson progress queue: throws when the server did not take it.
    QCoro::Task<> sendLessonProgress(LessonTick tick);
    // Throws MyCoursesError for any failure.
    QCoro::Task<QList<CourseModel>> getMyCourses();
    QCoro::Task<CouponCheck> validateCoupon(qint64 courseId, QString couponCode);
    // The server's message on success, if it sent one.
    QCoro::Task<std::optional<QString>> enrollCourse(EnrollmentForm form);
    // Every method, active or not, in server order; not a list -> empty.
    QCoro::Task<QList<PaymentMethodModel>> getPaymentMethods();
    // The id of the new payment request. Throws FormDataError when the receipt cannot be read.
    QCoro::Task<qint64> submitPurchaseRequest(PurchaseRequest request);
    QCoro::Task<PurchaseStatus> getPurchaseRequestStatus(qint64 requestId);

    // The multipart form a purchase request is sent as (its parts in the server's order).
    static FormData purchaseForm(const PurchaseRequest &request);
    static QString subjectsPath(qint64 collegeId, qint64 universityId);

private:
    std::shared_ptr<ApiConsumer> m_api;
};
