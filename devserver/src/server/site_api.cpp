/*
 * Registers the public site routes: a member's notifications, the settings, the desktop version
 * feed, the contact form and the stored files. The notification handlers first resolve the caller
 * with requireMember() and then limit their SQL to that member's id; the other handlers ask for no
 * member. Bad input leaves a handler as an ApiError, before anything is written. Two helpers for
 * other modules live here too, one for console output and one that stores a notification.
 */
#include "api.h"
#include "auth.h"
#include "file_store.h"
#include "json_util.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace devserver {

// The bytes are written as UTF-8 with an explicit length, and flushed at once so that a process
// reading our output through a pipe sees the line without delay.
void consoleLine(const QString &line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// is_read is not named in the insert, so the column's default decides it. The date comes from
// ctx.nowText() and therefore follows the test clock.
void addNotification(ServerContext &ctx, qint64 memberId, const QString &title, const QString &body) {
    ctx.db.exec(
        QStringLiteral("INSERT INTO notifications (member_id, title, body, created_at) VALUES (?, ?, ?, ?)"),
        {memberId, title, body, ctx.nowText()});
}

namespace {

constexpr int kDefaultNotificationPage = 50;
constexpr int kMaxNotificationPage = 500;

// A query parameter that must be a whole number from 1 up; a larger one is lowered to `maximum`.
int positiveQueryValue(const HttpRequest &request, const QString &key, int fallback, int maximum) {
    // A missing key gives the fallback, but a key that is present with an empty value fails the
    // number check below and is answered with 400.
    if (!request.hasQueryValue(key)) return fallback;
    bool ok = false;
    const qlonglong value = request.queryValue(key).toLongLong(&ok);
    if (!ok || value < 1)
        throw ApiError(400, QStringLiteral("قيمة «%1» غير صالحة").arg(key), "INVALID_FIELD",
                       Json{{"field", toStd(key)}});
    // Compared as 64-bit before narrowing: 5000000000 with a maximum of 500 gives 500, whereas
    // casting to int first would lose the real size. A number too big for 64 bits has already been
    // refused, since toLongLong() reports failure.
    return int(std::min<qlonglong>(value, maximum));
}

Json notificationJson(const QSqlRecord &r) {
    Json json = Json::object();
    json["id"] = r.value(QStringLiteral("id")).toLongLong();
    json["title"] = toStd(r.value(QStringLiteral("title")).toString());
    json["body"] = toStd(r.value(QStringLiteral("body")).toString());
    json["is_read"] = r.value(QStringLiteral("is_read")).toInt() != 0;
    json["created_at"] = toStd(r.value(QStringLiteral("created_at")).toString());
    return json;
}

} // namespace

// The handlers hold ctx by reference, so it must outlive the router.
void registerSiteApi(Router &router, ServerContext &ctx) {
    // The whole list, newest first; with "page" (from 1) and "limit" (1 to 500) only that slice,
    // with the totals in headers so a client knows the rest exists without fetching it.
    router.get(QStringLiteral("/notifications"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const Member member = requireMember(ctx, request);
        // Either parameter alone switches to slices, and the other takes its default: "?page=2"
        // means rows 51 to 100.
        const bool paged =
            request.hasQueryValue(QStringLiteral("page")) || request.hasQueryValue(QStringLiteral("limit"));
        int page = 1, limit = kDefaultNotificationPage;
        if (paged) {
            // The highest page is 2147483647 / 500 = 4294967, so page times limit stays within int
            // range even with the largest limit.
            page = positiveQueryValue(request, QStringLiteral("page"), 1, INT_MAX / kMaxNotificationPage);
            limit = positiveQueryValue(request, QStringLiteral("limit"), kDefaultNotificationPage,
                                       kMaxNotificationPage);
        }
        // Dates are stored in whole seconds, so several rows can share one. The id breaks the tie;
        // without it a row could show up on two pages or on none.
        QString sql = QStringLiteral(
            "SELECT * FROM notifications WHERE member_id = ? ORDER BY created_at DESC, id DESC");
        QVariantList values{member.id};
        if (paged) {
            sql += QStringLiteral(" LIMIT ? OFFSET ?");
            // Page 3 with a limit of 50 skips (3 - 1) * 50 = 100 rows. A page past the end gives
            // an empty list, not an error.
            values << limit << qint64(page - 1) * limit;
        }
        QSqlQuery query = ctx.db.exec(sql, values);
        Json list = Json::array();
        while (query.next())
            list.push_back(notificationJson(query.record()));
        HttpResponse response = HttpResponse::json(200, list);
        if (paged) {
            // Counts the member's whole list, not the slice. The extra condition is glued into the
            // SQL, so it must stay a literal from this code; the member id is bound.
            const auto count = [&](const char *where) {
                return ctx.db
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM notifications WHERE member_id = ?%1")
                                .arg(QLatin1String(where)),
                            {member.id})
                    .toLongLong();
            };
            response.addHeader("X-Total-Count", QByteArray::number(count("")));
            response.addHeader("X-Unread-Count", QByteArray::number(count(" AND is_read = 0")));
        }
        return response;
    });

    router.patch(QStringLiteral("/notifications/{id}/read"), [&ctx](const HttpRequest &request,
                                                                    const RouteParams &params) {
        const Member member = requireMember(ctx, request);
        // Matching on the member as well gives the same 404 for somebody else's notification as
        // for one that does not exist. SQLite counts matched rows even if the value stays the
        // same, so marking a read one again still succeeds.
        QSqlQuery query =
            ctx.db.exec(QStringLiteral("UPDATE notifications SET is_read = 1 WHERE id = ? AND member_id = ?"),
                        {params.id(), member.id});
        if (query.numRowsAffected() < 1)
            throw ApiError(404, QStringLiteral("الإشعار غير موجود"), "NOT_FOUND");
        return HttpResponse::json(200, Json{{"message", "تم تحديد الإشعار كمقروء"}});
    });

    router.post(
        QStringLiteral("/notifications/read-all"), [&ctx](const HttpRequest &request, const RouteParams &) {
            const Member member = requireMember(ctx, request);
            // The is_read = 0 condition keeps "updated" to the rows that really changed; a second
            // call reports 0.
            QSqlQuery query = ctx.db.exec(
                QStringLiteral("UPDATE notifications SET is_read = 1 WHERE member_id = ? AND is_read = 0"),
                {member.id});
            return HttpResponse::json(200, Json{{"message", "تم تحديد جميع الإشعارات كمقروءة"},
                                                {"updated", query.numRowsAffected()}});
        });

    router.get(QStringLiteral("/settings"), [&ctx](const HttpRequest &, const RouteParams &) {
        QSqlQuery query =
            ctx.db.exec(QStringLiteral("SELECT key, value FROM settings ORDER BY position, key"));
        Json settings = Json::object();
        while (query.next())
            settings[toStd(query.value(0).toString())] = toStd(query.value(1).toString());
        return HttpResponse::json(200, settings);
    });

    router.get(QStringLiteral("/app-versions"), [&ctx](const HttpRequest &, const RouteParams &) {
        auto row = ctx.db.one(
            QStringLiteral("SELECT min_version, latest_version, update_url, sha256 FROM app_versions "
                           "WHERE platform = 'desktop'"));
        Json desktop = Json::object();
        if (row) {
            // Leaves out a NULL or empty column instead of sending an empty text. The column
            // numbers below follow the order of the SELECT. Without a desktop row the answer holds
            // an empty object.
            const auto put = [&](const char *key, int column) {
                const QString value = row->value(column).toString();
                if (!value.isEmpty()) desktop[key] = toStd(value);
            };
            put("min", 0);
            put("latest", 1);
            put("update_url", 2);
            put("sha256", 3);
        }
        return HttpResponse::json(200, Json{{"desktop", desktop}});
    });

    router.post(QStringLiteral("/contact"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const QString name = body.requiredString("name", QStringLiteral("الاسم الكامل")).trimmed();
        const QString phone = body.requiredString("phone", QStringLiteral("رقم الهاتف")).trimmed();
        const QString subject = body.requiredString("subject", QStringLiteral("الموضوع")).trimmed();
        const QString message = body.requiredString("message", QStringLiteral("الرسالة")).trimmed();
        // Checked on the trimmed texts, so surrounding spaces do not count. size() counts UTF-16
        // units: a character outside the basic plane, such as most emoji, counts as two.
        if (name.size() > 200 || phone.size() > 50 || subject.size() > 300 || message.size() > 10000)
            throw ApiError(400, QStringLiteral("الرسالة طويلة جداً"), "INVALID_FIELD");
        ctx.db.exec(
            QStringLiteral(
                "INSERT INTO contact_messages (name, phone, subject, message, created_at) VALUES (?, ?, "
                "?, ?, ?)"),
            {name, phone, subject, message, ctx.nowText()});
        return HttpResponse::json(201, Json{{"message", "تم استلام رسالتك، سنتواصل معك قريباً"}});
    });

    router.get(QStringLiteral("/uploads/seed/{name}"),
               [](const HttpRequest &request, const RouteParams &params) {
                   return FileStore::serveSeedMedia(request, params.text());
               });
    router.get(QStringLiteral("/uploads/{name}"),
               [&ctx](const HttpRequest &request, const RouteParams &params) {
                   return FileStore::serveUpload(ctx, request, params.text());
               });
    router.get(QStringLiteral("/downloads/{name}"),
               [&ctx](const HttpRequest &request, const RouteParams &params) {
                   return FileStore::serveDownload(ctx, request, params.text());
               });
}

} // namespace devserver
