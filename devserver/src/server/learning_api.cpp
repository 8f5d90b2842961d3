/*
 * Serves enrolment in courses with card codes and tracks which lessons a member has finished.
 * Every route first resolves the member from the request, then reads its input, and checks that
 * the course exists where one is named. The validate route and the enroll route share
 * couponRefusal, so a dry run and the real enrolment judge a code by the same rules; only the
 * second one writes. Enrolment then opens up lesson progress, which is refused to members who have
 * not joined the course.
 */
#include "api.h"
#include "auth.h"
#include "catalogue.h"
#include "json_util.h"

namespace devserver {

namespace {

// Oldest completion first, with lesson_id settling ties between equal completed_at values, so the
// order is the same from call to call. The enrolment check and the progress update both answer
// with this list.
Json completedLessonIds(ServerContext &ctx, qint64 memberId, qint64 courseId) {
    QSqlQuery query =
        ctx.db.exec(QStringLiteral("SELECT lesson_id FROM lesson_progress WHERE member_id = ? AND "
                                   "course_id = ? ORDER BY completed_at, lesson_id"),
                    {memberId, courseId});
    // Starting from an explicit array makes a member without progress get [] rather than null.
    Json ids = Json::array();
    while (query.next())
        ids.push_back(query.value(0).toLongLong());
    return ids;
}

// Both coupon routes pass the typed code through here before the look-up, so " tlv-abcd-2345 "
// becomes "TLV-ABCD-2345". Codes issued by approvePayment are upper case as well; a change on one
// side has to be matched on the other.
QString normalisedCoupon(const QString &code) {
    return code.trimmed().toUpper();
}

// Why a card code cannot enrol this member in this course; empty when it can.
QString couponRefusal(ServerContext &ctx, const Member &member, qint64 courseId, const QString &code,
                      QByteArray *errorCode) {
    // The first failing check decides the answer: a used card that also belongs to another course
    // reports COUPON_USED. errorCode is written on each refusal and left alone on success, so
    // callers test the returned text, not the code.
    auto coupon = ctx.db.one(QStringLiteral("SELECT used_by, course_id FROM coupons WHERE code = ?"), {code});
    if (!coupon) {
        *errorCode = "INVALID_COUPON";
        return QStringLiteral("كود البطاقة غير صحيح");
    }
    // A card is free as long as used_by is NULL; enrolling fills in the member's id.
    if (!coupon->value(0).isNull()) {
        *errorCode = "COUPON_USED";
        return QStringLiteral("تم استخدام هذا الكود مسبقاً");
    }
    // A NULL course_id leaves the card open to any course. With course_id 7, a request for course
    // 7 passes and one for course 9 is refused.
    if (!coupon->value(1).isNull() && coupon->value(1).toLongLong() != courseId) {
        *errorCode = "COUPON_OTHER_COURSE";
        return QStringLiteral("هذا الكود غير مخصص لهذه المادة");
    }
    // Checked last, so a member who already has the course learns about a bad code first. This
    // also keeps a good card from being spent on a second enrolment in the same course.
    if (isEnrolled(ctx, member.id, courseId)) {
        *errorCode = "ALREADY_ENROLLED";
        return QStringLiteral("أنت مشترك بالفعل في هذه المادة");
    }
    return {};
}

// NULL in the database stays null in the answer, while a stored empty text stays an empty string.
Json textOrEmpty(const QVariant &value) {
    return value.isNull() ? Json(nullptr) : Json(toStd(value.toString()));
}

} // namespace

// The handlers keep a reference to ctx, not a copy, so the context has to outlive the router that
// holds them.
void registerLearningApi(Router &router, ServerContext &ctx) {
    router.get(QStringLiteral("/course-enrollments/check/{id}"), [&ctx](const HttpRequest &request,
                                                                        const RouteParams &params) {
        const Member member = requireMember(ctx, request);
        requireCourse(ctx, params.id());
        // A missing row is not an error here: the answer then has enrolled false, a null date and
        // an empty lesson list.
        auto enrollment =
            ctx.db.one(QStringLiteral("SELECT enrolled_at FROM enrollments WHERE member_id = ? AND "
                                      "course_id = ?"),
                       {member.id, params.id()});
        Json answer = Json::object();
        answer["enrolled"] = enrollment.has_value();
        answer["course_id"] = params.id();
        answer["enrolled_at"] = enrollment ? Json(toStd(enrollment->value(0).toString())) : Json(nullptr);
        // Progress is looked up only for an enrolled member. Progress rows that exist without an
        // enrolment are therefore not reported.
        answer["completed_lesson_ids"] =
            enrollment ? completedLessonIds(ctx, member.id, params.id()) : Json::array();
        return HttpResponse::json(200, answer);
    });

    router.post(QStringLiteral("/course-enrollments/lesson-progress"), [&ctx](const HttpRequest &request,
                                                                              const RouteParams &) {
        const Member member = requireMember(ctx, request);
        const BodyReader body = BodyReader::fromRequest(request);
        const qint64 courseId = body.requiredInt("course_id", QStringLiteral("الكورس"));
        const qint64 lessonId = body.requiredInt("lesson_id", QStringLiteral("الدرس"));
        const bool completed = body.requiredBool("completed", QStringLiteral("حالة الإكمال"));
        requireCourse(ctx, courseId);
        // Lessons hang on units and units on courses, so the join proves that the lesson belongs
        // to the course in the body. Without it, progress could be stored under a course that does
        // not contain the lesson.
        if (!ctx.db.one(QStringLiteral(
                            "SELECT l.id FROM lessons l JOIN units u ON u.id = l.unit_id WHERE l.id = ? AND "
                            "u.course_id = ?"),
                        {lessonId, courseId}))
            throw ApiError(404, QStringLiteral("الدرس غير موجود في هذا الكورس"), "LESSON_NOT_FOUND");
        if (!isEnrolled(ctx, member.id, courseId))
            throw ApiError(403, QStringLiteral("يجب الاشتراك في المادة أولاً"), "NOT_ENROLLED");
        // Repeating a request does no harm. OR IGNORE skips an insert that would break a
        // uniqueness rule, so an existing row keeps its first completed_at, and deleting an absent
        // row changes nothing. The delete needs no course_id, since the lesson was matched to its
        // course above.
        if (completed)
            ctx.db.exec(
                QStringLiteral("INSERT OR IGNORE INTO lesson_progress (member_id, course_id, lesson_id, "
                               "completed_at) VALUES (?, ?, ?, ?)"),
                {member.id, courseId, lessonId, ctx.nowText()});
        else
            ctx.db.exec(QStringLiteral("DELETE FROM lesson_progress WHERE member_id = ? AND lesson_id = ?"),
                        {member.id, lessonId});
        // The list is read after the write, so the client can replace its own copy with it instead
        // of working out the change.
        return HttpResponse::json(
            200, Json{{"message", "تم تحديث التقدم"},
                      {"completed_lesson_ids", completedLessonIds(ctx, member.id, courseId)}});
    });

    router.get(QStringLiteral("/course-enrollments/my-courses"), [&ctx](const HttpRequest &request,
                                                                        const RouteParams &) {
        const Member member = requireMember(ctx, request);
        // Newest enrolment first, with the enrolment id as tie-breaker. The joined enrolled_at
        // travels in the same record as the course columns and is picked out by its alias below.
        QSqlQuery query =
            ctx.db.exec(QStringLiteral("SELECT c.*, e.enrolled_at AS enrolled_at FROM enrollments e JOIN "
                                       "courses c ON c.id = e.course_id WHERE e.member_id = ? ORDER BY "
                                       "e.enrolled_at DESC, e.id DESC"),
                        {member.id});
        Json list = Json::array();
        while (query.next()) {
            Json course = courseJson(query.record());
            // Added on top of what courseJson builds, because the date belongs to the enrolment
            // and not to the course.
            course["enrolled_at"] = toStd(query.record().value(QStringLiteral("enrolled_at")).toString());
            list.push_back(std::move(course));
        }
        return HttpResponse::json(200, list);
    });

    router.post(QStringLiteral("/course-enrollments/validate-coupon"), [&ctx](const HttpRequest &request,
                                                                              const RouteParams &) {
        const Member member = requireMember(ctx, request);
        const BodyReader body = BodyReader::fromRequest(request);
        const qint64 courseId = body.requiredInt("course_id", QStringLiteral("الكورس"));
        const QString code =
            normalisedCoupon(body.requiredString("coupon_code", QStringLiteral("كود البطاقة")));
        // An unknown course is refused through requireCourse, unlike a refused code, which is
        // answered with valid false.
        requireCourse(ctx, courseId);
        QByteArray errorCode;
        const QString refusal = couponRefusal(ctx, member, courseId, code, &errorCode);
        // A refused code is a normal answer: the dialog shows its message.
        if (!refusal.isEmpty())
            return HttpResponse::json(
                200,
                Json{{"valid", false}, {"message", toStd(refusal)}, {"reason", errorCode.toStdString()}});
        const QString name = member.displayName().trimmed();
        // The name is split at the first space to prefill the form: "A B C" gives first name "A"
        // and last name "B C". A name without a space goes whole into the first name. Trimming
        // beforehand keeps a leading space from producing an empty first name.
        const qsizetype space = name.indexOf(u' ');
        Json person = Json::object();
        person["first_name"] = toStd(space < 0 ? name : name.left(space));
        person["last_name"] = toStd(space < 0 ? QString() : name.mid(space + 1).trimmed());
        person["phone"] = toStd(member.phone);
        person["university"] = textOrEmpty(member.record.value(QStringLiteral("university")));
        person["governorate"] = textOrEmpty(member.record.value(QStringLiteral("governorate")));
        return HttpResponse::json(200,
                                  Json{{"valid", true}, {"message", "كود البطاقة صالح"}, {"member", person}});
    });

    router.post(QStringLiteral("/course-enrollments/enroll"), [&ctx](const HttpRequest &request,
                                                                     const RouteParams &) {
        const Member member = requireMember(ctx, request);
        const BodyReader body = BodyReader::fromRequest(request);
        const qint64 courseId = body.requiredInt("course_id", QStringLiteral("الكورس"));
        const QString code =
            normalisedCoupon(body.requiredString("coupon_code", QStringLiteral("كود البطاقة")));
        const QString firstName = body.requiredString("first_name", QStringLiteral("الاسم الأول")).trimmed();
        // Reader for the optional form fields: absent becomes an empty string, and the text is
        // trimmed before it is cut to 200 characters, so outer blanks do not use up the limit.
        const auto text = [&](const char *key, const QString &label) {
            return body.optionalString(key, label).value_or(QString()).trimmed().left(200);
        };
        const QString lastName = text("last_name", QStringLiteral("اسم العائلة"));
        const QString phone = text("phone", QStringLiteral("رقم الهاتف"));
        const QString university = text("university", QStringLiteral("الجامعة"));
        const QString governorate = text("governorate", QStringLiteral("المحافظة"));
        // Testing has() first gives an absent or null agree_terms the same TERMS_NOT_ACCEPTED
        // answer as an explicit false, instead of the reader's general message for a missing
        // field.
        if (!body.has("agree_terms") ||
            !body.requiredBool("agree_terms", QStringLiteral("الموافقة على الشروط")))
            throw ApiError(400, QStringLiteral("يجب الموافقة على الشروط والأحكام"), "TERMS_NOT_ACCEPTED");
        const QSqlRecord course = requireCourse(ctx, courseId);

        QByteArray errorCode;
        // The code is judged afresh, since an earlier validate call reserves nothing. An unknown
        // code is a 400; a used card, a card for another course and an existing enrolment are
        // conflicts with stored state and give 409.
        const QString refusal = couponRefusal(ctx, member, courseId, code, &errorCode);
        if (!refusal.isEmpty()) throw ApiError(errorCode == "INVALID_COUPON" ? 400 : 409, refusal, errorCode);

        // The card, the enrolment, the profile and the notification are written in one
        // transaction, committed after the last of them. A new write that belongs to enrolling
        // should go before the commit.
        Transaction transaction(ctx.db);
        // Taken once, so the card's used_at, the enrolment's enrolled_at and the date in the
        // answer are identical.
        const QString now = ctx.nowText();
        ctx.db.exec(
            QStringLiteral("UPDATE coupons SET used_by = ?, used_at = ? WHERE code = ? AND used_by IS NULL"),
            {member.id, now, code});
        // The price is copied from the course row, so a later price change does not alter what
        // this enrolment recorded.
        const qint64 id = ctx.db.insert(
            QStringLiteral(
                "INSERT INTO enrollments (member_id, course_id, coupon_code, price, first_name, last_name, "
                "phone, university, governorate, enrolled_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {member.id, courseId, code, course.value(QStringLiteral("price")), firstName, lastName, phone,
             university, governorate, now});
        // Fills gaps in the profile without overwriting it: a stored value wins over the form.
        // NULLIF turns an empty form text into NULL, so a NULL column stays NULL when the form had
        // nothing to offer, and only a filled-in text replaces it.
        ctx.db.exec(QStringLiteral(
                        "UPDATE members SET university = COALESCE(university, NULLIF(?, '')), governorate = "
                        "COALESCE(governorate, NULLIF(?, '')) WHERE id = ?"),
                    {university, governorate, member.id});
        addNotification(ctx, member.id, QStringLiteral("تم الاشتراك بنجاح"),
                        QStringLiteral("أصبحت مشتركاً في «%1». بالتوفيق!")
                            .arg(course.value(QStringLiteral("title")).toString()));
        transaction.commit();
        return HttpResponse::json(
            201, Json{{"message", "تم الاشتراك في المادة بنجاح"},
                      {"enrollment", {{"id", id}, {"course_id", courseId}, {"enrolled_at", toStd(now)}}}});
    });
}

} // namespace devserver
