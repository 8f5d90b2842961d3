/*
 * Takes purchase requests for cards and carries them through review. A member posts a form with a
 * receipt picture, which is stored as a payment under review; approvePayment then issues a coupon
 * code, or rejectPayment closes the request. Both accept only a payment still under review, so a
 * request is decided once, and both notify the member. The member follows the outcome, including
 * the assigned code, by reading the payment back.
 */
#include "api.h"
#include "auth.h"
#include "file_store.h"
#include "json_util.h"
#include "multipart.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

namespace devserver {

namespace {

// These texts are both the stored status and what the client receives. Changing one affects
// existing rows too: a payment saved with the old text would no longer count as under review.
const QString kUnderReview = QStringLiteral("قيد المراجعة");
const QString kApproved = QStringLiteral("مكتمل");
const QString kRejected = QStringLiteral("مرفوض");

// The same id goes out as id and as requestId, the name used in the answer to a new request. The
// amount stays text, as it was stored, and reviewed_at goes through textOrNull.
Json paymentJson(const QSqlRecord &r) {
    Json json = Json::object();
    const qint64 id = r.value(QStringLiteral("id")).toLongLong();
    json["id"] = id;
    json["requestId"] = id;
    json["status"] = toStd(r.value(QStringLiteral("status")).toString());
    json["assigned_coupon_code"] = textOrNull(r.value(QStringLiteral("assigned_coupon_code")));
    json["payment_method_id"] = r.value(QStringLiteral("payment_method_id")).toLongLong();
    json["amount"] = toStd(r.value(QStringLiteral("amount")).toString());
    json["coupon_type"] = toStd(r.value(QStringLiteral("coupon_type")).toString());
    json["proof_image"] = toStd(r.value(QStringLiteral("proof_image")).toString());
    json["created_at"] = toStd(r.value(QStringLiteral("created_at")).toString());
    json["reviewed_at"] = textOrNull(r.value(QStringLiteral("reviewed_at")));
    return json;
}

// Gatekeeper for both decisions: an unknown id is a 404, and a payment that has left the review
// state is a 409. Without the second test, approving twice would issue two cards for one payment.
QSqlRecord pendingPayment(ServerContext &ctx, qint64 paymentId) {
    auto row = ctx.db.one(QStringLiteral("SELECT * FROM payments WHERE id = ?"), {paymentId});
    if (!row) throw ApiError(404, QStringLiteral("طلب الشراء غير موجود"), "PAYMENT_NOT_FOUND");
    if (row->value(QStringLiteral("status")).toString() != kUnderReview)
        throw ApiError(409, QStringLiteral("تمت مراجعة هذا الطلب مسبقاً"), "ALREADY_REVIEWED");
    return *row;
}

// A stored icon may name this server's own address as "{origin}" (the seed cannot know the port):
// written in from the request's Host when it is a plain host and port, dropped otherwise.
Json iconFor(const HttpRequest &request, const QVariant &stored) {
    const QString icon = stored.toString();
    static const QString marker = QStringLiteral("{origin}");
    // Icons without the marker at their very start go out unchanged, and NULL goes out through
    // textOrNull.
    if (stored.isNull() || !icon.startsWith(marker)) return textOrNull(stored);
    // Accepts a host name or IPv4 address, or an IPv6 address in square brackets, each with an
    // optional port of one to five digits. A Host holding a slash, a space or an @ does not match,
    // so it cannot end up inside the icon's address.
    static const QRegularExpression plainHost(
        QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
    const QString host = QString::fromLatin1(request.header("host"));
    if (!plainHost.match(host).hasMatch()) return nullptr;
    return toStd(QStringLiteral("http://") + host + icon.mid(marker.size()));
}

} // namespace

// Builds codes shaped like TLV-ABCD-2345: eight random picks with a hyphen before the fifth. The
// 32 characters leave out I, O, 0 and 1, which are easily confused when typed. Everything is upper
// case, matching how the enrolment routes normalise what a member enters.
QString newCouponCode(ServerContext &ctx) {
    static const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    while (true) {
        QString code = QStringLiteral("TLV-");
        for (int i = 0; i < 8; ++i) {
            if (i == 4) code += u'-';
            code += alphabet[QRandomGenerator::system()->bounded(alphabet.size())];
        }
        // Draws again until the code is not in the table. Nothing is reserved here; the code is
        // taken only once the caller inserts it.
        if (!ctx.db.one(QStringLiteral("SELECT code FROM coupons WHERE code = ?"), {code})) return code;
    }
}

// An empty couponCode asks for a generated one; a given code is upper-cased, so that it can be
// found when the member redeems it. The payment is checked before any code is made.
void approvePayment(ServerContext &ctx, qint64 paymentId, const QString &couponCode) {
    const QSqlRecord payment = pendingPayment(ctx, paymentId);
    const QString code = couponCode.isEmpty() ? newCouponCode(ctx) : couponCode.toUpper();
    // Mainly for a code that was passed in, since a generated one has just been checked.
    if (ctx.db.one(QStringLiteral("SELECT code FROM coupons WHERE code = ?"), {code}))
        throw ApiError(409, QStringLiteral("كود البطاقة مستخدم مسبقاً"), "COUPON_EXISTS");
    Transaction transaction(ctx.db);
    // The card takes its type and amount from the payment. The insert names neither used_by nor
    // course_id, so those columns get their defaults; a NULL there means an unused card that fits
    // any course.
    ctx.db.exec(
        QStringLiteral("INSERT INTO coupons (code, coupon_type, amount, created_at) VALUES (?, ?, ?, ?)"),
        {code, payment.value(QStringLiteral("coupon_type")), payment.value(QStringLiteral("amount")),
         ctx.nowText()});
    // Issued in the same transaction as the card, so that the code a payment names belongs to a
    // row in coupons.
    ctx.db.exec(QStringLiteral(
                    "UPDATE payments SET status = ?, assigned_coupon_code = ?, reviewed_at = ? WHERE id = ?"),
                {kApproved, code, ctx.nowText(), paymentId});
    addNotification(ctx, payment.value(QStringLiteral("member_id")).toLongLong(),
                    QStringLiteral("تمت الموافقة على طلب الشراء"),
                    QStringLiteral("تم إصدار بطاقتك بنجاح، يمكنك استخدام الكود للاشتراك في المادة."));
    transaction.commit();
}

void rejectPayment(ServerContext &ctx, qint64 paymentId) {
    // Follows the same path as an approval but issues no card, so assigned_coupon_code is not
    // touched.
    const QSqlRecord payment = pendingPayment(ctx, paymentId);
    Transaction transaction(ctx.db);
    ctx.db.exec(QStringLiteral("UPDATE payments SET status = ?, reviewed_at = ? WHERE id = ?"),
                {kRejected, ctx.nowText(), paymentId});
    addNotification(ctx, payment.value(QStringLiteral("member_id")).toLongLong(),
                    QStringLiteral("تم رفض طلب الشراء"),
                    QStringLiteral("يرجى التأكد من بيانات التحويل أو التواصل مع الدعم الفني."));
    transaction.commit();
}

void registerPurchaseApi(Router &router, ServerContext &ctx) {
    router.get(QStringLiteral("/payment-methods"), [&ctx](const HttpRequest &request, const RouteParams &) {
        QSqlQuery query = ctx.db.exec(QStringLiteral("SELECT * FROM payment_methods ORDER BY position, id"));
        Json list = Json::array();
        while (query.next()) {
            const QSqlRecord r = query.record();
            Json method = Json::object();
            method["id"] = r.value(QStringLiteral("id")).toLongLong();
            method["name"] = toStd(r.value(QStringLiteral("name")).toString());
            method["details"] = toStd(r.value(QStringLiteral("details")).toString());
            // Needs the request, because the address written into the icon depends on the Host the
            // client used.
            method["icon"] = iconFor(request, r.value(QStringLiteral("icon")));
            // Stored as the JSON literal we answer with (1, true, 0 ...), as real back-ends vary.
            method["is_active"] =
                parseJson(r.value(QStringLiteral("is_active")).toString().toUtf8()).value_or(Json(0));
            list.push_back(std::move(method));
        }
        return HttpResponse::json(200, list);
    });

    router.post(QStringLiteral("/payments"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const Member member = requireMember(ctx, request);
        const QByteArray contentType = request.header("content-type");
        if (!isMultipart(contentType))
            throw ApiError(400, QStringLiteral("يجب إرسال الطلب مع صورة الإيصال"), "INVALID_FORM");
        const auto parts = parseMultipart(contentType, request.body);
        if (!parts) throw ApiError(400, QStringLiteral("صيغة البيانات المرسلة غير صحيحة"), "INVALID_FORM");

        // Plain fields are gathered by name, and a repeated name keeps its last value. File parts
        // other than proof_image are dropped.
        QHash<QString, QString> fields;
        // Points into parts, which lives until the handler returns, so the picture's bytes are not
        // copied.
        const MultipartPart *proof = nullptr;
        for (const MultipartPart &part : *parts) {
            if (part.name == u"proof_image" && part.isFile())
                proof = &part;
            else if (!part.isFile())
                fields.insert(part.name, part.text());
        }
        // Absent and blank fields fail alike, and the returned value is trimmed.
        const auto required = [&](const QString &key, const QString &label) {
            const QString value = fields.value(key).trimmed();
            if (value.isEmpty())
                throw ApiError(400, QStringLiteral("الحقل «%1» مطلوب").arg(label), "MISSING_FIELD");
            return value;
        };
        bool ok = false;
        const qint64 methodId =
            required(QStringLiteral("payment_method_id"), QStringLiteral("وسيلة الدفع")).toLongLong(&ok);
        if (!ok) throw ApiError(400, QStringLiteral("وسيلة الدفع غير صالحة"), "INVALID_FIELD");
        const double amount = required(QStringLiteral("amount"), QStringLiteral("المبلغ")).toDouble(&ok);
        // Written as !(amount > 0) so that NaN is refused too, since each comparison with NaN is
        // false. Infinity fails the upper limit, while exactly 100000 is accepted.
        if (!ok || !(amount > 0) || amount > 100000)
            throw ApiError(400, QStringLiteral("قيمة المبلغ غير صالحة"), "INVALID_AMOUNT");
        const QString senderName = required(QStringLiteral("sender_name"), QStringLiteral("اسم المحول"));
        const QString senderNumber =
            required(QStringLiteral("sender_number"), QStringLiteral("الرقم المحول منه"));
        if (!proof) throw ApiError(400, QStringLiteral("الحقل «صورة الإيصال» مطلوب"), "MISSING_FIELD");

        auto method =
            ctx.db.one(QStringLiteral("SELECT is_active FROM payment_methods WHERE id = ?"), {methodId});
        if (!method)
            throw ApiError(404, QStringLiteral("وسيلة الدفع غير موجودة"), "PAYMENT_METHOD_NOT_FOUND");
        const Json active = parseJson(method->value(0).toString().toUtf8()).value_or(Json(0));
        // Both forms are tested because a JSON number and a JSON boolean do not compare equal. The
        // fallback to 0 makes an unreadable value count as inactive, as it does in the list of
        // methods.
        if (!(active == Json(1) || active == Json(true)))
            throw ApiError(400, QStringLiteral("وسيلة الدفع غير متاحة حالياً"), "PAYMENT_METHOD_INACTIVE");

        // Stored after the checks on fields and payment method, so a request refused by them
        // leaves no picture behind.
        const QString proofPath = FileStore::storePicture(ctx, *proof);
        // Optional details are cut to 1000 characters rather than refused; an absent one is passed
        // on as an empty text.
        const auto field = [&](const char *key) { return fields.value(QString::fromLatin1(key)).left(1000); };
        // The amount is saved as the trimmed text and not as the parsed double, so "12.50" comes
        // back as "12.50" and not as 12.5. The order of the values must follow the order of the
        // columns.
        const qint64 id = ctx.db.insert(
            QStringLiteral(
                "INSERT INTO payments (member_id, payment_method_id, amount, coupon_type, sender_name, "
                "sender_number, student_name, subject, university, phone_contact, governorate, address, "
                "proof_image, status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {member.id, methodId, fields.value(QStringLiteral("amount")).trimmed(), field("coupon_type"),
             senderName, senderNumber, field("student_name"), field("subject"), field("university"),
             field("phone_contact"), field("governorate"), field("address"), proofPath, kUnderReview,
             ctx.nowText()});
        // The hook is optional: when none is set, the payment simply stays under review. It runs
        // after the insert because it needs the new id.
        if (ctx.scheduleAutoApprove) ctx.scheduleAutoApprove(id);
        return HttpResponse::json(201, Json{{"message", "تم استلام طلبك وهو قيد المراجعة"},
                                            {"requestId", id},
                                            {"status", toStd(kUnderReview)}});
    });

    router.get(
        QStringLiteral("/payments/{id}"), [&ctx](const HttpRequest &request, const RouteParams &params) {
            const Member member = requireMember(ctx, request);
            // Filtering by member in the query gives another member's payment the same 404 as one
            // that does not exist, so the answer does not reveal which ids are taken.
            auto row = ctx.db.one(QStringLiteral("SELECT * FROM payments WHERE id = ? AND member_id = ?"),
                                  {params.id(), member.id});
            if (!row) throw ApiError(404, QStringLiteral("طلب الشراء غير موجود"), "PAYMENT_NOT_FOUND");
            return HttpResponse::json(200, paymentJson(*row));
        });
}

} // namespace devserver
