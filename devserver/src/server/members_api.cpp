/*
 * Lets a signed-in member read and change their own record, pictures, notification token and
 * enrolment list. Each route passes through requireSelf before it touches input or data, so the id
 * in the path has to be that of the requesting member. The two picture routes share
 * replacePicture, which takes the upload from the form, stores it, points the member row at it and
 * then drops the old file. Profile edits go through a fixed table of fields inside one
 * transaction.
 */
#include "api.h"
#include "auth.h"
#include "catalogue.h"
#include "file_store.h"
#include "json_util.h"
#include "multipart.h"

#include <QDir>
#include <QFile>

namespace devserver {

namespace {

// A member reads and changes only their own record.
Member requireSelf(ServerContext &ctx, const HttpRequest &request, qint64 memberId) {
    // The member is resolved from the request first, so a request without a valid member fails
    // there, before the ids are compared.
    Member member = requireMember(ctx, request);
    if (member.id != memberId)
        throw ApiError(403, QStringLiteral("لا يمكنك الوصول إلى بيانات عضو آخر"), "FORBIDDEN");
    return member;
}

// Returns a reference into parts, so the caller's list has to stay alive while the picture is
// used; do not pass a temporary. The first part with the right name that carries a file name wins,
// and a plain text field of the same name is passed over.
const MultipartPart &requirePicturePart(const QList<MultipartPart> &parts, const QString &name) {
    for (const MultipartPart &part : parts) {
        if (part.name == name && part.isFile()) return part;
    }
    throw ApiError(400, QStringLiteral("يرجى اختيار صورة"), "MISSING_FIELD");
}

// Separates two refusals that share the INVALID_FORM code: a body that is not a multipart form at
// all, and one that claims to be but does not parse.
QList<MultipartPart> formParts(const HttpRequest &request) {
    const QByteArray contentType = request.header("content-type");
    if (!isMultipart(contentType))
        throw ApiError(400, QStringLiteral("يجب إرسال الصورة كملف"), "INVALID_FORM");
    auto parts = parseMultipart(contentType, request.body);
    if (!parts) throw ApiError(400, QStringLiteral("صيغة البيانات المرسلة غير صحيحة"), "INVALID_FORM");
    return *parts;
}

// The replaced picture is removed when it was an upload of ours.
void forgetUpload(ServerContext &ctx, const QString &path) {
    // Only paths below this prefix are touched. "/uploads/a.png" leaves the name "a.png", while an
    // empty previous value or a picture stored elsewhere returns at once.
    const QString prefix = QStringLiteral("/uploads/");
    if (!path.startsWith(prefix)) return;
    const QString name = path.mid(prefix.size());
    // The name must pass the file store's own check before it is joined to the uploads directory;
    // a name that fails is left alone.
    if (FileStore::isSafeFileName(name)) QFile::remove(QDir(ctx.uploadsDir).filePath(name));
}

// partName is the form field holding the file, column the members column that receives its path
// and also the key in the answer. column is put into the SQL text itself, so it must be a fixed
// name from the code and not come from a request.
HttpResponse replacePicture(ServerContext &ctx, const HttpRequest &request, qint64 memberId,
                            const char *partName, const char *column, const QString &message) {
    const Member member = requireSelf(ctx, request, memberId);
    const QList<MultipartPart> parts = formParts(request);
    const QString path =
        FileStore::storePicture(ctx, requirePicturePart(parts, QString::fromLatin1(partName)));
    // Comes from the record loaded before the update, so it still holds the old path.
    const QString previous = member.record.value(QString::fromLatin1(column)).toString();
    ctx.db.exec(QStringLiteral("UPDATE members SET %1 = ? WHERE id = ?").arg(QString::fromLatin1(column)),
                {path, member.id});
    // Runs after the row names the new picture. Removing the old file earlier could leave the
    // member pointing at a file that is gone if the update did not go through.
    forgetUpload(ctx, previous);
    Json answer = Json::object();
    answer["message"] = toStd(message);
    answer[column] = toStd(path);
    return HttpResponse::json(200, answer);
}

} // namespace

void registerMembersApi(Router &router, ServerContext &ctx) {
    router.get(QStringLiteral("/members/{id}"),
               [&ctx](const HttpRequest &request, const RouteParams &params) {
                   return HttpResponse::json(200, memberJson(requireSelf(ctx, request, params.id())));
               });

    router.patch(QStringLiteral("/members/{id}"), [&ctx](const HttpRequest &request,
                                                         const RouteParams &params) {
        const Member member = requireSelf(ctx, request, params.id());
        const BodyReader body = BodyReader::fromRequest(request);
        struct Editable {
            const char *key;
            QString label;
            int maxLength;
            bool nullable;
        };
        // Only these keys can be changed; others in the body are ignored. The keys double as
        // column names in the SQL text below, so each must be a real members column. nullable says
        // whether an explicit null clears the column, and maxLength counts QString units, in which
        // a character such as an emoji takes two.
        const Editable editable[] = {
            {"username", QStringLiteral("اسم المستخدم"), 100, false},
            {"name", QStringLiteral("الاسم"), 200, false},
            {"university", QStringLiteral("الجامعة/المدرسة"), 200, true},
            {"governorate", QStringLiteral("المحافظة"), 100, true},
            {"specialty", QStringLiteral("التخصص"), 200, true},
            {"bio", QStringLiteral("النبذة"), 2000, true},
            {"email", QStringLiteral("البريد الإلكتروني"), 200, true},
        };
        // Fields are checked and written one after another, so a refusal can come after earlier
        // updates. With a good bio and an overlong email, the bio has already been written when
        // the email throws; the commit is then never reached.
        Transaction transaction(ctx.db);
        for (const Editable &field : editable) {
            // An absent key leaves the column as it is, which differs from null: null clears a
            // nullable column.
            if (!body.json().contains(field.key)) continue;
            const Json &value = body.json().at(field.key);
            if (value.is_null()) {
                // The profile page sends a missing user name back as null: leave it as it is.
                if (field.nullable)
                    ctx.db.exec(QStringLiteral("UPDATE members SET %1 = NULL WHERE id = ?")
                                    .arg(QString::fromLatin1(field.key)),
                                {member.id});
                continue;
            }
            if (!value.is_string())
                throw ApiError(400, QStringLiteral("قيمة الحقل «%1» غير صالحة").arg(field.label),
                               "INVALID_FIELD");
            const QString text = toQ(value.get<std::string>());
            // Only the user name may not be blank; other texts may be empty, which stores an empty
            // string and not NULL. The text is saved as sent, since trimming serves the test
            // alone. Wrapping the key in QByteArray compares the characters rather than the
            // pointers.
            if (text.size() > field.maxLength ||
                (QByteArray(field.key) == "username" && text.trimmed().isEmpty()))
                throw ApiError(400, QStringLiteral("قيمة الحقل «%1» غير صالحة").arg(field.label),
                               "INVALID_FIELD");
            ctx.db.exec(
                QStringLiteral("UPDATE members SET %1 = ? WHERE id = ?").arg(QString::fromLatin1(field.key)),
                {text, member.id});
        }
        transaction.commit();
        // The member is read again, because the record loaded at the start predates the updates.
        return HttpResponse::json(200, Json{{"message", "تم تحديث البيانات بنجاح"},
                                            {"member", memberJson(*memberById(ctx.db, member.id))}});
    });

    router.post(QStringLiteral("/members/{id}/avatar"),
                [&ctx](const HttpRequest &request, const RouteParams &params) {
                    // The form field and the column differ here: the file arrives as "avatar" but
                    // is stored, and answered, as "photo".
                    return replacePicture(ctx, request, params.id(), "avatar", "photo",
                                          QStringLiteral("تم تحديث الصورة الشخصية بنجاح"));
                });

    router.post(QStringLiteral("/members/{id}/banner"),
                [&ctx](const HttpRequest &request, const RouteParams &params) {
                    return replacePicture(ctx, request, params.id(), "banner", "banner",
                                          QStringLiteral("تم تحديث الغلاف بنجاح"));
                });

    router.patch(QStringLiteral("/members/{id}/fcm-token"), [&ctx](const HttpRequest &request,
                                                                   const RouteParams &params) {
        const Member member = requireSelf(ctx, request, params.id());
        const BodyReader body = BodyReader::fromRequest(request);
        // A blank token is refused, so this route can replace a token but not clear it.
        const QString token = body.requiredString("fcm_token", QStringLiteral("رمز الإشعارات"));
        if (token.size() > 4096)
            throw ApiError(400, QStringLiteral("قيمة الحقل «رمز الإشعارات» غير صالحة"), "INVALID_FIELD");
        ctx.db.exec(QStringLiteral("UPDATE members SET fcm_token = ? WHERE id = ?"), {token, member.id});
        return HttpResponse::json(200, Json{{"message", "تم تحديث رمز الإشعارات"}});
    });

    router.get(QStringLiteral("/members/{id}/enrollments"), [&ctx](const HttpRequest &request,
                                                                   const RouteParams &params) {
        const Member member = requireSelf(ctx, request, params.id());
        // The two subqueries count, for each enrolment, the member's finished lessons in that
        // course and all lessons in its units. Both give 0 when there are none, so the course
        // still appears in the list.
        QSqlQuery query = ctx.db.exec(
            QStringLiteral(
                "SELECT e.id, e.course_id, e.enrolled_at, c.title, c.featured_image, "
                "(SELECT COUNT(*) FROM lesson_progress p WHERE p.member_id = e.member_id AND p.course_id = "
                "e.course_id), "
                "(SELECT COUNT(*) FROM lessons l JOIN units u ON u.id = l.unit_id WHERE u.course_id = "
                "e.course_id) "
                "FROM enrollments e JOIN courses c ON c.id = e.course_id WHERE e.member_id = ? "
                "ORDER BY e.enrolled_at DESC, e.id DESC"),
            {member.id});
        Json list = Json::array();
        while (query.next()) {
            // Columns are read by position, since the two counts have no names. A change to the
            // SELECT order has to be repeated here: 5 is the finished count, 6 the total.
            Json enrollment = Json::object();
            enrollment["id"] = query.value(0).toLongLong();
            enrollment["course_id"] = query.value(1).toLongLong();
            enrollment["enrolled_at"] = toStd(query.value(2).toString());
            enrollment["course_title"] = toStd(query.value(3).toString());
            enrollment["featured_image"] = textOrNull(query.value(4));
            enrollment["completed_lessons"] = query.value(5).toLongLong();
            enrollment["total_lessons"] = query.value(6).toLongLong();
            list.push_back(std::move(enrollment));
        }
        return HttpResponse::json(200, list);
    });
}

} // namespace devserver
