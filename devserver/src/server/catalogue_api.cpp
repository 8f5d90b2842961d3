/*
 * Turns catalogue rows (universities, colleges, courses, units, lessons, comments, library nodes)
 * into the JSON that the routes registered at the bottom return. A handler reads its route or
 * query parameters, runs a query through ctx.db, maps the rows with a helper and returns the list
 * or object; a bad parameter or a missing parent row leaves the handler as an ApiError instead.
 * Prices are stored as JSON text, and the same cents conversion decides both the "free" label of a
 * course and whether its lesson content is open to everybody. The handlers keep no state between
 * requests apart from the database behind ctx.
 */
#include "api.h"
#include "catalogue.h"
#include "json_util.h"

#include <cmath>
#include <unordered_map>

namespace devserver {

// The stored text is parsed as JSON, so its type survives: 7.5 comes back as a number and a quoted
// "0.00" as a string. Text from which parseJson yields no value becomes the number 0, which the
// rest of the code treats as a free course.
Json priceJson(const QString &stored) {
    return parseJson(stored.toUtf8()).value_or(Json(0));
}

qint64 centsOf(const QString &stored) {
    const Json value = priceJson(stored);
    double amount = 0;
    if (value.is_number())
        amount = value.get<double>();
    else if (value.is_string())
        amount = QString::fromStdString(value.get<std::string>()).toDouble();
    // A string such as "inf" or "nan" does convert to a double, and rounding that to an integer
    // has no meaningful result, so it counts as 0.
    if (!std::isfinite(amount)) return 0;
    // Rounding instead of truncating matters because many decimal amounts have no exact double:
    // 0.29 * 100 comes out just below 29 and truncation would lose a cent.
    return qRound64(amount * 100);
}

// Works on integers throughout, so no rounding error can enter: 1250 gives "12.50" and 1205 gives
// "12.05", the cents being padded to two digits with a zero.
QString moneyText(qint64 cents) {
    // The sign is taken before the division because the whole part can lose it: -5 cents has a
    // whole part of 0 and must still print as "-0.05".
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    cents = qAbs(cents);
    return sign + QString::number(cents / 100) + u'.' +
           QStringLiteral("%1").arg(cents % 100, 2, 10, QChar(u'0'));
}

// Expects a full courses row, as both callers select with SELECT *. The row's teacher_id and
// position are not passed on to the client.
Json courseJson(const QSqlRecord &r) {
    Json json = Json::object();
    json["id"] = r.value(QStringLiteral("id")).toLongLong();
    json["title"] = toStd(r.value(QStringLiteral("title")).toString());
    json["description"] = textOrNull(r.value(QStringLiteral("description")));
    json["featured_image"] = textOrNull(r.value(QStringLiteral("featured_image")));
    const QString price = r.value(QStringLiteral("price")).toString();
    // The label comes from the rounded cents while "price" below keeps its stored form, so a
    // course stored as "0.00" is sent as "free" with the string "0.00". mayWatch() applies the
    // same zero test; change both together or a course could be labelled free and still hide its
    // videos.
    json["price_type"] = centsOf(price) == 0 ? "free" : "paid";
    json["price"] = priceJson(price);
    json["teacher_name"] = textOrNull(r.value(QStringLiteral("teacher_name")));
    json["teacher_image"] = textOrNull(r.value(QStringLiteral("teacher_image")));
    const QVariant university = r.value(QStringLiteral("university_id"));
    const QVariant college = r.value(QStringLiteral("college_id"));
    // A course may belong to no university or college, and both columns become NULL when the row
    // they point to is deleted. toLongLong() would turn that into 0, which looks like an id, so
    // JSON null is sent instead.
    json["university_id"] = university.isNull() ? Json(nullptr) : Json(university.toLongLong());
    json["college_id"] = college.isNull() ? Json(nullptr) : Json(college.toLongLong());
    json["created_at"] = toStd(r.value(QStringLiteral("created_at")).toString());
    return json;
}

// Lets handlers go on without checking for a missing row: an unknown id leaves by exception as a
// 404. The returned record is a copy and stays valid after the query is gone.
QSqlRecord requireCourse(ServerContext &ctx, qint64 courseId) {
    auto row = ctx.db.one(QStringLiteral("SELECT * FROM courses WHERE id = ?"), {courseId});
    if (!row) throw ApiError(404, QStringLiteral("الكورس غير موجود"), "COURSE_NOT_FOUND");
    return *row;
}

// The enrollments table is unique on member and course, so there is at most one row to find and
// its presence is the whole answer.
bool isEnrolled(ServerContext &ctx, qint64 memberId, qint64 courseId) {
    return ctx.db
        .one(QStringLiteral("SELECT id FROM enrollments WHERE member_id = ? AND course_id = ?"),
             {memberId, courseId})
        .has_value();
}

namespace {

// Serves universities and colleges alike, so the query must select id, name and image. The
// colleges route adds university_id to the result itself.
Json categoryJson(const QSqlRecord &r) {
    Json json = Json::object();
    json["id"] = r.value(QStringLiteral("id")).toLongLong();
    json["name"] = toStd(r.value(QStringLiteral("name")).toString());
    json["image"] = textOrNull(r.value(QStringLiteral("image")));
    return json;
}

// Tells a missing parameter from a bad one: absent gives nullopt, meaning no filter, while a value
// that is present but empty or not a whole number is refused with 400. The label is the
// parameter's readable name for the error message.
std::optional<qint64> queryInt(const HttpRequest &request, const QString &key, const QString &label) {
    if (!request.hasQueryValue(key)) return std::nullopt;
    bool ok = false;
    const qint64 value = request.queryValue(key).trimmed().toLongLong(&ok);
    if (!ok) throw ApiError(400, QStringLiteral("قيمة «%1» غير صالحة").arg(label), "INVALID_FIELD");
    return value;
}

// Lesson videos are for those who may watch them: enrolled students, the course's teacher,
// and everyone for a free course.
bool mayWatch(ServerContext &ctx, const HttpRequest &request, const QSqlRecord &course) {
    // The price test comes first, so a free course needs no member lookup and stays open to banned
    // members too.
    if (centsOf(course.value(QStringLiteral("price")).toString()) == 0) return true;
    auto member = optionalMember(ctx, request);
    if (!member || member->banned) return false;
    const qint64 courseId = course.value(QStringLiteral("id")).toLongLong();
    // A course without a teacher has a NULL teacher_id, which reads as 0 here. Member ids are
    // handed out from 1 upwards, so that 0 matches nobody and the enrollment check decides.
    return member->id == course.value(QStringLiteral("teacher_id")).toLongLong() ||
           isEnrolled(ctx, member->id, courseId);
}

// The library as nested nodes, built without recursion (the tree may be deep).
Json libraryTree(ServerContext &ctx, const HttpRequest &request) {
    struct Node {
        qint64 id;
        qint64 parent;
        Json json;
        std::vector<size_t> children;
    };
    // Nodes refer to each other by index, not by pointer, because the vector may move its elements
    // while it grows.
    std::vector<Node> nodes;
    std::unordered_map<qint64, size_t> indexOf;
    QSqlQuery query = ctx.db.exec(QStringLiteral("SELECT id, parent_id, title, type, url FROM library_nodes "
                                                 "ORDER BY position, id"));
    while (query.next()) {
        Node node;
        node.id = query.value(0).toLongLong();
        // 0 stands for "no parent" from here on, in place of the SQL NULL.
        node.parent = query.value(1).isNull() ? 0 : query.value(1).toLongLong();
        node.json = Json::object();
        node.json["id"] = node.id;
        node.json["title"] = toStd(query.value(2).toString());
        node.json["type"] = toStd(query.value(3).toString());
        if (query.value(3).toString() == u"file")
            node.json["url"] = toStd(ctx.absoluteUrl(request, query.value(4).toString()));
        indexOf[node.id] = nodes.size();
        nodes.push_back(std::move(node));
    }
    // Linking waits until all rows are indexed, since the sort by position can put a child ahead
    // of its parent. Children are appended in row order, so each folder keeps the order of the
    // query. A node whose parent id is not in the table is shown at the top level.
    std::vector<size_t> roots;
    for (size_t i = 0; i < nodes.size(); ++i) {
        auto parent = indexOf.find(nodes[i].parent);
        if (nodes[i].parent != 0 && parent != indexOf.end())
            nodes[parent->second].children.push_back(i);
        else
            roots.push_back(i);
    }
    // Children first (reverse of a breadth-first order), so each folder takes finished children.
    std::vector<size_t> order = roots;
    // The list grows while it is walked, which is why the loop uses an index and reads size() each
    // time. With roots A and B and a child C under A, it becomes A, B, C, and the reverse pass
    // handles C, B, A. Nodes that are their own ancestors hang from no root, so they never enter
    // the list and the walk still ends.
    for (size_t i = 0; i < order.size(); ++i)
        for (size_t child : nodes[order[i]].children)
            order.push_back(child);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Node &node = nodes[*it];
        // Only folders get a "children" key, and an empty folder gets an empty array. Nodes placed
        // under any other type do not appear in the answer.
        if (node.json["type"] == "folder") {
            Json children = Json::array();
            for (size_t child : node.children)
                children.push_back(std::move(nodes[child].json));
            node.json["children"] = std::move(children);
        }
    }
    Json tree = Json::array();
    for (size_t root : roots)
        tree.push_back(std::move(nodes[root].json));
    return tree;
}

} // namespace

// The handlers capture ctx by reference and run long after this function returns, so ctx must
// outlive the router.
void registerCatalogueApi(Router &router, ServerContext &ctx) {
    router.get(QStringLiteral("/universities"), [&ctx](const HttpRequest &, const RouteParams &) {
        QSqlQuery query =
            ctx.db.exec(QStringLiteral("SELECT id, name, image FROM universities ORDER BY position, id"));
        Json list = Json::array();
        while (query.next())
            list.push_back(categoryJson(query.record()));
        return HttpResponse::json(200, list);
    });

    router.get(QStringLiteral("/universities/{id}/colleges"),
               [&ctx](const HttpRequest &, const RouteParams &params) {
                   // Checked first so that an unknown university answers 404, while a known one
                   // without colleges answers with an empty list.
                   if (!ctx.db.one(QStringLiteral("SELECT id FROM universities WHERE id = ?"), {params.id()}))
                       throw ApiError(404, QStringLiteral("الجامعة غير موجودة"), "UNIVERSITY_NOT_FOUND");
                   QSqlQuery query =
                       ctx.db.exec(QStringLiteral("SELECT id, name, image, university_id FROM colleges WHERE "
                                                  "university_id = ? ORDER BY position, id"),
                                   {params.id()});
                   Json list = Json::array();
                   while (query.next()) {
                       Json college = categoryJson(query.record());
                       college["university_id"] = query.value(3).toLongLong();
                       list.push_back(std::move(college));
                   }
                   return HttpResponse::json(200, list);
               });

    router.get(QStringLiteral("/subjects"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const auto universityId =
            queryInt(request, QStringLiteral("universityId"), QStringLiteral("الجامعة"));
        const auto collegeId = queryInt(request, QStringLiteral("collegeId"), QStringLiteral("القسم"));
        // The always-true condition lets each optional filter append its own AND without knowing
        // whether it is the first.
        QString sql = QStringLiteral("SELECT * FROM courses WHERE 1 = 1");
        QVariantList values;
        // Each filter adds its placeholder and its value together, because values are bound by
        // position. With universityId=3 and collegeId=7 the values are 3, 7 in the order of the
        // two question marks. An id that matches nothing gives an empty list, not an error.
        if (universityId) {
            sql += QStringLiteral(" AND university_id = ?");
            values.append(*universityId);
        }
        if (collegeId) {
            sql += QStringLiteral(" AND college_id = ?");
            values.append(*collegeId);
        }
        QSqlQuery query = ctx.db.exec(sql + QStringLiteral(" ORDER BY position, id"), values);
        Json list = Json::array();
        while (query.next())
            list.push_back(courseJson(query.record()));
        return HttpResponse::json(200, list);
    });

    router.get(QStringLiteral("/courses/{id}"), [&ctx](const HttpRequest &, const RouteParams &params) {
        return HttpResponse::json(200, courseJson(requireCourse(ctx, params.id())));
    });

    router.get(QStringLiteral("/courses/{id}/curriculum"), [&ctx](const HttpRequest &request,
                                                                  const RouteParams &params) {
        const QSqlRecord course = requireCourse(ctx, params.id());
        // Decided once for the whole course, after requireCourse() has answered 404 for an unknown
        // one.
        const bool withVideos = mayWatch(ctx, request, course);
        Json units = Json::array();
        QSqlQuery unitQuery = ctx.db.exec(
            QStringLiteral(
                "SELECT id, title, order_index FROM units WHERE course_id = ? ORDER BY order_index, id"),
            {params.id()});
        while (unitQuery.next()) {
            Json unit = Json::object();
            unit["id"] = unitQuery.value(0).toLongLong();
            unit["title"] = toStd(unitQuery.value(1).toString());
            unit["order_index"] = unitQuery.value(2).toLongLong();
            Json lessons = Json::array();
            // A separate query object per unit, so reading the lessons does not disturb the
            // position of the outer unit query.
            QSqlQuery lessonQuery =
                ctx.db.exec(QStringLiteral("SELECT id, title, content, order_index, duration_seconds "
                                           "FROM lessons WHERE unit_id = ? ORDER BY order_index, id"),
                            {unitQuery.value(0)});
            while (lessonQuery.next()) {
                Json lesson = Json::object();
                lesson["id"] = lessonQuery.value(0).toLongLong();
                lesson["title"] = toStd(lessonQuery.value(1).toString());
                // Someone who may not watch still sees the full outline, titles and durations
                // included; only the content is replaced by an empty string, so the key is present
                // in both cases.
                lesson["content"] = withVideos
                                        ? toStd(ctx.absoluteUrl(request, lessonQuery.value(2).toString()))
                                        : std::string();
                lesson["order_index"] = lessonQuery.value(3).toLongLong();
                lesson["duration_seconds"] =
                    lessonQuery.value(4).isNull() ? Json(nullptr) : Json(lessonQuery.value(4).toLongLong());
                lessons.push_back(std::move(lesson));
            }
            unit["lessons"] = std::move(lessons);
            units.push_back(std::move(unit));
        }
        return HttpResponse::json(200, Json{{"course_id", params.id()}, {"units", std::move(units)}});
    });

    router.get(QStringLiteral("/comments"), [&ctx](const HttpRequest &, const RouteParams &) {
        // The newest 50 comments, with id breaking ties between equal timestamps. The stored
        // source column is left out of the answer.
        QSqlQuery query =
            ctx.db.exec(QStringLiteral("SELECT * FROM comments ORDER BY created_at DESC, id DESC LIMIT 50"));
        Json list = Json::array();
        while (query.next()) {
            const QSqlRecord r = query.record();
            Json comment = Json::object();
            comment["id"] = r.value(QStringLiteral("id")).toLongLong();
            comment["name"] = textOrNull(r.value(QStringLiteral("name")));
            comment["member_username"] = textOrNull(r.value(QStringLiteral("member_username")));
            comment["description"] = textOrNull(r.value(QStringLiteral("description")));
            comment["message"] = toStd(r.value(QStringLiteral("message")).toString());
            comment["created_at"] = toStd(r.value(QStringLiteral("created_at")).toString());
            list.push_back(std::move(comment));
        }
        return HttpResponse::json(200, list);
    });

    router.post(QStringLiteral("/comments"), [&ctx](const HttpRequest &request, const RouteParams &) {
        const BodyReader body = BodyReader::fromRequest(request);
        const QString message = body.requiredString("message", QStringLiteral("الرسالة")).trimmed();
        const auto name = body.optionalString("name", QStringLiteral("الاسم"));
        const auto description = body.optionalString("description", QStringLiteral("الوصف"));
        const auto source = body.optionalString("source", QStringLiteral("المصدر"));
        // Sizes count UTF-16 units, not bytes. The message is measured after trimming, but name
        // and description are measured as sent, so surrounding spaces count towards their 200.
        if (message.size() > 2000 || (name && name->size() > 200) ||
            (description && description->size() > 200))
            throw ApiError(400, QStringLiteral("الرسالة طويلة جداً"), "INVALID_FIELD");
        // An unset QVariant is stored as NULL, which marks a comment sent without a signed-in
        // member. Signing in is optional here.
        QVariant username;
        if (auto member = optionalMember(ctx, request)) {
            if (member->banned) refuseBanned();
            username = member->username;
        }
        // The values must follow the column order of the statement. A name of only spaces is
        // stored as NULL, whereas a description is kept exactly as given.
        const qint64 id = ctx.db.insert(
            QStringLiteral(
                "INSERT INTO comments (name, member_username, description, message, source, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?)"),
            {name && !name->trimmed().isEmpty() ? QVariant(name->trimmed()) : QVariant(), username,
             description ? QVariant(*description) : QVariant(), message,
             source ? QVariant(*source) : QVariant(), ctx.nowText()});
        return HttpResponse::json(201, Json{{"message", "شكراً لمشاركتك رأيك"}, {"id", id}});
    });

    router.get(QStringLiteral("/library"), [&ctx](const HttpRequest &request, const RouteParams &) {
        return HttpResponse::json(200, libraryTree(ctx, request));
    });
}

} // namespace devserver
