/*
 * Serves an instructor's own statistics, courses, announcements and withdrawal requests. Each
 * handler first resolves the caller with requireInstructor and then works on rows whose teacher_id
 * is that member. Money is added up in whole cents and becomes text or a decimal number when the
 * answer is built. Earnings are derived from enrolment prices, and the balance from earnings less
 * withdrawals, so there is no running total to keep in step when a row is added. The route lambdas
 * hold ctx by reference, so it must outlive the router.
 */
#include "api.h"
#include "auth.h"
#include "catalogue.h"
#include "json_util.h"

#include <QRegularExpression>

#include <cmath>

namespace devserver {

namespace {

// The balance depends on these exact texts: new requests are stored as pending, and
// withdrawalCents compares them with the status column.
const QString kPending = QStringLiteral("pending");
const QString kCompleted = QStringLiteral("completed");

// In calendar order, because statsJson indexes it with the month number less one.
const char *const kMonthNames[] = {"يناير", "فبراير", "مارس",   "أبريل",  "مايو",   "يونيو",
                                   "يوليو", "أغسطس",  "سبتمبر", "أكتوبر", "نوفمبر", "ديسمبر"};

// A half-open period, so consecutive ranges share no enrolment. The chart covers one calendar
// year, whatever the length of the period.
struct Range {
    QDateTime from; // inclusive
    QDateTime to;   // exclusive
    int chartYear;
    QDate start; // as asked; invalid when not given
    QDate end;
};

// An absent parameter gives an invalid QDate, which rangeOf takes as an open end. One that is
// present must be a real date: 2024-02-30 answers 400.
QDate dateParam(const HttpRequest &request, const QString &key) {
    if (!request.hasQueryValue(key)) return {};
    const QDate date = QDate::fromString(request.queryValue(key).trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw ApiError(400, QStringLiteral("صيغة التاريخ غير صحيحة (yyyy-MM-dd)"), "INVALID_DATE");
    return date;
}

Range rangeOf(ServerContext &ctx, const HttpRequest &request) {
    const QDate start = dateParam(request, QStringLiteral("startDate"));
    const QDate end = dateParam(request, QStringLiteral("endDate"));
    // Equal dates pass and mean that single day.
    if (start.isValid() && end.isValid() && start > end)
        throw ApiError(400, QStringLiteral("تاريخ البداية بعد تاريخ النهاية"), "INVALID_DATE");
    Range range;
    range.from =
        start.isValid() ? start.startOfDay(Qt::UTC) : QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    // The end day counts in full: endDate 2024-03-31 becomes 2024-04-01 00:00 UTC, which the query
    // excludes. Without an end, the far-off date lets later rows through.
    range.to = end.isValid() ? end.addDays(1).startOfDay(Qt::UTC)
                             : QDateTime(QDate(9999, 1, 1), QTime(0, 0), Qt::UTC);
    // Without an end date the chart shows the current year, even when startDate lies in an earlier
    // one.
    range.chartYear = end.isValid() ? end.year() : ctx.now().date().year();
    range.start = start;
    range.end = end;
    return range;
}

// Prices are read as text, so each row goes through centsOf and the sum is made here in integers
// rather than by SQL.
qint64 allTimeEarningsCents(ServerContext &ctx, qint64 teacherId) {
    qint64 cents = 0;
    QSqlQuery query =
        ctx.db.exec(QStringLiteral("SELECT e.price FROM enrollments e JOIN courses c ON c.id = e.course_id "
                                   "WHERE c.teacher_id = ?"),
                    {teacherId});
    while (query.next())
        cents += centsOf(query.value(0).toString());
    return cents;
}

// Runs one query for each status, so a status listed twice would be counted twice. COALESCE turns
// the NULL that SUM gives for no rows into 0.
qint64 withdrawalCents(ServerContext &ctx, qint64 teacherId, const QStringList &statuses) {
    qint64 cents = 0;
    for (const QString &status : statuses)
        cents += ctx.db
                     .scalar(QStringLiteral(
                                 "SELECT COALESCE(SUM(amount_cents), 0) FROM withdrawals WHERE teacher_id = "
                                 "? AND status = ?"),
                             {teacherId, status})
                     .toLongLong();
    return cents;
}

// What can still be withdrawn: all earnings less what was paid out or is waiting to be.
qint64 balanceCents(ServerContext &ctx, qint64 teacherId) {
    // With earnings of 50000 cents, 10000 pending and 15000 completed, 25000 remain. A withdrawal
    // in any other status takes nothing away, so its amount is available again.
    return allTimeEarningsCents(ctx, teacherId) - withdrawalCents(ctx, teacherId, {kPending, kCompleted});
}

// One pass over the enrolments in the range fills the totals, the monthly chart and the recent
// list. The course count, balance and withdrawn figures ignore the range, so they need not add up
// with the earnings beside them.
Json statsJson(ServerContext &ctx, qint64 teacherId, const Range &range) {
    // The bounds are compared with enrolled_at as text, so text order matches time order only
    // while isoText gives the same form as the stored column.
    const QString from = ServerContext::isoText(range.from);
    const QString to = ServerContext::isoText(range.to);

    QSqlQuery query = ctx.db.exec(
        QStringLiteral(
            "SELECT e.member_id, e.price, e.enrolled_at, e.course_id, c.title, m.name, m.username "
            "FROM enrollments e JOIN courses c ON c.id = e.course_id JOIN members m ON m.id = e.member_id "
            "WHERE c.teacher_id = ? AND e.enrolled_at >= ? AND e.enrolled_at < ? "
            "ORDER BY e.enrolled_at DESC, e.id DESC"),
        {teacherId, from, to});
    // Sets count a student once however many courses were joined. A student who enrols in two
    // months counts in each of them, but once in the total.
    QSet<qint64> students;
    qint64 earnings = 0;
    QSet<qint64> monthStudents[12];
    qint64 monthEarnings[12] = {};
    Json recent = Json::array();
    while (query.next()) {
        const qint64 student = query.value(0).toLongLong();
        const QString price = query.value(1).toString();
        const QDateTime at = QDateTime::fromString(query.value(2).toString(), Qt::ISODate);
        students.insert(student);
        earnings += centsOf(price);
        // Rows of other years still count in the totals. For 2023-11-01 to 2024-02-10 the chart
        // year is 2024, so November and December stay at zero although their 2023 enrolments are
        // part of the earnings.
        if (at.date().year() == range.chartYear) {
            const int month = at.date().month() - 1;
            monthStudents[month].insert(student);
            monthEarnings[month] += centsOf(price);
        }
        // The query sorts newest first, so the first ten rows are the latest ones.
        if (recent.size() < 10) {
            const QString name = query.value(5).toString();
            Json row = Json::object();
            row["student_name"] = toStd(name.isEmpty() ? query.value(6).toString() : name);
            row["course_title"] = toStd(query.value(4).toString());
            row["date"] = toStd(query.value(2).toString());
            row["price"] = priceJson(price);
            row["course_id"] = query.value(3).toLongLong();
            recent.push_back(std::move(row));
        }
    }

    Json chart = Json::array();
    for (int month = 0; month < 12; ++month) {
        Json point = Json::object();
        point["month"] = month + 1;
        point["label"] = kMonthNames[month];
        // Some months come as numeric texts, as the real server's figures sometimes do.
        if (month % 4 == 2)
            point["studentCount"] = toStd(QString::number(monthStudents[month].size()));
        else
            point["studentCount"] = monthStudents[month].size();
        // The index starts at 0, so earnings become text for February, May, August and November,
        // and the student count above does so for March, July and November. Clients must accept
        // either type for both fields.
        if (month % 3 == 1)
            point["earnings"] = toStd(moneyText(monthEarnings[month]));
        else
            point["earnings"] = double(monthEarnings[month]) / 100.0;
        chart.push_back(std::move(point));
    }

    Json stats = Json::object();
    stats["courseCount"] =
        ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM courses WHERE teacher_id = ?"), {teacherId})
            .toLongLong();
    stats["studentCount"] = students.size();
    stats["earnings"] = toStd(moneyText(earnings));
    stats["balance"] = toStd(moneyText(balanceCents(ctx, teacherId)));
    stats["withdrawn"] = toStd(moneyText(withdrawalCents(ctx, teacherId, {kCompleted})));
    stats["startDate"] =
        range.start.isValid() ? Json(toStd(range.start.toString(Qt::ISODate))) : Json(nullptr);
    stats["endDate"] = range.end.isValid() ? Json(toStd(range.end.toString(Qt::ISODate))) : Json(nullptr);
    stats["chartYear"] = range.chartYear;
    stats["chartData"] = std::move(chart);
    stats["recentSubscriptions"] = std::move(recent);
    return stats;
}

// A requested amount in whole cents. The number is read in its decimal form as sent (the shortest
// text that gives the same double), never through binary arithmetic: at most two decimals,
// positive, and at most a billion.
qint64 amountCents(const Json &amount) {
    const ApiError invalid(400, QStringLiteral("يرجى إدخال مبلغ صحيح"), "INVALID_AMOUNT");
    if (!amount.is_number()) throw invalid;
    // Ten digits at most keep the product within 64 bits. A minus sign, an exponent or a third
    // decimal, as in 0.125, fails to match.
    static const QRegularExpression decimal(QStringLiteral("^(\\d{1,10})(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch match = decimal.match(QString::fromStdString(amount.dump()));
    if (!match.hasMatch()) throw invalid;
    // The decimals are padded on the right, so 12.5 gives 1200 + 50 = 1250 cents, while a whole 12
    // has an empty second group that becomes 00.
    const qint64 cents =
        match.captured(1).toLongLong() * 100 + match.captured(2).leftJustified(2, u'0').toLongLong();
    // Zero matches the pattern, as do ten-digit amounts above the limit, so both are caught here.
    if (cents <= 0 || cents > qint64(1000000000) * 100) throw invalid;
    return cents;
}

// The record must come from a query that joins courses and names the title course_title. A null
// course_id marks an announcement to the students of all the teacher's courses.
Json announcementJson(const QSqlRecord &r) {
    Json json = Json::object();
    json["id"] = r.value(QStringLiteral("id")).toLongLong();
    json["title"] = toStd(r.value(QStringLiteral("title")).toString());
    json["content"] = toStd(r.value(QStringLiteral("content")).toString());
    const QVariant courseId = r.value(QStringLiteral("course_id"));
    json["course_id"] = courseId.isNull() ? Json(nullptr) : Json(courseId.toLongLong());
    json["course_title"] = textOrNull(r.value(QStringLiteral("course_title")));
    json["created_at"] = toStd(r.value(QStringLiteral("created_at")).toString());
    return json;
}

Json withdrawalJson(const QSqlRecord &r) {
    Json json = Json::object();
    json["id"] = r.value(QStringLiteral("id")).toLongLong();
    json["amount"] = toStd(moneyText(r.value(QStringLiteral("amount_cents")).toLongLong()));
    json["method"] = toStd(r.value(QStringLiteral("method")).toString());
    json["account_details"] = toStd(r.value(QStringLiteral("account_details")).toString());
    json["status"] = toStd(r.value(QStringLiteral("status")).toString());
    json["created_at"] = toStd(r.value(QStringLiteral("created_at")).toString());
    return json;
}

} // namespace

void registerCaptainApi(Router &router, ServerContext &ctx) {
    router.get(QStringLiteral("/captain/stats"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const Member captain = requireInstructor(ctx, request);
        return HttpResponse::json(200, statsJson(ctx, captain.id, rangeOf(ctx, request)));
    });

    router.get(QStringLiteral("/captain/courses"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const Member captain = requireInstructor(ctx, request);
        // The count is a subquery rather than a join, so a course without enrolments is still
        // listed, with 0.
        QSqlQuery query =
            ctx.db.exec(QStringLiteral("SELECT c.*, (SELECT COUNT(*) FROM enrollments e WHERE e.course_id = "
                                       "c.id) AS students_count FROM courses c WHERE c.teacher_id = ? "
                                       "ORDER BY c.position, c.id"),
                        {captain.id});
        Json list = Json::array();
        while (query.next()) {
            Json course = courseJson(query.record());
            course["students_count"] = query.record().value(QStringLiteral("students_count")).toLongLong();
            list.push_back(std::move(course));
        }
        return HttpResponse::json(200, list);
    });

    router.get(QStringLiteral("/captain/announcements"), [&ctx](const HttpRequest &request,
                                                                const RouteParams &) {
        const Member captain = requireInstructor(ctx, request);
        QSqlQuery query =
            ctx.db.exec(QStringLiteral("SELECT a.*, c.title AS course_title FROM announcements a LEFT JOIN "
                                       "courses c ON c.id = a.course_id WHERE a.teacher_id = ? ORDER BY "
                                       "a.created_at DESC, a.id DESC"),
                        {captain.id});
        Json list = Json::array();
        while (query.next())
            list.push_back(announcementJson(query.record()));
        return HttpResponse::json(200, list);
    });

    router.post(QStringLiteral("/captain/announcements"), [&ctx](const HttpRequest &request,
                                                                 const RouteParams &) {
        const Member captain = requireInstructor(ctx, request);
        const BodyReader body = BodyReader::fromRequest(request);
        const QString title = body.requiredString("title", QStringLiteral("عنوان الإعلان")).trimmed();
        const QString content = body.requiredString("content", QStringLiteral("نص الإعلان")).trimmed();
        if (title.size() > 200 || content.size() > 5000)
            throw ApiError(400, QStringLiteral("الإعلان طويل جداً"), "INVALID_FIELD");
        const auto courseId = body.optionalInt("course_id", QStringLiteral("الدورة"));
        // A course of another teacher gets the same 404 as one that does not exist. The check
        // comes before the transaction, so a refusal leaves nothing written.
        if (courseId && !ctx.db.one(QStringLiteral("SELECT id FROM courses WHERE id = ? AND teacher_id = ?"),
                                    {*courseId, captain.id}))
            throw ApiError(404, QStringLiteral("الدورة غير موجودة ضمن دوراتك"), "COURSE_NOT_FOUND");

        Transaction transaction(ctx.db);
        const qint64 id = ctx.db.insert(
            QStringLiteral("INSERT INTO announcements (teacher_id, course_id, title, content, "
                           "created_at) VALUES (?, ?, ?, ?, ?)"),
            {captain.id, courseId ? QVariant(*courseId) : QVariant(), title, content, ctx.nowText()});
        // The students it is meant for see it among their notifications.
        QSqlQuery students =
            courseId
                ? ctx.db.exec(
                      QStringLiteral("SELECT DISTINCT member_id FROM enrollments WHERE course_id = ?"),
                      {*courseId})
                : ctx.db.exec(QStringLiteral(
                                  "SELECT DISTINCT e.member_id FROM enrollments e JOIN courses c ON c.id = "
                                  "e.course_id WHERE c.teacher_id = ?"),
                              {captain.id});
        // The ids are read to the end before addNotification runs, so its database work does not
        // happen in the middle of this result. DISTINCT above gives a student of several courses
        // one notification.
        QList<qint64> recipients;
        while (students.next())
            recipients.append(students.value(0).toLongLong());
        for (qint64 student : recipients)
            addNotification(ctx, student, title, content);
        transaction.commit();

        // Read back for the course title, which the insert does not have; *row relies on the new
        // id being found.
        auto row = ctx.db.one(
            QStringLiteral("SELECT a.*, c.title AS course_title FROM announcements a LEFT JOIN courses c "
                           "ON c.id = a.course_id WHERE a.id = ?"),
            {id});
        return HttpResponse::json(
            201, Json{{"message", "تم نشر الإعلان بنجاح"}, {"announcement", announcementJson(*row)}});
    });

    router.get(
        QStringLiteral("/captain/withdrawals"), [&ctx](const HttpRequest &request, const RouteParams &) {
            const Member captain = requireInstructor(ctx, request);
            QSqlQuery query = ctx.db.exec(
                QStringLiteral(
                    "SELECT * FROM withdrawals WHERE teacher_id = ? ORDER BY created_at DESC, id DESC"),
                {captain.id});
            Json list = Json::array();
            while (query.next())
                list.push_back(withdrawalJson(query.record()));
            return HttpResponse::json(200, list);
        });

    router.post(QStringLiteral("/captain/withdrawals"), [&ctx](const HttpRequest &request,
                                                               const RouteParams &) {
        const Member captain = requireInstructor(ctx, request);
        const BodyReader body = BodyReader::fromRequest(request);
        // requiredNumber serves only to report a missing amount, as at() below needs the key to
        // exist. A present one goes to amountCents as raw JSON, because the check of its decimals
        // needs the number as sent.
        if (!body.json().contains("amount")) body.requiredNumber("amount", QStringLiteral("المبلغ"));
        const qint64 cents = amountCents(body.json().at("amount"));
        const QString method = body.requiredString("method", QStringLiteral("طريقة السحب")).trimmed();
        const QString account =
            body.requiredString("account_details", QStringLiteral("بيانات الحساب")).trimmed();
        if (method.size() > 200 || account.size() > 500)
            throw ApiError(400, QStringLiteral("البيانات المدخلة طويلة جداً"), "INVALID_FIELD");
        // The balance is read and the request stored in one transaction: of two requests that
        // arrive together, the second sees the first one's amount as taken.
        Transaction transaction(ctx.db);
        // The whole balance may be withdrawn, as only a larger amount is refused. With 25000 cents
        // left, a request for 20000 is stored as pending and a following one for 6000 is refused,
        // since 5000 remain.
        if (cents > balanceCents(ctx, captain.id))
            throw ApiError(400, QStringLiteral("عذراً، المبلغ يتجاوز رصيدك الحالي!"), "INSUFFICIENT_BALANCE");
        const qint64 id =
            ctx.db.insert(QStringLiteral("INSERT INTO withdrawals (teacher_id, amount_cents, method, "
                                         "account_details, status, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                          {captain.id, cents, method, account, kPending, ctx.nowText()});
        transaction.commit();
        auto row = ctx.db.one(QStringLiteral("SELECT * FROM withdrawals WHERE id = ?"), {id});
        return HttpResponse::json(
            201, Json{{"message", "تم إرسال طلب السحب بنجاح"}, {"withdrawal", withdrawalJson(*row)}});
    });
}

} // namespace devserver
