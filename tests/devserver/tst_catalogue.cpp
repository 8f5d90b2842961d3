// Catalogue over HTTP against the demo seed: universities to courses, curricula, comments, library.

#include "http_test_util.h"

// Checks the catalogue routes over HTTP, mostly as a visitor without a token. One server is
// started before the first test and shared by all of them, so whatever a test changes stays
// visible to those that run after it. Most tests only read; commentsReadAndAdd() posts a record
// and compares the list afterwards. Several tests take an id or address from one answer and use it
// in the next request, which also proves that the routes fit together.
class CatalogueTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestServer> server;

private Q_SLOTS:
    // Qt Test calls this once, before the first test function; if the check fails, the tests are
    // not run.
    void initTestCase() {
        server = std::make_unique<TestServer>();
        QVERIFY2(server->isRunning(), qPrintable(server->errorString()));
    }
    void cleanupTestCase() { server.reset(); }

    void universitiesAndColleges() {
        const auto universities = server->call("GET", "/universities");
        QCOMPARE(universities.status, 200);
        QVERIFY(universities.body.is_array());
        QVERIFY(universities.body.size() >= 3);
        for (const Json &u : universities.body) {
            QVERIFY(u["id"].is_number_integer());
            QVERIFY(u["name"].is_string());
            // A path from the root of the server, without a host. pictureAddressesAreServed() puts
            // the origin in front of it.
            QVERIFY(u["image"].get<std::string>().starts_with("/uploads/"));
        }
        // The id comes from the list, so each college can be checked against the university that
        // was asked for.
        const qint64 first = universities.body[0]["id"];
        const auto colleges = server->call("GET", QStringLiteral("/universities/%1/colleges").arg(first));
        QCOMPARE(colleges.status, 200);
        QVERIFY(!colleges.body.empty());
        for (const Json &c : colleges.body) {
            QVERIFY(c["id"].is_number_integer());
            JCOMPARE(c["university_id"], first);
        }
        // An unknown number and a text that is no number both count as not found here, unlike the
        // filters of /subjects, where a bad number gives 400.
        QCOMPARE(server->call("GET", "/universities/9999/colleges").status, 404);
        QCOMPARE(server->call("GET", "/universities/abc/colleges").status, 404);
    }

    void pictureAddressesAreServed() {
        QNetworkAccessManager network;
        const std::string image = server->call("GET", "/universities").body[0]["image"];
        // Fetched raw because the answer is a picture and not JSON. The path already begins with a
        // slash, so it is joined directly to the origin.
        const RawReply reply = getRaw(network, QUrl(server->origin() + QString::fromStdString(image)));
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.header("content-type").startsWith("image/"));
        // A status and a type alone could come with an empty body, so a minimum size is asked for
        // too.
        QVERIFY(reply.body.size() > 1000);
    }

    void subjectsFilterByUniversityAndCollege() {
        const auto colleges = server->call("GET", "/universities/1/colleges").body;
        const qint64 college = colleges[0]["id"];
        const auto courses =
            server->call("GET", QStringLiteral("/subjects?universityId=1&collegeId=%1").arg(college));
        QCOMPARE(courses.status, 200);
        QVERIFY(courses.body.size() >= 3);
        // These gather over the whole loop: one matching course is enough for each, but all three
        // kinds must occur in this one college.
        bool sawVersions = false, sawFree = false, sawFraction = false;
        for (const Json &course : courses.body) {
            JCOMPARE(course["college_id"], college);
            JCOMPARE(course["university_id"], 1);
            for (const char *key : {"id", "title", "description", "featured_image", "price_type", "price",
                                    "teacher_name", "teacher_image"})
                QVERIFY2(course.contains(key), key);
            const std::string title = course["title"];
            sawVersions |= title == "Calculus (2023)";
            // The price and its type must agree within the same course, a price of 0 together with
            // "free".
            sawFree |= course["price"] == Json(0) && course["price_type"] == "free";
            // True for a price sent with decimals, such as 12.5, and false for a whole number such
            // as 12.
            sawFraction |= course["price"].is_number_float();
        }
        QVERIFY(sawVersions);
        QVERIFY(sawFree);
        QVERIFY(sawFraction);
        // Without filters every course; bad numbers are refused.
        QVERIFY(server->call("GET", "/subjects").body.size() >= 25);
        // A value that is not a number is an error, while well-formed ids that match nothing give
        // an empty list.
        QCOMPARE(server->call("GET", "/subjects?universityId=x&collegeId=1").status, 400);
        QCOMPARE(server->call("GET", "/subjects?universityId=999&collegeId=999").body.size(), size_t(0));
    }

    void courseDetailsAndCurriculum() {
        const auto course = server->call("GET", "/courses/1");
        QCOMPARE(course.status, 200);
        JCOMPARE(course.body["id"], 1);
        QCOMPARE(server->call("GET", "/courses/9999").status, 404);
        JCOMPARE(server->call("GET", "/courses/9999").body["errorCode"], "COURSE_NOT_FOUND");

        // Sent without a token, so this is the visitor's view. lessonVideosForThoseWhoMayWatch()
        // asks for the same curriculum as an enrolled student.
        const auto curriculum = server->call("GET", "/courses/1/curriculum");
        QCOMPARE(curriculum.status, 200);
        const Json units = curriculum.body["units"];
        QVERIFY(units.size() >= 2);
        for (const Json &unit : units) {
            QVERIFY(unit["id"].is_number_integer());
            QVERIFY(unit["order_index"].is_number_integer());
            // Without this check a unit with no lessons would skip the inner loop and its test of
            // the hidden content.
            QVERIFY(!unit["lessons"].empty());
            for (const Json &lesson : unit["lessons"]) {
                QVERIFY(lesson["id"].is_number_integer());
                QVERIFY(lesson["title"].is_string());
                // A paid course keeps its videos from visitors.
                JCOMPARE(lesson["content"], "");
            }
        }
        QCOMPARE(server->call("GET", "/courses/9999/curriculum").status, 404);
    }

    void lessonVideosForThoseWhoMayWatch() {
        // The demo student is enrolled in course 1; its videos are absolute addresses that play.
        const QByteArray token = server->signIn(TestServer::studentPhone, TestServer::studentPassword);
        const auto curriculum = server->call("GET", "/courses/1/curriculum", Json(), token);
        const std::string content = curriculum.body["units"][0]["lessons"][0]["content"];
        // Unlike the pictures, the video address already includes the origin, so it can go to the
        // network as it stands.
        QVERIFY2(QString::fromStdString(content).startsWith(server->origin() + "/uploads/"), content.c_str());
        QNetworkAccessManager network;
        // Both ends of a byte range are included, so 0-1023 is 1024 bytes. The server must answer
        // 206 for a part, not 200 for the whole file.
        const RawReply video =
            getRaw(network, QUrl(QString::fromStdString(content)), {{"Range", "bytes=0-1023"}});
        QCOMPARE(video.status, 206);
        QCOMPARE(video.body.size(), 1024);
        // The total size follows the slash; it is left open so that the demo video may change.
        QVERIFY(video.header("content-range").startsWith("bytes 0-1023/"));
        QCOMPARE(video.header("content-type"), QByteArray("video/mp4"));

        // A free course shows its videos to everyone.
        const Json courses = server->call("GET", "/subjects").body;
        // Stops at the first free course. Its curriculum is asked for without a token, so a filled
        // address shows that no sign-in is needed.
        for (const Json &course : courses) {
            if (course["price"] == Json(0)) {
                const auto free = server->call(
                    "GET", QStringLiteral("/courses/%1/curriculum").arg(course["id"].get<qint64>()));
                QVERIFY(!free.body["units"][0]["lessons"][0]["content"].get<std::string>().empty());
                break;
            }
        }
    }

    void commentsReadAndAdd() {
        const auto before = server->call("GET", "/comments");
        QCOMPARE(before.status, 200);
        // Must hold before the first entry is read below.
        QVERIFY(!before.body.empty());
        for (const char *key : {"name", "member_username", "description", "message"})
            QVERIFY2(before.body[0].contains(key), key);

        auto reply = server->call(
            "POST", "/comments",
            {{"name", "زائر"}, {"description", "زائر / طالب"}, {"message", "رائع"}, {"source", "website"}});
        QCOMPARE(reply.status, 201);
        const Json after = server->call("GET", "/comments").body;
        // The newest comment comes first, so the one just posted is at index 0, whatever was there
        // before.
        JCOMPARE(after[0]["message"], "رائع");
        JCOMPARE(after[0]["description"], "زائر / طالب");

        // A message of nothing but spaces counts as empty. The next body sends a number where a
        // text is expected.
        QCOMPARE(server->call("POST", "/comments", {{"name", "x"}, {"message", "  "}}).status, 400);
        QCOMPARE(server->call("POST", "/comments", {{"message", 5}}).status, 400);
    }

    void libraryTree() {
        const auto library = server->call("GET", "/library");
        QCOMPARE(library.status, 200);
        QVERIFY(library.body.is_array());
        int files = 0, maxDepth = 0;
        // Walk it without recursion, checking the node shape.
        std::vector<std::pair<Json, int>> stack;
        // The top level counts as depth 1, and each step into a folder adds one.
        for (const Json &node : library.body)
            stack.push_back({node, 1});
        while (!stack.empty()) {
            // The pair is copied out before pop_back(). A reference would dangle once the element
            // is removed, and the pushes below may also move the storage.
            auto [node, depth] = stack.back();
            stack.pop_back();
            maxDepth = std::max(maxDepth, depth);
            QVERIFY(node["title"].is_string());
            // A file must have an absolute address and no children. Anything else must be a
            // folder, and an empty folder simply adds nothing to the stack.
            if (node["type"] == "file") {
                ++files;
                QVERIFY(node["url"].get<std::string>().starts_with("http://"));
                QVERIFY(!node.contains("children"));
            } else {
                JCOMPARE(node["type"], "folder");
                for (const Json &child : node["children"])
                    stack.push_back({child, depth + 1});
            }
        }
        QVERIFY(files >= 5);
        // Depth 3 means an entry in a folder that itself lies in a top-level folder, so the demo
        // library must really be nested.
        QVERIFY(maxDepth >= 3);
    }

    void unknownPathsAndMethods() {
        auto reply = server->call("GET", "/nothing/here");
        QCOMPARE(reply.status, 404);
        JCOMPARE(reply.body["errorCode"], "ROUTE_NOT_FOUND");
        // The path exists but not for DELETE, so the answer is 405 and not the 404 given for an
        // unknown path.
        reply = server->call("DELETE", "/universities");
        QCOMPARE(reply.status, 405);
        JCOMPARE(reply.body["errorCode"], "METHOD_NOT_ALLOWED");
    }
};

// No display is needed, but the network calls rely on the event loop of the QCoreApplication
// created here.
QTEST_GUILESS_MAIN(CatalogueTest)
#include "tst_catalogue.moc"
