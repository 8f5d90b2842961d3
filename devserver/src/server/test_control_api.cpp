/*
 * Lets a test steer and inspect the running server through routes under "/__test/". Faults posted
 * there wait in a list, from which takeFault() hands a request the first one that fits; a fault
 * may name a gate, and throughGate() then holds the answer until openGate() lets it go. record()
 * and recordStream() keep bounded logs that the routes can read back. The remaining routes change
 * members, devices, payments, coupons, versions, texts and the clock directly, without asking for
 * a signed-in member. Faults, gates and logs live in memory, while those other changes go to the
 * database, apart from the clock offset in the context.
 */
#include "test_control_api.h"

#include "api.h"
#include "auth.h"
#include "file_store.h"
#include "json_util.h"
#include "multipart.h"

#include <algorithm>

namespace devserver {

namespace {

constexpr size_t kMaxLoggedRequests = 2000;
// Limits the logged text of a body that is not split into parts. The cut is made on bytes, so it
// can fall inside a character, which then ends in a replacement character.
constexpr int kMaxLoggedBodyBytes = 256 * 1024;

// Brings a path given by a test into one spelling, because it is compared exactly with the path of
// a request. "a//b" becomes "/a/b" and an empty text becomes "/". The loop is needed because one
// pass turns "////" into "//" and not yet into "/".
QString normalisedPath(QString path) {
    if (!path.startsWith(u'/')) path.prepend(u'/');
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

// A multipart body is logged as a list with one entry for each part. A file shows its name, type
// and size but not its content; a plain field shows its text as well. If the parts cannot be
// parsed, the body is logged as text like any other.
Json bodyForLog(const HttpRequest &request) {
    const QByteArray contentType = request.header("content-type");
    if (isMultipart(contentType)) {
        if (auto parts = parseMultipart(contentType, request.body)) {
            Json list = Json::array();
            for (const MultipartPart &part : *parts) {
                Json entry = Json::object();
                entry["name"] = toStd(part.name);
                // A null filename is how a reader of the log tells a plain field from a file.
                entry["filename"] = part.isFile() ? Json(toStd(part.fileName)) : Json(nullptr);
                entry["contentType"] =
                    part.contentType.isEmpty() ? Json(nullptr) : Json(part.contentType.toStdString());
                entry["size"] = part.data.size();
                if (!part.isFile()) entry["text"] = toStd(part.text());
                list.push_back(std::move(entry));
            }
            return list;
        }
    }
    return toStd(QString::fromUtf8(request.body.left(kMaxLoggedBodyBytes)));
}

Member memberByPhoneOr404(ServerContext &ctx, const QString &phone) {
    auto member = memberByPhone(ctx.db, phone);
    if (!member) throw ApiError(404, QStringLiteral("لا يوجد حساب مرتبط بهذا الرقم"), "ACCOUNT_NOT_FOUND");
    return *member;
}

// The entries of `extra` are copied over the base object, so one named "ok" would replace the true
// set here.
HttpResponse ok(const Json &extra = Json::object()) {
    Json body = {{"ok", true}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        body[it.key()] = it.value();
    return HttpResponse::json(200, body);
}

} // namespace

// The most specific answer wins: raw bytes, then a JSON body, then a default that depends on the
// status. A fault with just a path gives 500 with the INJECTED_FAULT code; one with status 200 and
// no body gives an empty JSON object.
HttpResponse Fault::response() const {
    const int code = status.value_or(500);
    if (rawBody) return HttpResponse::raw(code, "text/html; charset=utf-8", *rawBody);
    if (body) return HttpResponse::json(code, *body);
    if (code >= 200 && code < 300) return HttpResponse::json(code, Json::object());
    return HttpResponse::error(code, QStringLiteral("خطأ تجريبي من الخادم"), "INJECTED_FAULT");
}

// Adds one entry to the request log. The "path" entry must stay a string in each of them, because
// the filter in GET /__test/requests reads it without a check.
void TestControl::record(const HttpRequest &request) {
    Json entry = Json::object();
    entry["method"] = request.method.toStdString();
    entry["path"] = toStd(request.path);
    entry["query"] = request.queryText.toStdString();
    Json headers = Json::object();
    for (const auto &[name, value] : request.headers) {
        const std::string key = name.toStdString();
        // Going through QString replaces bytes that are not valid UTF-8, which the JSON library
        // would refuse to write out later.
        const std::string text = QString::fromUtf8(value).toStdString();
        // A JSON object holds one value for a name, so repeated headers are joined in order: "a"
        // and "b" become "a, b".
        if (headers.contains(key))
            headers[key] = headers[key].get<std::string>() + ", " + text;
        else
            headers[key] = text;
    }
    entry["headers"] = std::move(headers);
    entry["body"] = bodyForLog(request);
    m_requests.push_back(std::move(entry));
    // The oldest entries go first, so the log holds the latest 2000 requests.
    while (m_requests.size() > kMaxLoggedRequests)
        m_requests.pop_front();
}

// Returns a copy of the first fault that fits, in the order they were posted, and counts its use.
// With times = 2, the first request brings remaining to 1, the second brings it to 0 and removes
// the fault, and a third gets the next fault that fits, or none. A remaining value that is not
// above zero is not counted down, so such a fault stays until the list is cleared.
std::optional<Fault> TestControl::takeFault(const HttpRequest &request) {
    for (int i = 0; i < m_faults.size(); ++i) {
        Fault &fault = m_faults[i];
        // The path must be equal, not just a prefix. An empty method fits any method.
        if (fault.path != request.path || (!fault.method.isEmpty() && fault.method != request.method))
            continue;
        // Copied before removeAt(), which would leave the reference `fault` pointing at a removed
        // entry.
        Fault taken = fault;
        if (fault.remaining > 0 && --fault.remaining == 0) m_faults.removeAt(i);
        return taken;
    }
    return std::nullopt;
}

// Runs the answer at once, inside this call, when no gate is named or the gate is open; otherwise
// keeps it for openGate(). A held answer can run much later, so what it captures must still be
// valid then.
void TestControl::throughGate(const QString &gate, std::function<void()> answer) {
    if (gate.isEmpty() || m_openGates.value(gate)) {
        answer();
        return;
    }
    m_held[gate].append(std::move(answer));
}

// Releases the held answers in the order they arrived. The gate is marked open before they run, so
// an answer that reaches the same gate meanwhile passes straight through. It stays open until
// DELETE /__test/faults, and opening it ahead of time is allowed.
void TestControl::openGate(const QString &gate) {
    m_openGates.insert(gate, true);
    // Taken out first: an answer may run the event loop of a client in the same thread.
    const QList<std::function<void()>> held = m_held.take(gate);
    for (const auto &answer : held)
        answer();
}

// Keeps the latest 200 records; older ones are dropped from the front.
void TestControl::recordStream(const StreamRecord &record) {
    m_streams.append(record);
    while (m_streams.size() > 200)
        m_streams.removeFirst();
}

// The handlers hold `this` and the context by reference, so this object must outlive the router.
void TestControl::registerRoutes(Router &router) {
    ServerContext &ctx = m_ctx;

    router.get(QStringLiteral("/__test/last-code"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const QString phone = request.queryValue(QStringLiteral("phone")).trimmed();
        // The phone must be written as it was when the code was stored, apart from spaces around
        // it. Reading does not remove the code, so a test may ask again.
        const auto it = ctx.lastCodes.constFind(phone);
        if (it == ctx.lastCodes.constEnd())
            throw ApiError(404, QStringLiteral("لا يوجد رمز لهذا الرقم"), "NOT_FOUND");
        return HttpResponse::json(200, Json{{"code", toStd(*it)}});
    });

    // The fault is put together in full before it joins the list, so a request refused with 400
    // leaves the list as it was.
    router.post(QStringLiteral("/__test/faults"), [this](const HttpRequest &request, const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        Fault fault;
        fault.path = normalisedPath(body.requiredString("path", QStringLiteral("path")).trimmed());
        // Upper-cased because takeFault() compares the method exactly; left out, it stays empty
        // and fits any method.
        fault.method =
            body.optionalString("method", QStringLiteral("method")).value_or(QString()).toUpper().toLatin1();
        if (auto status = body.optionalInt("status", QStringLiteral("status"))) {
            if (*status < 100 || *status > 599)
                throw ApiError(400, QStringLiteral("status must be 100..599"), "INVALID_FIELD");
            fault.status = int(*status);
        }
        // Any JSON value is taken as the body, even null: a null given here is sent as the answer,
        // while a missing key leaves the body unset.
        if (body.json().contains("body")) fault.body = body.json().at("body");
        if (auto raw = body.optionalString("rawBody", QStringLiteral("rawBody")))
            fault.rawBody = raw->toUtf8();
        // Out-of-range delays are moved to the nearest limit and not refused: -5 becomes 0, and
        // anything above ten minutes becomes 600000.
        fault.delayMs = int(std::clamp<qint64>(
            body.optionalInt("delayMs", QStringLiteral("delayMs")).value_or(0), 0, 10 * 60 * 1000));
        if (body.has("drop")) fault.drop = body.requiredBool("drop", QStringLiteral("drop"));
        if (auto kind = body.optionalString("kind", QStringLiteral("kind"))) {
            const auto known = hostileKindFromName(*kind);
            if (!known) throw ApiError(400, QStringLiteral("unknown kind"), "INVALID_FIELD");
            HostileOptions hostile;
            hostile.kind = *known;
            // Copied before fault.status may be reset further down, so a status given with a kind
            // is still known to the hostile answer.
            hostile.status = fault.status;
            // Between 4 bytes and 4 GiB. The upper limit does not fit in a 32-bit int, so the
            // clamp is done in 64 bits.
            if (auto bytes = body.optionalInt("bytes", QStringLiteral("bytes")))
                hostile.bytes = std::clamp<qint64>(*bytes, 4, 4LL * 1024 * 1024 * 1024);
            if (body.has("chunked"))
                hostile.chunked = body.requiredBool("chunked", QStringLiteral("chunked"));
            if (auto interval = body.optionalInt("intervalMs", QStringLiteral("intervalMs")))
                hostile.intervalMs = int(std::clamp<qint64>(*interval, 1, 60000));
            hostile.location =
                body.optionalString("location", QStringLiteral("location")).value_or(QString()).toUtf8();
            // Refused while the fault is being set up, so the test sees the mistake here and not
            // later on the request it meant to disturb.
            if (hostile.kind == HostileKind::Redirect && hostile.location.isEmpty())
                throw ApiError(400, QStringLiteral("a redirect needs a location"), "MISSING_FIELD");
            fault.hostile = hostile;
            // The kind decides the status; only a body given with it replaces the real answer.
            if (!fault.body && !fault.rawBody) fault.status.reset();
        }
        // "hold" names the gate that the answer waits at; left out, the name is empty and
        // throughGate() lets the answer pass.
        fault.gate = body.optionalString("hold", QStringLiteral("hold")).value_or(QString());
        if (auto times = body.optionalInt("times", QStringLiteral("times"))) {
            if (*times < 1) throw ApiError(400, QStringLiteral("times must be at least 1"), "INVALID_FIELD");
            // Lowered to a million before the cast, so a huge number cannot wrap around in int.
            fault.remaining = int(qMin<qint64>(*times, 1000000));
        }
        // Added at the end, so an earlier fault for the same path is used up before this one gets
        // its turn.
        m_faults.append(fault);
        return HttpResponse::json(201, Json{{"ok", true}, {"faults", m_faults.size()}});
    });

    // Resets faults, gates and stream records between tests. The request log, the clock and the
    // database keep their state.
    router.del(QStringLiteral("/__test/faults"), [this](const HttpRequest &, const RouteParams &) {
        m_faults.clear();
        // Nothing stays held for a test that no longer waits for it.
        const QStringList gates = m_held.keys();
        for (const QString &gate : gates)
            openGate(gate);
        // Must come after the loop, since openGate() marks its gate as open. Left in place, those
        // marks would let a later fault with the same gate name through without holding it.
        m_openGates.clear();
        m_streams.clear();
        return ok();
    });

    router.post(QStringLiteral("/__test/gates/open"), [this](const HttpRequest &request,
                                                             const RouteParams &) {
        const QString gate = BodyReader::fromRequest(request).requiredString("name", QStringLiteral("name"));
        // Counted before openGate() empties the list. A gate with nothing waiting reports 0 and is
        // opened all the same.
        const qsizetype held = m_held.value(gate).size();
        openGate(gate);
        return ok(Json{{"released", held}});
    });

    router.get(QStringLiteral("/__test/gates"), [this](const HttpRequest &, const RouteParams &) {
        Json held = Json::object();
        // Lists gates by the answers waiting at them. An open gate does not show up, as openGate()
        // takes its entry out of the map.
        for (auto it = m_held.cbegin(); it != m_held.cend(); ++it)
            held[toStd(it.key())] = it.value().size();
        return HttpResponse::json(200, Json{{"held", held}});
    });

    router.get(QStringLiteral("/__test/streams"), [this](const HttpRequest &, const RouteParams &) {
        Json list = Json::array();
        for (const StreamRecord &stream : m_streams)
            list.push_back(Json{{"path", toStd(stream.path)},
                                {"kind", toStd(stream.kind)},
                                {"total", stream.total},
                                {"sent", stream.sent},
                                {"completed", stream.completed},
                                {"clientClosed", stream.clientClosed}});
        return HttpResponse::json(200, list);
    });

    router.get(QStringLiteral("/__test/requests"), [this](const HttpRequest &request, const RouteParams &) {
        // Without "path" the whole log is returned. With it, the value is normalised first, so
        // "path=notifications" finds "/notifications"; an empty value asks for "/".
        const bool all = !request.hasQueryValue(QStringLiteral("path"));
        const std::string path = toStd(normalisedPath(request.queryValue(QStringLiteral("path"))));
        Json list = Json::array();
        for (const Json &entry : m_requests) {
            if (all || entry["path"].get<std::string>() == path) list.push_back(entry);
        }
        return HttpResponse::json(200, list);
    });

    router.del(QStringLiteral("/__test/requests"), [this](const HttpRequest &, const RouteParams &) {
        m_requests.clear();
        return ok();
    });

    router.post(QStringLiteral("/__test/payments/{id}/approve"), [&ctx](const HttpRequest &request,
                                                                        const RouteParams &params) {
        QString code;
        // The body is optional: a blank one is not handed to the reader at all and counts as no
        // coupon code given.
        if (!request.body.trimmed().isEmpty())
            code = BodyReader::fromRequest(request)
                       .optionalString("coupon_code", QStringLiteral("coupon_code"))
                       .value_or(QString())
                       .trimmed();
        approvePayment(ctx, params.id(), code);
        // Read back from the payment after the approval, so the answer shows the code that was
        // stored and not the one that was sent.
        auto row = ctx.db.one(QStringLiteral("SELECT assigned_coupon_code FROM payments WHERE id = ?"),
                              {params.id()});
        return ok(Json{{"coupon_code", toStd(row->value(0).toString())}});
    });

    router.post(QStringLiteral("/__test/payments/{id}/reject"),
                [&ctx](const HttpRequest &, const RouteParams &params) {
                    rejectPayment(ctx, params.id());
                    return ok();
                });

    router.post(QStringLiteral("/__test/devices/approve"), [&ctx](const HttpRequest &request,
                                                                  const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const Member member =
            memberByPhoneOr404(ctx, body.requiredString("phone", QStringLiteral("phone")).trimmed());
        const QString type = body.optionalString("device_type", QStringLiteral("device_type"))
                                 .value_or(QStringLiteral("desktop"));
        // With several devices of this type waiting, the one added last is taken, going by the
        // highest id.
        auto pending =
            ctx.db.one(QStringLiteral("SELECT id FROM devices WHERE member_id = ? AND device_type = ? AND "
                                      "is_approved = 0 ORDER BY id DESC LIMIT 1"),
                       {member.id, type});
        if (!pending) throw ApiError(404, QStringLiteral("لا يوجد طلب جهاز قيد المراجعة"), "NOT_FOUND");
        // The removal and the approval belong together: stopping between them would leave the
        // account without an approved device of this type.
        Transaction transaction(ctx.db);
        // Approving replaces any device of the same kind: one device of each kind per account.
        ctx.db.exec(
            QStringLiteral("DELETE FROM devices WHERE member_id = ? AND device_type = ? AND is_approved = 1"),
            {member.id, type});
        // Has to follow the DELETE. Approved first, this row would match is_approved = 1 and be
        // removed with the old device.
        ctx.db.exec(QStringLiteral("UPDATE devices SET is_approved = 1 WHERE id = ?"), {pending->value(0)});
        transaction.commit();
        return ok(Json{{"device_id", pending->value(0).toLongLong()}});
    });

    router.post(QStringLiteral("/__test/devices"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const Member member =
            memberByPhoneOr404(ctx, body.requiredString("phone", QStringLiteral("phone")).trimmed());
        const QString deviceId = body.requiredString("device_id", QStringLiteral("device_id"));
        const QString type = body.optionalString("device_type", QStringLiteral("device_type"))
                                 .value_or(QStringLiteral("desktop"));
        const QString name =
            body.optionalString("device_name", QStringLiteral("device_name")).value_or(QString());
        // Approved unless the test says otherwise, which gives a ready device without a second
        // call.
        const bool approved =
            body.has("approved") ? body.requiredBool("approved", QStringLiteral("approved")) : true;
        // A row that clashes on a unique key is deleted and inserted anew, so registering the same
        // device again can change its id and resets both dates. Unlike the approve route, this one
        // does not remove other approved devices of the type.
        const qint64 id = ctx.db.insert(
            QStringLiteral("INSERT OR REPLACE INTO devices (member_id, device_id, device_type, device_name, "
                           "is_approved, "
                           "registered_at, last_used_at, ip_address) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {member.id, deviceId, type, name.isEmpty() ? QVariant() : name, approved ? 1 : 0, ctx.nowText(),
             ctx.nowText(), QStringLiteral("127.0.0.1")});
        return HttpResponse::json(201, Json{{"id", id}});
    });

    router.post(QStringLiteral("/__test/members/ban"), [&ctx](const HttpRequest &request,
                                                              const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const Member member =
            memberByPhoneOr404(ctx, body.requiredString("phone", QStringLiteral("phone")).trimmed());
        // An empty request bans; sending "banned" as false lifts the ban again.
        const bool banned = body.has("banned") ? body.requiredBool("banned", QStringLiteral("banned")) : true;
        ctx.db.exec(QStringLiteral("UPDATE members SET banned = ? WHERE id = ?"),
                    {banned ? 1 : 0, member.id});
        return ok();
    });

    router.post(QStringLiteral("/__test/members"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const QString phone = body.requiredString("phone", QStringLiteral("phone")).trimmed();
        const QString password = body.requiredText("password", QStringLiteral("password"));
        // The defaults build on each other: with just a phone and a password, the name becomes the
        // phone and the username becomes that name. The account is an active student.
        const QString name = body.optionalString("name", QStringLiteral("name")).value_or(phone);
        const QString username = body.optionalString("username", QStringLiteral("username")).value_or(name);
        const QString role = body.optionalString("role", QStringLiteral("role")).value_or(roles::student);
        const QString status =
            body.optionalString("status", QStringLiteral("status")).value_or(statuses::active);
        // Checked before the password is hashed, which takes many iterations and would be wasted
        // on a refused request.
        if (memberByPhone(ctx.db, phone))
            throw ApiError(409, QStringLiteral("رقم الهاتف مسجل مسبقاً"), "PHONE_TAKEN");
        // The order must follow the column list of the INSERT: these seven values first, then the
        // seven optional ones appended by the loop, for fourteen placeholders. A new field has to
        // be added in both places.
        QVariantList values = {
            username, name,   phone,        hashPassword(password, ctx.options.passwordIterations),
            role,     status, ctx.nowText()};
        for (const char *key :
             {"photo", "banner", "bio", "email", "specialty", "university", "governorate"}) {
            const auto value = body.optionalString(key, QString::fromLatin1(key));
            // A field that was left out is stored as NULL, not as an empty text.
            values.append(value ? QVariant(*value) : QVariant());
        }
        const qint64 id = ctx.db.insert(
            QStringLiteral(
                "INSERT INTO members (username, name, phone, password_hash, role, status, created_at, photo, "
                "banner, bio, email, specialty, university, governorate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?)"),
            values);
        return HttpResponse::json(201, Json{{"id", id}});
    });

    router.post(QStringLiteral("/__test/app-versions"), [&ctx](const HttpRequest &request,
                                                               const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        // Tells a missing key from one set to null. A missing key gives a null QVariant, which is
        // bound as NULL. Numbers are accepted too and written out as text, so 1.5 becomes "1.5".
        const auto text = [&](const char *key) -> QVariant {
            if (!body.json().contains(key)) return QVariant(); // keep
            const Json &value = body.json().at(key);
            if (value.is_null()) return QStringLiteral(""); // cleared: an empty text is left out of the feed
            if (value.is_string()) return toQ(value.get<std::string>());
            if (value.is_number()) return toQ(value.dump());
            throw ApiError(400, QStringLiteral("%1 must be text").arg(QString::fromLatin1(key)),
                           "INVALID_FIELD");
        };
        const QVariant minVersion = text("min_version");
        const QVariant latestVersion = text("latest_version");
        const QVariant updateUrl = text("update_url");
        QVariant sha256 = text("sha256");
        if (sha256.isNull() && !updateUrl.isNull()) {
            // A new address without a checksum: fill it in when the file is ours.
            const QString url = updateUrl.toString();
            // The prefix "/downloads/" is 11 characters long, so "/downloads/setup.exe" leaves
            // "setup.exe" as the file to hash.
            if (url.startsWith(u"/downloads/")) sha256 = FileStore::sha256OfDownload(ctx, url.mid(11));
        }
        // COALESCE takes the first value that is not NULL, so a column keeps its content when
        // nothing was sent for it. This updates an existing desktop row and does not create one.
        ctx.db.exec(
            QStringLiteral("UPDATE app_versions SET min_version = COALESCE(?, min_version), latest_version = "
                           "COALESCE(?, latest_version), update_url = COALESCE(?, update_url), sha256 = "
                           "COALESCE(?, sha256) WHERE platform = 'desktop'"),
            {minVersion, latestVersion, updateUrl, sha256});
        return ok();
    });

    router.post(QStringLiteral("/__test/clock"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        // Steps add up: two calls with 60 put the clock two minutes ahead. The offset acts on
        // whatever reads ctx.now() or ctx.nowText(), and the answer shows the resulting time.
        ctx.clockOffsetSecs += body.requiredInt("advanceSeconds", QStringLiteral("advanceSeconds"));
        return ok(Json{{"now", toStd(ctx.nowText())}});
    });

    router.post(QStringLiteral("/__test/coupons"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        // Trimmed and upper-cased before it is stored, so "ab12" is kept as "AB12". The answer
        // carries the final code, which the test needs when it was generated here.
        QString code =
            body.optionalString("code", QStringLiteral("code")).value_or(QString()).trimmed().toUpper();
        if (code.isEmpty()) code = newCouponCode(ctx);
        const auto courseId = body.optionalInt("course_id", QStringLiteral("course_id"));
        // A coupon without a course gets NULL there, while a missing type or amount is stored as
        // an empty text.
        ctx.db.exec(
            QStringLiteral(
                "INSERT INTO coupons (code, coupon_type, amount, course_id, created_at) VALUES (?, ?, "
                "?, ?, ?)"),
            {code, body.optionalString("coupon_type", QStringLiteral("coupon_type")).value_or(QString()),
             body.optionalString("amount", QStringLiteral("amount")).value_or(QString()),
             courseId ? QVariant(*courseId) : QVariant(), ctx.nowText()});
        return HttpResponse::json(201, Json{{"code", toStd(code)}});
    });

    // Hostile texts: every free text the pages show (names, titles, descriptions, messages) gets
    // "prefix" before it and "suffix" after it.
    router.post(QStringLiteral("/__test/texts"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const QString prefix = body.optionalString("prefix", QStringLiteral("prefix")).value_or(QString());
        const QString suffix = body.optionalString("suffix", QStringLiteral("suffix")).value_or(QString());
        // Table and column names cannot be bound as values, so they are put into the SQL text;
        // they must come from this fixed list and not from the request.
        static const char *const kColumns[][2] = {
            {"members", "name"},         {"members", "bio"},
            {"members", "specialty"},    {"members", "university"},
            {"devices", "device_name"},  {"universities", "name"},
            {"colleges", "name"},        {"courses", "title"},
            {"courses", "description"},  {"courses", "teacher_name"},
            {"units", "title"},          {"lessons", "title"},
            {"payment_methods", "name"}, {"payment_methods", "details"},
            {"comments", "name"},        {"comments", "description"},
            {"comments", "message"},     {"library_nodes", "title"},
            {"notifications", "title"},  {"notifications", "body"},
            {"announcements", "title"},  {"announcements", "content"},
        };
        // Changes all rows of each listed column, and repeated calls pile up: with "[" and "]",
        // "Algebra" becomes "[Algebra]" and then "[[Algebra]]". COALESCE is needed because joining
        // NULL with a text gives NULL; with it, an unset bio becomes "[]".
        for (const auto &[table, column] : kColumns)
            ctx.db.exec(QStringLiteral("UPDATE %1 SET %2 = ? || COALESCE(%2, '') || ?")
                            .arg(QLatin1String(table), QLatin1String(column)),
                        {prefix, suffix});
        return ok();
    });

    router.post(
        QStringLiteral("/__test/notifications"), [&ctx](const HttpRequest &request, const RouteParams &) {
            const BodyReader body = BodyReader::fromRequest(request);
            const Member member =
                memberByPhoneOr404(ctx, body.requiredString("phone", QStringLiteral("phone")).trimmed());
            addNotification(ctx, member.id, body.requiredString("title", QStringLiteral("title")),
                            body.optionalString("body", QStringLiteral("body")).value_or(QString()));
            // addNotification() returns nothing, so the new row is looked up as the one with the
            // highest id. No other insert into this table may come between the two calls.
            const qint64 id = ctx.db.scalar(QStringLiteral("SELECT MAX(id) FROM notifications")).toLongLong();
            return HttpResponse::json(201, Json{{"id", id}});
        });
}

} // namespace devserver
