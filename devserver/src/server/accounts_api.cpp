/*
 * Handles sign-up, sign-in, password reset and the devices bound to an account. A new account
 * starts pending and becomes active once the code from issueCode() passes consumeCode(); a reset
 * uses the same pair and then trades the code for a short-lived token. Sign-in checks password,
 * ban, confirmation and device in that order, and creates the session last. Handlers refuse by
 * throwing ApiError, and what they share lives in database tables reached through ctx, so a later
 * request finds what an earlier one left there.
 */
#include "api.h"
#include "auth.h"
#include "json_util.h"

#include <QRegularExpression>

namespace devserver {

namespace {

constexpr int kCodeLength = 6;
constexpr int kMaxCodeAttempts = 5;
constexpr qint64 kResetTokenLifetimeSecs = 15 * 60;
// How long after a refused sign-in the same device may ask to be added without a token: 900
// seconds.
constexpr qint64 kDeviceAttemptWindowSecs = 15 * 60;

// The purpose is part of the lookup in consumeCode(), so a registration code can't be used to
// reset a password, or the other way round.
const QString kRegisterPurpose = QStringLiteral("register");
const QString kResetPurpose = QStringLiteral("reset");

// Normalises before matching, so the 7 to 15 digits are counted on the form that is stored and
// looked up. Registration alone uses this; the other routes just normalise, and a malformed number
// then simply finds no account.
QString phoneFrom(const BodyReader &body, const char *key) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{7,15}$"));
    const QString phone = normalisedPhone(body.requiredString(key, QStringLiteral("رقم الهاتف")));
    if (!pattern.match(phone).hasMatch())
        throw ApiError(400, QStringLiteral("رقم الهاتف غير صالح"), "INVALID_PHONE");
    return phone;
}

// Accepts 6 to 128 characters, both ends included. size() counts UTF-16 units, so most emoji count
// as two.
QString newPasswordFrom(const BodyReader &body, const char *key) {
    const QString password = body.requiredText(key, QStringLiteral("كلمة المرور"));
    if (password.size() < 6)
        throw ApiError(400, QStringLiteral("كلمة المرور يجب أن تكون 6 أحرف على الأقل"), "WEAK_PASSWORD");
    if (password.size() > 128) throw ApiError(400, QStringLiteral("كلمة المرور طويلة جداً"), "INVALID_FIELD");
    return password;
}

Member requireAccount(ServerContext &ctx, const QString &phone) {
    auto member = memberByPhone(ctx.db, phone);
    if (!member) throw ApiError(404, QStringLiteral("لا يوجد حساب مرتبط بهذا الرقم"), "ACCOUNT_NOT_FOUND");
    return *member;
}

// Sends a fresh one-time code. Our "sending" is the console line a developer reads.
void issueCode(ServerContext &ctx, const QString &phone, const QString &purpose) {
    const QString code = randomDigits(kCodeLength);
    const QString expires = ServerContext::isoText(ctx.now().addSecs(qMax(1, ctx.options.codeLifetimeSecs)));
    // Stores the hash of phone, colon and code, not the code itself; consumeCode() has to build
    // the same string. With the phone in it, equal codes for two numbers give different hashes.
    // attempts starts at 0, so asking for a new code also gives a fresh set of tries.
    ctx.db.exec(
        QStringLiteral("INSERT OR REPLACE INTO verification_codes (phone, purpose, code_hash, expires_at, "
                       "attempts) VALUES (?, ?, ?, ?, 0)"),
        {phone, purpose, sha256Hex(phone + u':' + code), expires});
    ctx.lastCodes.insert(phone, code);
    consoleLine(QStringLiteral("[devserver] code for %1: %2").arg(phone, code));
}

// Accepts the code once; refuses wrong, expired and over-tried codes.
void consumeCode(ServerContext &ctx, const QString &phone, const QString &purpose, const QString &code) {
    auto row = ctx.db.one(QStringLiteral("SELECT code_hash, expires_at, attempts FROM verification_codes "
                                         "WHERE phone = ? AND purpose = ?"),
                          {phone, purpose});
    const auto forget = [&] {
        ctx.db.exec(QStringLiteral("DELETE FROM verification_codes WHERE phone = ? AND purpose = ?"),
                    {phone, purpose});
    };
    // A missing row gets the same answer as an expired one; this covers codes already used or
    // discarded.
    if (!row || QDateTime::fromString(row->value(1).toString(), Qt::ISODate) < ctx.now()) {
        forget();
        throw ApiError(400, QStringLiteral("انتهت صلاحية الرمز، يرجى طلب رمز جديد"), "CODE_EXPIRED");
    }
    // With a limit of 5, five wrong codes raise attempts from 0 to 5. The sixth call is refused
    // here even with the right code and deletes the row, so a seventh gets CODE_EXPIRED until a
    // new code is issued.
    if (row->value(2).toInt() >= kMaxCodeAttempts) {
        forget();
        throw ApiError(429, QStringLiteral("تم تجاوز عدد المحاولات المسموح، يرجى طلب رمز جديد"),
                       "TOO_MANY_ATTEMPTS");
    }
    if (sha256Hex(phone + u':' + code.trimmed()) != row->value(0).toString()) {
        // Counts the miss before throwing. The callers hold no transaction at this point, so the
        // raised count stays although the request fails.
        ctx.db.exec(
            QStringLiteral("UPDATE verification_codes SET attempts = attempts + 1 WHERE phone = ? AND "
                           "purpose = ?"),
            {phone, purpose});
        throw ApiError(400, QStringLiteral("رمز التحقق غير صحيح"), "INVALID_CODE");
    }
    forget();
}

// Creates a session as a side effect, so call it after the last check; a check that throws later
// would leave a session whose token nobody received.
Json signedInAnswer(ServerContext &ctx, const Member &member, const QString &message) {
    Json answer = Json::object();
    answer["message"] = toStd(message);
    answer["accessToken"] = toStd(createSession(ctx, member.id));
    answer["member"] = memberJson(member);
    return answer;
}

QString clientAddress(const HttpRequest &request) {
    QHostAddress address = request.remoteAddress;
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    if (mapped) address = QHostAddress(ipv4);
    return address.toString();
}

// Only the exact value "mobile" is called a phone; other types are called a computer in messages.
// The device checks themselves compare the raw type text.
QString deviceKindName(const QString &type) {
    return type == u"mobile" ? QStringLiteral("هاتف محمول") : QStringLiteral("كمبيوتر");
}

// One device of each kind per account. The first device binds itself; later ones wait for the
// administration (see the README for the refusals).
void checkDevice(ServerContext &ctx, const HttpRequest &request, const Member &member,
                 const QString &deviceId, const QString &deviceType, const QString &deviceName) {
    // Returning means the device may sign in; a refusal throws. The account's own row for this
    // device decides first, then the number of approved devices, then their type.
    const QString now = ctx.nowText();
    auto device = ctx.db.one(
        QStringLiteral("SELECT id, is_approved FROM devices WHERE member_id = ? AND device_id = ?"),
        {member.id, deviceId});
    if (device && device->value(1).toInt() != 0) {
        // A null name makes COALESCE keep the stored one, so a sign-in without a device name does
        // not erase it.
        ctx.db.exec(
            QStringLiteral("UPDATE devices SET last_used_at = ?, ip_address = ?, device_name = "
                           "COALESCE(?, device_name) WHERE id = ?"),
            {now, clientAddress(request), deviceName.isEmpty() ? QVariant() : deviceName, device->value(0)});
        return;
    }
    // An unapproved row, such as /devices/request writes, blocks this device until is_approved
    // changes.
    if (device)
        throw ApiError(403, QStringLiteral("طلب ربط جهازك قيد المراجعة، يرجى انتظار موافقة المدير"),
                       "DEVICE_PENDING");

    const qint64 approved =
        ctx.db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM devices WHERE member_id = ? AND is_approved = 1"),
                    {member.id})
            .toLongLong();
    if (approved == 0) {
        ctx.db.exec(QStringLiteral(
                        "INSERT INTO devices (member_id, device_id, device_type, device_name, is_approved, "
                        "registered_at, last_used_at, ip_address) VALUES (?, ?, ?, ?, 1, ?, ?, ?)"),
                    {member.id, deviceId, deviceType, deviceName.isEmpty() ? QVariant() : deviceName, now,
                     now, clientAddress(request)});
        return;
    }

    // Comes before the attempt is written, because a second device of the same type can't be
    // requested either: /devices/request refuses it with the same error code.
    auto sameType =
        ctx.db.one(QStringLiteral("SELECT device_name FROM devices WHERE member_id = ? AND is_approved = 1 "
                                  "AND device_type = ? LIMIT 1"),
                   {member.id, deviceType});
    if (sameType) {
        const QString boundName = sameType->value(0).toString();
        throw ApiError(403,
                       QStringLiteral("حسابك مرتبط بالفعل بجهاز %1 آخر%2. يُسمح بجهاز واحد من كل نوع، "
                                      "تواصل مع الإدارة لتغيير الجهاز.")
                           .arg(deviceKindName(deviceType),
                                boundName.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(boundName)),
                       "DEVICE_TYPE_MISMATCH");
    }

    // The password was right: remember the attempt so that this device may ask to be added.
    ctx.db.exec(QStringLiteral(
                    "INSERT OR REPLACE INTO device_attempts (device_id, member_id, device_type, device_name, "
                    "attempted_at) VALUES (?, ?, ?, ?, ?)"),
                {deviceId, member.id, deviceType, deviceName, now});
    // The attempt row outlives this refusal, as no transaction is open. With a computer bound, for
    // example, a phone signing in with the right password ends here and has 15 minutes to call
    // /devices/request.
    throw ApiError(403, QStringLiteral("حسابك مرتبط بجهاز آخر. يمكنك طلب إضافة هذا الجهاز من الإدارة."),
                   "DEVICE_MISMATCH");
}

// Nullable columns go through textOrNull(): a device may have no name, and one that was requested
// but not yet approved has not signed in.
Json deviceJson(const QSqlRecord &r) {
    Json json = Json::object();
    json["id"] = r.value(QStringLiteral("id")).toLongLong();
    json["device_name"] = textOrNull(r.value(QStringLiteral("device_name")));
    json["device_type"] = toStd(r.value(QStringLiteral("device_type")).toString());
    json["is_approved"] = r.value(QStringLiteral("is_approved")).toInt() != 0;
    json["registered_at"] = textOrNull(r.value(QStringLiteral("registered_at")));
    json["last_used_at"] = textOrNull(r.value(QStringLiteral("last_used_at")));
    json["ip_address"] = textOrNull(r.value(QStringLiteral("ip_address")));
    return json;
}

// Sign-in and /devices/request both read the device id through here, so both trim it the same way
// and their rows match. More than 200 characters are refused, because a shortened id could collide
// with another.
QString requiredDeviceField(const BodyReader &body, const char *key, const QString &label) {
    const QString value = body.requiredString(key, label).trimmed();
    if (value.size() > 200)
        throw ApiError(400, QStringLiteral("قيمة الحقل «%1» غير صالحة").arg(label), "INVALID_FIELD");
    return value;
}

// A long name is cut to 200 characters rather than refused, since no lookup depends on it. A
// missing one becomes an empty string, which goes into the devices table as null.
QString optionalDeviceName(const BodyReader &body, const char *key) {
    return body.optionalString(key, QStringLiteral("اسم الجهاز")).value_or(QString()).trimmed().left(200);
}

} // namespace

// The handlers hold ctx by reference, so it has to outlive the router.
void registerAccountsApi(Router &router, ServerContext &ctx) {
    router.post(QStringLiteral("/auth/login"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const QString identity =
            normalisedPhone(body.requiredString("identity", QStringLiteral("رقم الهاتف")));
        const QString password = body.requiredText("password", QStringLiteral("كلمة المرور"));
        const QString deviceId = requiredDeviceField(body, "deviceId", QStringLiteral("معرّف الجهاز"));
        const QString deviceType = requiredDeviceField(body, "deviceType", QStringLiteral("نوع الجهاز"));
        const QString deviceName = optionalDeviceName(body, "deviceName");

        auto member = memberByPhone(ctx.db, identity);
        // An unknown number and a wrong password get the same answer, so it does not tell which
        // one was wrong. Ban and pending state are looked at after this, so they show up just for
        // someone who has the password.
        if (!member ||
            !verifyPassword(password, member->record.value(QStringLiteral("password_hash")).toString()))
            throw ApiError(401, QStringLiteral("رقم الهاتف أو كلمة المرور غير صحيحة"), "INVALID_CREDENTIALS");
        if (member->banned) refuseBanned();
        if (member->isPending()) {
            // The phone number is not confirmed yet: no token until the code is entered.
            return HttpResponse::json(200, Json{{"message", "يرجى تأكيد رقم هاتفك لإكمال التسجيل"},
                                                {"member", memberJson(*member)}});
        }
        // Has to come before signedInAnswer(): a refused device throws here, and no session is
        // created.
        checkDevice(ctx, request, *member, deviceId, deviceType, deviceName);
        return HttpResponse::json(200, signedInAnswer(ctx, *member, QStringLiteral("تم تسجيل الدخول بنجاح")));
    });

    router.post(QStringLiteral("/auth/register"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const QString username = body.requiredString("username", QStringLiteral("اسم المستخدم")).trimmed();
        const QString phone = phoneFrom(body, "phone");
        const QString password = newPasswordFrom(body, "password");
        if (username.size() > 100)
            throw ApiError(400, QStringLiteral("اسم المستخدم طويل جداً"), "INVALID_FIELD");

        const QString hash = hashPassword(password, ctx.options.passwordIterations);
        if (auto existing = memberByPhone(ctx.db, phone)) {
            if (!existing->isPending())
                throw ApiError(409, QStringLiteral("رقم الهاتف مسجل مسبقاً"), "PHONE_TAKEN");
            // Registering again before confirming replaces the unconfirmed details.
            ctx.db.exec(
                QStringLiteral("UPDATE members SET username = ?, name = ?, password_hash = ? WHERE id = ?"),
                {username, username, hash, existing->id});
        } else {
            ctx.db.exec(
                QStringLiteral("INSERT INTO members (username, name, phone, password_hash, role, status, "
                               "created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {username, username, phone, hash, roles::student, statuses::pending, ctx.nowText()});
        }
        issueCode(ctx, phone, kRegisterPurpose);
        // Returns the normalised number, which may differ from what was typed.
        return HttpResponse::json(201,
                                  Json{{"message", "تم إنشاء الحساب بنجاح، أرسلنا رمز التحقق إلى رقم هاتفك"},
                                       {"phone", toStd(phone)}});
    });

    router.post(QStringLiteral("/auth/register/verify"), [&ctx](const HttpRequest &request,
                                                                const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const QString phone = normalisedPhone(body.requiredString("phone", QStringLiteral("رقم الهاتف")));
        const QString code = body.requiredString("code", QStringLiteral("رمز التحقق"));
        Member member = requireAccount(ctx, phone);
        // Checked before the code, so a repeated confirmation is told that the account is active
        // instead of getting CODE_EXPIRED for a code that was used up.
        if (!member.isPending())
            throw ApiError(400, QStringLiteral("تم تأكيد هذا الحساب مسبقاً"), "ALREADY_VERIFIED");
        if (member.banned) refuseBanned();
        consumeCode(ctx, phone, kRegisterPurpose, code);
        ctx.db.exec(QStringLiteral("UPDATE members SET status = ? WHERE id = ?"),
                    {statuses::active, member.id});
        // Read again because the copy above still has the pending status, and this object goes
        // into the answer.
        member = *memberById(ctx.db, member.id);
        // The computer that confirmed the number is the account's first device, as a sign-in
        // would bind it; a client that sends no device binds it at its first sign-in instead.
        if (body.has("deviceId"))
            checkDevice(ctx, request, member,
                        requiredDeviceField(body, "deviceId", QStringLiteral("معرّف الجهاز")),
                        requiredDeviceField(body, "deviceType", QStringLiteral("نوع الجهاز")),
                        optionalDeviceName(body, "deviceName"));
        return HttpResponse::json(200, signedInAnswer(ctx, member, QStringLiteral("تم تفعيل الحساب بنجاح")));
    });

    router.post(
        QStringLiteral("/auth/register/resend"), [&ctx](const HttpRequest &request, const RouteParams &) {
            const BodyReader body = BodyReader::fromRequest(request);
            const QString phone = normalisedPhone(body.requiredString("phone", QStringLiteral("رقم الهاتف")));
            const Member member = requireAccount(ctx, phone);
            if (!member.isPending())
                throw ApiError(400, QStringLiteral("تم تأكيد هذا الحساب مسبقاً"), "ALREADY_VERIFIED");
            issueCode(ctx, phone, kRegisterPurpose);
            return HttpResponse::json(200, Json{{"message", "تم إعادة إرسال الرمز بنجاح"}});
        });

    router.post(
        QStringLiteral("/auth/register/cancel"), [&ctx](const HttpRequest &request, const RouteParams &) {
            const BodyReader body = BodyReader::fromRequest(request);
            const QString phone = normalisedPhone(body.requiredString("phone", QStringLiteral("رقم الهاتف")));
            const Member member = requireAccount(ctx, phone);
            // The route takes a phone number and no token, so it must not reach confirmed
            // accounts.
            if (!member.isPending())
                throw ApiError(409, QStringLiteral("لا يمكن إلغاء حساب مفعّل"), "ACCOUNT_ACTIVE");
            ctx.db.exec(QStringLiteral("DELETE FROM members WHERE id = ?"), {member.id});
            // Codes are stored by phone, not by member id, so they are removed separately; with no
            // purpose in the condition, both kinds go.
            ctx.db.exec(QStringLiteral("DELETE FROM verification_codes WHERE phone = ?"), {phone});
            return HttpResponse::json(200, Json{{"message", "تم إلغاء التسجيل بنجاح"}});
        });

    router.post(QStringLiteral("/auth/forgot-password/request"), [&ctx](const HttpRequest &request,
                                                                        const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const QString phone = normalisedPhone(body.requiredString("identity", QStringLiteral("رقم الهاتف")));
        const Member member = requireAccount(ctx, phone);
        if (member.banned) refuseBanned();
        issueCode(ctx, phone, kResetPurpose);
        return HttpResponse::json(200, Json{{"message", "تم إرسال رمز التحقق إلى رقم هاتفك"}});
    });

    router.post(QStringLiteral("/auth/forgot-password/verify"), [&ctx](const HttpRequest &request,
                                                                       const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const QString phone = normalisedPhone(body.requiredString("identity", QStringLiteral("رقم الهاتف")));
        const QString code = body.requiredString("code", QStringLiteral("رمز التحقق"));
        const Member member = requireAccount(ctx, phone);
        // Throws unless the code matches, and deletes it on success, so one code yields one reset
        // token.
        consumeCode(ctx, phone, kResetPurpose, code);
        const QString token = randomHex(32);
        // Keeps just the hash of the token; the plain text leaves once, in the answer below. It
        // expires after 15 * 60 = 900 seconds.
        ctx.db.exec(
            QStringLiteral("INSERT INTO reset_tokens (token_hash, member_id, expires_at) VALUES (?, ?, ?)"),
            {sha256Hex(token), member.id,
             ServerContext::isoText(ctx.now().addSecs(kResetTokenLifetimeSecs))});
        return HttpResponse::json(200, Json{{"message", "تم التحقق بنجاح"}, {"resetToken", toStd(token)}});
    });

    router.post(QStringLiteral("/auth/forgot-password/reset"), [&ctx](const HttpRequest &request,
                                                                      const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const QString token = body.requiredText("resetToken", QStringLiteral("رمز إعادة التعيين"));
        // Read before the token is looked up, so a password that is too short leaves the token
        // unused and the client can try again with it.
        const QString password = newPasswordFrom(body, "newPassword");
        // One error serves unknown, used, expired and oversized tokens, so the answer does not
        // tell these cases apart.
        const ApiError invalid(400, QStringLiteral("رمز إعادة التعيين غير صالح أو منتهي الصلاحية"),
                               "INVALID_RESET_TOKEN");
        if (token.isEmpty() || token.size() > 256) throw invalid;
        auto row = ctx.db.one(
            QStringLiteral("SELECT member_id, expires_at, used FROM reset_tokens WHERE token_hash = ?"),
            {sha256Hex(token)});
        if (!row || row->value(2).toInt() != 0 ||
            QDateTime::fromString(row->value(1).toString(), Qt::ISODate) < ctx.now())
            throw invalid;
        const qint64 memberId = row->value(0).toLongLong();
        // Using up the token, changing the password and ending the sessions belong together: a
        // stop halfway could leave the token spent with the old password still in force, or old
        // sessions alive after the change.
        Transaction transaction(ctx.db);
        ctx.db.exec(QStringLiteral("UPDATE reset_tokens SET used = 1 WHERE token_hash = ?"),
                    {sha256Hex(token)});
        ctx.db.exec(QStringLiteral("UPDATE members SET password_hash = ? WHERE id = ?"),
                    {hashPassword(password, ctx.options.passwordIterations), memberId});
        // A new password signs out every earlier session.
        ctx.db.exec(QStringLiteral("DELETE FROM sessions WHERE member_id = ?"), {memberId});
        transaction.commit();
        // No session is created here: the client signs in with the new password afterwards.
        return HttpResponse::json(200, Json{{"message", "تم تغيير كلمة المرور بنجاح"}});
    });

    router.get(QStringLiteral("/devices/my"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const Member member = requireMember(ctx, request);
        QSqlQuery query =
            ctx.db.exec(QStringLiteral("SELECT * FROM devices WHERE member_id = ? ORDER BY id"), {member.id});
        // Starts as an array so that an account without devices gets [] instead of null.
        Json list = Json::array();
        while (query.next())
            list.push_back(deviceJson(query.record()));
        return HttpResponse::json(200, list);
    });

    router.del(QStringLiteral("/devices/my/{id}"), [&ctx](const HttpRequest &request,
                                                          const RouteParams &params) {
        const Member member = requireMember(ctx, request);
        // The member id in the condition makes another account's device look like a missing one,
        // and it lets the DELETE below go by id alone.
        auto device = ctx.db.one(QStringLiteral("SELECT id FROM devices WHERE id = ? AND member_id = ?"),
                                 {params.id(), member.id});
        if (!device) throw ApiError(404, QStringLiteral("الجهاز غير موجود"), "DEVICE_NOT_FOUND");
        // Counts approved and waiting devices alike: with 2 rows one may go, with 1 the request is
        // refused.
        const qint64 count =
            ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM devices WHERE member_id = ?"), {member.id})
                .toLongLong();
        if (count <= 1)
            throw ApiError(400, QStringLiteral("لا يمكن حذف الجهاز الوحيد المرتبط بحسابك"), "LAST_DEVICE");
        ctx.db.exec(QStringLiteral("DELETE FROM devices WHERE id = ?"), {params.id()});
        return HttpResponse::json(200, Json{{"message", "تم حذف الجهاز بنجاح"}});
    });

    router.post(QStringLiteral("/devices/request"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const QString deviceId = requiredDeviceField(body, "device_id", QStringLiteral("معرّف الجهاز"));
        const QString deviceType = requiredDeviceField(body, "device_type", QStringLiteral("نوع الجهاز"));
        const QString deviceName = optionalDeviceName(body, "device_name");

        // Either a signed-in member adds a device, or this device was just refused at sign-in
        // with the right password (it has no token yet).
        qint64 memberId = 0;
        if (auto member = optionalMember(ctx, request)) {
            if (member->banned) refuseBanned();
            memberId = member->id;
        } else {
            // Compared as text in the query, so it needs the same ISO format as attempted_at. At
            // 12:00:00 the limit is 11:45:00, and an attempt from 11:44:59 is too old.
            const QString since = ServerContext::isoText(ctx.now().addSecs(-kDeviceAttemptWindowSecs));
            auto attempt =
                ctx.db.one(QStringLiteral("SELECT member_id FROM device_attempts WHERE device_id = ? AND "
                                          "attempted_at >= ? ORDER BY attempted_at DESC LIMIT 1"),
                           {deviceId, since});
            if (!attempt)
                throw ApiError(401, QStringLiteral("يرجى تسجيل الدخول من هذا الجهاز أولاً"), "UNAUTHORIZED");
            // If several accounts were tried from this device, the newest attempt decides which
            // one it is added to.
            memberId = attempt->value(0).toLongLong();
        }

        auto existing = ctx.db.one(
            QStringLiteral("SELECT is_approved FROM devices WHERE member_id = ? AND device_id = ?"),
            {memberId, deviceId});
        if (existing && existing->value(0).toInt() != 0)
            throw ApiError(409, QStringLiteral("هذا الجهاز معتمد بالفعل"), "DEVICE_ALREADY_APPROVED");
        // Asking again while the first request waits changes nothing and answers 200, so a client
        // may repeat the call.
        if (existing)
            return HttpResponse::json(200, Json{{"message", "طلب ربط هذا الجهاز قيد المراجعة بالفعل"}});
        // checkDevice() applies the same rule, but a member with a token comes here without
        // passing it, and another device may have been approved since the refusal.
        if (ctx.db.one(QStringLiteral("SELECT id FROM devices WHERE member_id = ? AND is_approved = 1 AND "
                                      "device_type = ?"),
                       {memberId, deviceType}))
            throw ApiError(409,
                           QStringLiteral("حسابك مرتبط بالفعل بجهاز %1 آخر. يُسمح بجهاز واحد من كل نوع.")
                               .arg(deviceKindName(deviceType)),
                           "DEVICE_TYPE_MISMATCH");

        // is_approved 0 is what makes checkDevice() answer DEVICE_PENDING; last_used_at is left
        // out because the device has not signed in yet.
        ctx.db.exec(QStringLiteral(
                        "INSERT INTO devices (member_id, device_id, device_type, device_name, is_approved, "
                        "registered_at, ip_address) VALUES (?, ?, ?, ?, 0, ?, ?)"),
                    {memberId, deviceId, deviceType, deviceName.isEmpty() ? QVariant() : deviceName,
                     ctx.nowText(), clientAddress(request)});
        // Uses up the attempt: without a token, a later request from this device for this account
        // needs another sign-in with the right password.
        ctx.db.exec(QStringLiteral("DELETE FROM device_attempts WHERE device_id = ? AND member_id = ?"),
                    {deviceId, memberId});
        return HttpResponse::json(201,
                                  Json{{"message", "تم إرسال طلب إضافة الجهاز، يرجى انتظار موافقة المدير"}});
    });
}

} // namespace devserver
