/*
 * Checks how courses, curricula, payment methods and enrolment answers are read from JSON, what
 * the courses repository sends, and how catalogue cards, initials, progress and the share text are
 * worked out. Tests that need the repository build their own FakeApi, set its answer or its fail
 * flag, wait for the task and then compare the result with the recorded path or body. Nothing
 * carries over from one test to the next, but within a test the answer and the flag stay in force
 * until changed and the recordings keep growing, so the checks look at the last entry. The
 * remaining tests call the models and text helpers directly, many of them from data tables.
 */
#include "core/api/api_consumer.h"
#include "core/errors/server_exception.h"
#include "core/task_outcome.h"
#include "features/catalogue/models/course_catalogue.h"
#include "features/catalogue/models/course_progress.h"
#include "features/catalogue/repositories/courses_repository.h"

#include <QCoroTask>
#include <QtTest>

namespace {

// Answers every request with a canned body, or fails like the backend client does; keeps what
// was asked.
class FakeApi : public ApiConsumer {
public:
    // A path is added for each get and post before the fail flag is looked at, so a failing
    // request is recorded too. The two lists below grow only on a post, so their last entry need
    // not belong to the last path.
    QStringList paths;
    QList<Json> bodies;
    QList<bool> formFlags;
    // Copied for each request, so one answer can serve several calls in a row.
    Json answer = Json::object();
    // Makes get and post throw a 500 with the message "boom". The throw happens inside a
    // coroutine, so it surfaces when the task is awaited, not when the request is made.
    bool fail = false;

    QCoro::Task<Json> get(QString path, Json) override {
        paths << path;
        if (fail) throw ServerException(ErrorModel(500, QStringLiteral("boom")), 500);
        Json body = answer;
        co_return body;
    }
    QCoro::Task<Json> post(QString path, RequestBody body, bool isFromData) override {
        paths << path;
        // A form has no JSON body, so it is recorded as null; this keeps bodies and formFlags the
        // same length.
        bodies << (body.json() ? *body.json() : Json());
        formFlags << isFromData;
        if (fail) throw ServerException(ErrorModel(500, QStringLiteral("boom")), 500);
        Json answerCopy = answer;
        co_return answerCopy;
    }
    // Neither records anything nor heeds the fail flag.
    QCoro::Task<Json> patch(QString, Json) override { co_return Json(); }
    QCoro::Task<Json> delete_(QString) override { co_return Json(); }
};

Json parse(const char *text) {
    return Json::parse(text);
}

// A course; a null teacher or price is none.
CourseModel course(qint64 id, const char *title, const char *teacher = nullptr, const char *price = "5") {
    // The id is the only field always set by the caller's choice of number; a row that names no
    // price gets the text "5", which is why such cards are labelled "5 د.أ".
    CourseModel::Fields f;
    f.id = id;
    f.title = QString::fromUtf8(title);
    if (teacher) f.teacherName = QString::fromUtf8(teacher);
    if (price) f.price = QString::fromUtf8(price);
    return CourseModel(f);
}

// Joins title and price label into one text per card, such as "Physics | 10 د.أ", so a single list
// comparison covers the order, the grouping and the labels.
QStringList titlesOf(const QList<CourseCard> &cards) {
    QStringList titles;
    for (const CourseCard &card : cards)
        titles << card.title + QStringLiteral(" | ") + card.priceLabel;
    return titles;
}

} // namespace

class TestCatalogueRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The course record: what each key becomes, and what makes the object unreadable.
    void courseFromJson_data() {
        QTest::addColumn<QByteArray>("json");
        // When false, fromJson() must throw, and the price and free columns of that row are not
        // looked at.
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("price"); // "<none>" when absent
        QTest::addColumn<bool>("free");

        QTest::newRow("number 5") << QByteArray(R"j({"id": 1, "price": 5})j") << true << "5" << false;
        // The price is kept as text in the form the server gave it: 10.0 stays "10.0" and 5 stays
        // "5".
        QTest::newRow("number 10.0") << QByteArray(R"j({"id": 1, "price": 10.0})j") << true << "10.0"
                                     << false;
        QTest::newRow("text 7.5") << QByteArray(R"j({"id": 1, "price": "7.5"})j") << true << "7.5" << false;
        // Whether a course is free depends on the price text, not its numeric value. Exactly "0"
        // or no price is free, while "0.00" and 0.0, kept as "0.0", count as prices and are
        // labelled as such.
        QTest::newRow("number 0 is free") << QByteArray(R"j({"id": 1, "price": 0})j") << true << "0" << true;
        QTest::newRow("text 0.00 is a price")
            << QByteArray(R"j({"id": 1, "price": "0.00"})j") << true << "0.00" << false;
        QTest::newRow("number 0.0 is a price")
            << QByteArray(R"j({"id": 1, "price": 0.0})j") << true << "0.0" << false;
        QTest::newRow("no price is free") << QByteArray(R"j({"id": 1})j") << true << "<none>" << true;
        QTest::newRow("null price is free")
            << QByteArray(R"j({"id": 1, "price": null})j") << true << "<none>" << true;
        // As text the key is accepted and has no effect on the price, but a value of another type
        // makes the whole object unreadable, as the next row shows.
        QTest::newRow("price_type text")
            << QByteArray(R"j({"id": 1, "price_type": "paid", "price": 3})j") << true << "3" << false;
        QTest::newRow("price_type number")
            << QByteArray(R"j({"id": 1, "price_type": 2})j") << false << "" << false;
        // The id is required and must be a number; "1" as text is refused. The other fields may be
        // absent, but not of the wrong type.
        QTest::newRow("no id") << QByteArray(R"j({"title": "x"})j") << false << "" << false;
        QTest::newRow("text id") << QByteArray(R"j({"id": "1"})j") << false << "" << false;
        QTest::newRow("numeric title") << QByteArray(R"j({"id": 1, "title": 4})j") << false << "" << false;
        QTest::newRow("numeric teacher picture")
            << QByteArray(R"j({"id": 1, "teacher_image": 4})j") << false << "" << false;
        QTest::newRow("not an object") << QByteArray(R"j([1])j") << false << "" << false;
    }
    void courseFromJson() {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        QFETCH(QString, price);
        QFETCH(bool, free);
        // Both outcomes go through here: a row that should fail is caught by the first check if it
        // is read after all, and a readable one that throws is caught by the last. An exception
        // other than DecodeError is not handled and fails the test.
        try {
            const CourseModel model = CourseModel::fromJson(Json::parse(json.toStdString()));
            QVERIFY2(readable, "the object should have been refused");
            QCOMPARE(model.price().value_or(QStringLiteral("<none>")), price);
            QCOMPARE(model.isFree(), free);
            QCOMPARE(CourseCatalogue::priceLabel(model),
                     free ? QStringLiteral("مجاني") : price + QStringLiteral(" د.أ"));
        } catch (const DecodeError &) {
            QVERIFY2(!readable, "a readable object was refused");
        }
    }

    void courseKeepsItsFields() {
        // Braced pairs that each begin with a text build a JSON object. The two adjacent literals
        // of the teacher's picture are joined into one value.
        const CourseModel model = CourseModel::fromJson(Json{{"id", 9},
                                                             {"title", "Physics"},
                                                             {"description", nullptr},
                                                             {"featured_image", "/media/p.png"},
                                                             {"teacher_name", "Sara"},
                                                             {"teacher_image", "https:"
                                                                               "//x.test/t.png"}});
        QCOMPARE(model.id(), 9);
        QCOMPARE(model.title(), QStringLiteral("Physics"));
        // A null description is absent, whereas a missing title, checked at the end, reads as an
        // empty text.
        QVERIFY(!model.description());
        QCOMPARE(model.featuredImage(), QStringLiteral("/media/p.png"));
        QCOMPARE(model.teacherName(), QStringLiteral("Sara"));
        QCOMPARE(CourseModel::fromJson(parse(R"j({"id": 2})j")).title(), QString());
    }

    void curriculum() {
        auto api = std::make_shared<FakeApi>();
        CoursesRepository repository(api);
        // An answer without units, or with null units, is an empty curriculum and not an error.
        api->answer = parse(R"j({"course_id": 3})j");
        QVERIFY(TaskOutcome::wait(repository.getCourseCurriculum(3)).isEmpty());
        api->answer = parse(R"j({"units": null})j");
        QVERIFY(TaskOutcome::wait(repository.getCourseCurriculum(3)).isEmpty());
        // The first unit has no lessons key and the second no title, and both are readable. The
        // unit with order_index 0 stays second, where the answer put it.
        api->answer =
            parse(R"j({"units": [{"id": 1, "title": "U1"},)j"
                  R"j( {"id": 2, "order_index": 0, "lessons": [{"id": 7, "title": "L", "content": "v.mp4"},)j"
                  R"j( {"id": 8}]}]})j");
        const QList<CourseUnitModel> units = TaskOutcome::wait(repository.getCourseCurriculum(3));
        QCOMPARE(api->paths.last(), QStringLiteral("courses/3/curriculum"));
        QCOMPARE(units.size(), 2);
        QVERIFY(units[0].lessons().isEmpty());
        QCOMPARE(units[1].lessons().size(), 2);
        QCOMPARE(units[1].lessons()[0].content(), QStringLiteral("v.mp4"));
        // A lesson needs nothing but its id. The id is also available as text, the form in which
        // completed lessons are kept.
        QCOMPARE(units[1].lessons()[1].idText(), QStringLiteral("8"));
        // One lesson that cannot be read fails the whole curriculum.
        api->answer = parse(R"j({"units": [{"id": 1, "lessons": [{"id": 7}, {"title": "no id"}]}]})j");
        QVERIFY_THROWS_EXCEPTION(DecodeError, TaskOutcome::wait(repository.getCourseCurriculum(3)));
        // A missing order_index is accepted above, but one given as text fails the curriculum.
        api->answer = parse(R"j({"units": [{"id": 1, "order_index": "1"}]})j");
        QVERIFY_THROWS_EXCEPTION(DecodeError, TaskOutcome::wait(repository.getCourseCurriculum(3)));
    }

    void paymentMethodActiveFlag_data() {
        QTest::addColumn<QByteArray>("flag"); // empty: absent
        QTest::addColumn<bool>("active");
        // Only the number 1 and true switch a method on. The text "1" and the number 2 do not, so
        // this is neither a truth test nor a conversion from text.
        QTest::newRow("number 1") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("text 1") << QByteArray(R"j("1")j") << false;
        QTest::newRow("number 0") << QByteArray("0") << false;
        QTest::newRow("number 2") << QByteArray("2") << false;
        QTest::newRow("absent") << QByteArray() << false;
    }
    void paymentMethodActiveFlag() {
        QFETCH(QByteArray, flag);
        QFETCH(bool, active);
        // The flag is pasted in as raw JSON, so the row with quotes yields a text and the one
        // without a number. An empty flag leaves the key out.
        const QByteArray json = flag.isEmpty()
                                    ? QByteArray(R"j({"id": 1, "name": "Bank"})j")
                                    : QByteArray(R"j({"id": 1, "name": "Bank", "is_active": )j") + flag + '}';
        const PaymentMethodModel method = PaymentMethodModel::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(method.isActive(), active);
        QCOMPARE(method.details(), QString());
        // Doesn't depend on the row: a method without a name is refused, while missing details,
        // checked just above, read as an empty text.
        QVERIFY_THROWS_EXCEPTION(DecodeError, PaymentMethodModel::fromJson(parse(R"j({"id": 1})j")));
    }

    // Lists: server order, not a list -> empty, one bad element fails the whole answer.
    void lists() {
        auto api = std::make_shared<FakeApi>();
        CoursesRepository repository(api);
        api->answer = parse(R"j([{"id": 2, "title": "B"}, {"id": 1, "title": "A"}])j");
        // The college comes first and the university second, the reverse of their order in the
        // query. The distinct values 3 and 7 make a swap visible.
        const QList<CourseModel> courses = TaskOutcome::wait(repository.getSubjects(3, 7));
        QCOMPARE(api->paths.last(), QStringLiteral("subjects?universityId=7&collegeId=3"));
        QCOMPARE(courses.size(), 2);
        QCOMPARE(courses[0].title(), QStringLiteral("B"));
        // An object where a list belongs counts as no entries, for the courses as well as the
        // payment methods. This leniency covers only the outer value; an unreadable element inside
        // a list still fails.
        api->answer = parse(R"j({"data": []})j");
        QVERIFY(TaskOutcome::wait(repository.getSubjects(3, 7)).isEmpty());
        QVERIFY(TaskOutcome::wait(repository.getPaymentMethods()).isEmpty());
        api->answer = parse(R"j([{"id": 2}, {"title": "no id"}])j");
        QVERIFY_THROWS_EXCEPTION(DecodeError, TaskOutcome::wait(repository.getSubjects(3, 7)));
        api->answer = parse(R"j([{"id": 1, "name": "Bank", "is_active": 1}, {"id": 2, "name": "Off"}])j");
        const QList<PaymentMethodModel> methods = TaskOutcome::wait(repository.getPaymentMethods());
        QCOMPARE(methods.size(), 2); // inactive ones too
        QVERIFY(methods[0].isActive() && !methods[1].isActive());
    }

    void myCoursesFailuresCarryTheirCause() {
        auto api = std::make_shared<FakeApi>();
        CoursesRepository repository(api);
        api->fail = true;
        // The server's refusal reaches the page as it is, with its status and message.
        try {
            TaskOutcome::wait(repository.getMyCourses());
            // Reached only if nothing was thrown. QFAIL returns from the test, so a call that
            // wrongly succeeds can't pass unnoticed.
            QFAIL("no error");
        } catch (const ServerException &e) {
            QCOMPARE(e.httpStatus(), 500);
            QCOMPARE(e.message(), QStringLiteral("boom"));
        }
        api->fail = false;
        // The answer arrives but can't be read, as the id is a text. This kind of failure is
        // wrapped in MyCoursesError, whose message starts with a fixed prefix and still names the
        // offending key.
        api->answer = parse(R"j([{"id": "x"}])j");
        try {
            TaskOutcome::wait(repository.getMyCourses());
            QFAIL("no error");
        } catch (const MyCoursesError &e) {
            QVERIFY(e.message().startsWith(MyCoursesError::kPrefix));
            QVERIFY(e.message().contains(QStringLiteral("\"id\"")));
        }
    }

    // A failed request, an answer of the wrong shape and a flag of the wrong type all end as "not
    // enrolled" instead of an exception.
    void enrolmentCheckNeverFails() {
        auto api = std::make_shared<FakeApi>();
        CoursesRepository repository(api);
        api->fail = true;
        EnrollmentState state = TaskOutcome::wait(repository.checkEnrollment(4));
        // The set of completed lessons is absent, not empty, so a caller can tell "not known" from
        // "none completed".
        QVERIFY(!state.enrolled && !state.completedLessonIds);
        api->fail = false;
        api->answer = parse("[1, 2]");
        state = TaskOutcome::wait(repository.checkEnrollment(4));
        QVERIFY(!state.enrolled && !state.completedLessonIds);
        // Only a JSON true counts; the text "true" leaves the member not enrolled.
        api->answer = parse(R"j({"enrolled": "true"})j");
        QVERIFY(!TaskOutcome::wait(repository.checkEnrollment(4)).enrolled);
        // Ids given as a number and as text both end up as text, so the set can be compared with
        // the lessons' idText() and handed to CourseProgress.
        api->answer = parse(R"j({"enrolled": true, "completed_lesson_ids": [3, "4"]})j");
        state = TaskOutcome::wait(repository.checkEnrollment(4));
        QCOMPARE(api->paths.last(), QStringLiteral("course-enrollments/check/4"));
        QVERIFY(state.enrolled);
        QCOMPARE(*state.completedLessonIds, (QSet<QString>{QStringLiteral("3"), QStringLiteral("4")}));
    }

    void requestBodies() {
        auto api = std::make_shared<FakeApi>();
        CoursesRepository repository(api);
        api->fail = true;
        TaskOutcome::wait(repository.updateLessonProgress(true, 5, 11)); // a failure is dropped
        QCOMPARE(api->paths.last(), QStringLiteral("course-enrollments/lesson-progress"));
        // The body is there to compare although the request failed, because the fake records it
        // before throwing. The arguments are completed, course and lesson, in that order.
        QCOMPARE(api->bodies.last(), parse(R"j({"course_id": 5, "lesson_id": 11, "completed": true})j"));

        api->fail = false;
        // The member comes with a first name and a null phone: the first is read, the second is
        // absent, and the coupon is still valid.
        api->answer = parse(R"j({"valid": true, "member": {"first_name": "Sara", "phone": null}})j");
        const CouponCheck check = TaskOutcome::wait(repository.validateCoupon(5, QStringLiteral("AB-12")));
        QCOMPARE(api->bodies.last(), parse(R"j({"course_id": 5, "coupon_code": "AB-12"})j"));
        QVERIFY(check.valid);
        QCOMPARE(check.member->firstName, QStringLiteral("Sara"));
        QVERIFY(!check.member->phone);

        api->answer = parse(R"j({"message": "تم"})j");
        // Filled by position, so the order of the fields matters. The body below shows which value
        // belongs to which key: "S" is the first name, "A" the last name, "U" the university and
        // "G" the governorate.
        EnrollmentForm form{5,
                            QStringLiteral("AB-12"),
                            QStringLiteral("S"),
                            QStringLiteral("A"),
                            QStringLiteral("079"),
                            QStringLiteral("U"),
                            QStringLiteral("G"),
                            true};
        // The result of enrolling is the server's own message.
        QCOMPARE(TaskOutcome::wait(repository.enrollCourse(form)), QStringLiteral("تم"));
        QCOMPARE(api->bodies.last(),
                 parse(R"j({"course_id": 5, "coupon_code": "AB-12", "first_name": "S", "last_name": "A",)j"
                       R"j( "phone": "079", "university": "U", "governorate": "G", "agree_terms": true})j"));

        // The Arabic status text decides the state. This one is Approved and brings the coupon
        // code with it; the one checked last is UnderReview.
        api->answer = parse(R"j({"status": "مكتمل", "assigned_coupon_code": "XY"})j");
        const PurchaseStatus status = TaskOutcome::wait(repository.getPurchaseRequestStatus(12));
        QCOMPARE(api->paths.last(), QStringLiteral("payments/12"));
        QCOMPARE(status.state, PurchaseStatus::State::Approved);
        QCOMPARE(status.couponCode, QStringLiteral("XY"));
        QCOMPARE(PurchaseStatus::fromJson(parse(R"j({"status": "جديد"})j")).state,
                 PurchaseStatus::State::UnderReview);
    }

    void purchaseFormParts() {
        PurchaseRequest request;
        request.paymentMethodId = 3;
        request.amount = QStringLiteral("5.0");
        request.couponType = QStringLiteral("بطاقة");
        request.imagePath = QStringLiteral("/tmp/receipts/r.png");
        // Builds the form without sending it, so no fake is needed here.
        const FormData form = CoursesRepository::purchaseForm(request);
        QStringList names;
        for (const FormData::Entry &entry : form.entries())
            names << entry.name;
        // All twelve parts are present in this order, including those the request left unset, such
        // as the sender's name. The picture comes last, which the check on the file below relies
        // on.
        QCOMPARE(names, (QStringList{"payment_method_id", "amount", "coupon_type", "sender_name",
                                     "sender_number", "student_name", "subject", "university",
                                     "phone_contact", "governorate", "address", "proof_image"}));
        // An entry holds either a text or a file, and std::get throws if it holds the other kind.
        // The numeric method id is sent as the text "3".
        QCOMPARE(std::get<QString>(form.entries()[0].value), QStringLiteral("3"));
        QCOMPARE(std::get<QString>(form.entries()[1].value), QStringLiteral("5.0"));
        // The name is the last component of the path, and the type matches its .png ending. The
        // test creates no such file, so the form has to be built from the path alone.
        const FormFile &file = std::get<FormFile>(form.entries().last().value);
        QCOMPARE(file.fileName(), QStringLiteral("r.png"));
        QCOMPARE(file.contentType(), QStringLiteral("image/png"));
    }

    // Searching and grouping the courses of a department.
    void catalogueCards_data() {
        QTest::addColumn<QList<CourseModel>>("courses");
        QTest::addColumn<QString>("search");
        // Converted to CourseCatalogue::Price in the test: 0 applies no price filter, 1 keeps the
        // free courses and 2 the paid ones.
        QTest::addColumn<int>("price");
        QTest::addColumn<QStringList>("cards");

        const QList<CourseModel> calculus{course(1, "Calculus (2024)", "Ahmad", "7.5"),
                                          course(2, "Calculus (2023)", "Ahmad", "5"),
                                          course(3, "Physics", "sami haddad", "10")};
        // The bracketed part is taken off to get a base title, so "Calculus (2024)" and "Calculus
        // (2023)" share "Calculus" and become one card whose label says there are several versions
        // instead of giving a price.
        QTest::newRow("versions grouped")
            << calculus << QString() << 0 << QStringList{"Calculus | إصدارات متعددة", "Physics | 10 د.أ"};
        // The search covers teachers as well as titles and ignores case: "HADDAD" finds "sami
        // haddad".
        QTest::newRow("capital letters find a teacher")
            << calculus << QStringLiteral("HADDAD") << 0 << QStringList{"Physics | 10 د.أ"};
        // Searching comes before grouping. Only one of the two versions contains "2023", so what
        // is left is a single course with its full title and its own price.
        QTest::newRow("one version left is shown whole")
            << calculus << QStringLiteral("2023") << 0 << QStringList{"Calculus (2023) | 5 د.أ"};
        // The search text is not trimmed. " haddad" matches because of the space inside "sami
        // haddad", while " Physics" in the next row matches nothing, since that title has no space
        // before it.
        QTest::newRow("leading space takes part")
            << calculus << QStringLiteral(" haddad") << 0 << QStringList{"Physics | 10 د.أ"};
        QTest::newRow("leading space that nothing has")
            << calculus << QStringLiteral(" Physics") << 0 << QStringList();
        QTest::newRow("single bracketed title keeps its full title")
            << QList<CourseModel>{course(4, "Algebra (new)")} << QString() << 0
            << QStringList{"Algebra (new) | 5 د.أ"};
        // " Optics(A)" and "Optics (B)" both reduce to "Optics", whatever the spacing. The group
        // takes the place of its first member, so it comes before "Mechanics" although its second
        // member comes after.
        QTest::newRow("base title trimmed, order of first meeting")
            << QList<CourseModel>{course(5, " Optics(A)"), course(6, "Mechanics"), course(7, "Optics (B)")}
            << QString() << 0 << QStringList{"Optics | إصدارات متعددة", "Mechanics | 5 د.أ"};
        // Covers each side of the free rule: the price "0", no price at all, "0.00", and the
        // default "5". The first two are kept by the free filter and the last two by the paid one.
        const QList<CourseModel> prices{course(8, "Free one", nullptr, "0"),
                                        course(9, "No price", nullptr, nullptr),
                                        course(10, "Zero point", nullptr, "0.00"), course(11, "Paid")};
        QTest::newRow("free only") << prices << QString() << 1
                                   << QStringList{"Free one | مجاني", "No price | مجاني"};
        QTest::newRow("paid only") << prices << QString() << 2
                                   << QStringList{"Zero point | 0.00 د.أ", "Paid | 5 د.أ"};
    }
    void catalogueCards() {
        QFETCH(QList<CourseModel>, courses);
        QFETCH(QString, search);
        QFETCH(int, price);
        QFETCH(QStringList, cards);
        const CourseCatalogue catalogue(courses);
        QCOMPARE(titlesOf(catalogue.cards(search, CourseCatalogue::Price(price))), cards);
    }

    void groupsAndCardFields() {
        const CourseCatalogue catalogue({course(1, "Calculus (2024)", nullptr, "7.5"),
                                         course(2, "Calculus (2023)", "B"), course(3, "Physics")});
        const QList<CourseCard> cards = catalogue.cards(QString());
        QVERIFY(cards[0].isGroup());
        // These are positions in the catalogue's list, not course ids: the courses with ids 1 and
        // 2 are at 0 and 1.
        QCOMPARE(cards[0].courses, (QList<int>{0, 1}));
        QCOMPARE(cards[0].teacherName, QStringLiteral("غير معروف")); // the first course's, which has none
        QCOMPARE(cards[0].picture, CourseCatalogue::kDefaultPicture);
        // Opening a group turns its positions back into single cards, each with its full title and
        // own price.
        QCOMPARE(titlesOf(catalogue.groupCards(cards[0].courses)),
                 (QStringList{"Calculus (2024) | 7.5 د.أ", "Calculus (2023) | 5 د.أ"}));
    }

    void initials_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initials");
        // Only the first two words contribute a letter; the third is ignored.
        QTest::newRow("three words") << QStringLiteral("أحمد خالد العمري") << QStringLiteral("أخ");
        QTest::newRow("one word") << QStringLiteral("Sara") << QStringLiteral("S");
        // Spaces at the ends and doubled spaces inside don't count as words, so the result is
        // "OA".
        QTest::newRow("spaces around") << QStringLiteral("  Omar  Ali ") << QStringLiteral("OA");
        // A name of nothing but spaces has no first letter, so a fixed one is used.
        QTest::newRow("empty") << QStringLiteral("   ") << QStringLiteral("م");
    }
    void initials() {
        QFETCH(QString, name);
        QFETCH(QString, initials);
        QCOMPARE(CourseCatalogue::initials(name), initials);
    }

    void progress_data() {
        QTest::addColumn<QList<int>>("unitSizes"); // lessons numbered 1, 2, ... across the units
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("percent");
        // Rounded the same way on every page, halves up: 3 of 7 is 42.9 %, 1 of 6 is 16.7 %.
        QTest::newRow("3 of 7") << QList<int>{4, 3} << QStringList{"1", "5", "7"} << 3 << 7 << 43;
        QTest::newRow("1 of 6") << QList<int>{6} << QStringList{"1"} << 1 << 6 << 17;
        // 1 of 8 is exactly 12.5 %, the case that separates rounding halves up, which gives 13,
        // from rounding down or to the even number, which give 12.
        QTest::newRow("1 of 8 is a half up") << QList<int>{8} << QStringList{"1"} << 1 << 8 << 13;
        // Never 100 before the last lesson, nor 0 after the first.
        QTest::newRow("199 of 200") << QList<int>{200} << [] {
            QStringList all;
            for (int i = 1; i <= 199; ++i)
                all << QString::number(i);
            return all;
        }() << 199 << 200 << 99;
        // One third of a percent would round to 0 and is raised to 1, so that a first finished
        // lesson shows.
        QTest::newRow("1 of 300") << QList<int>{300} << QStringList{"1"} << 1 << 300 << 1;
        // A tick of a lesson that is not in this curriculum never counts: no 114 %.
        QTest::newRow("a tick from elsewhere")
            << QList<int>{4, 3} << QStringList{"1", "2", "3", "4", "5", "6", "7", "99"} << 7 << 7 << 100;
        // With a total of 0 the percentage must be 0 and must not come from a division. The tick
        // "1" matches no lesson, so it isn't counted as done either.
        QTest::newRow("no lessons") << QList<int>{} << QStringList{"1"} << 0 << 0 << 0;
        QTest::newRow("nothing ticked") << QList<int>{2} << QStringList{} << 0 << 2 << 0;
    }
    void progress() {
        QFETCH(QList<int>, unitSizes);
        QFETCH(QStringList, ticked);
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(int, percent);
        QList<CourseUnitModel> curriculum;
        // Runs on across the units instead of starting again in each. Sizes 4 and 3 give lessons 1
        // to 4 and 5 to 7, so the ticks "1", "5" and "7" fall in both units.
        qint64 next = 1;
        for (int size : unitSizes) {
            QList<CourseLessonModel> lessons;
            for (int i = 0; i < size; ++i, ++next)
                lessons.append(CourseLessonModel(next, QStringLiteral("درس"), QString()));
            curriculum.append(CourseUnitModel(QStringLiteral("وحدة"), lessons));
        }
        const CourseProgress progress =
            CourseProgress::of(curriculum, QSet<QString>(ticked.cbegin(), ticked.cend()));
        QCOMPARE(progress.done, done);
        QCOMPARE(progress.total, total);
        QCOMPARE(progress.percent(), percent);
    }

    void shareText_data() {
        QTest::addColumn<QString>("price"); // "-": none
        QTest::addColumn<QString>("teacher");
        QTest::addColumn<QString>("teacherLine");
        QTest::addColumn<QString>("priceLine");
        // Without a teacher the line names the platform instead. The price "0" gives the same
        // "free now" line as a missing price does in the last row.
        QTest::newRow("free") << QStringLiteral("0") << QStringLiteral("-")
                              << QStringLiteral("👨🏫 بواسطة: تيلفارا التعليمي")
                              << QStringLiteral("💰 مجاني الآن!");
        // Follows the same rule as the catalogue: "0.0" is not the text "0", so it is announced as
        // a price.
        QTest::newRow("0.0 is a price")
            << QStringLiteral("0.0") << QStringLiteral("أحمد") << QStringLiteral("👨🏫 بواسطة: أحمد")
            << QStringLiteral("💰 بسعر 0.0 د.أ");
        QTest::newRow("no price") << QStringLiteral("-") << QStringLiteral("أحمد")
                                  << QStringLiteral("👨🏫 بواسطة: أحمد") << QStringLiteral("💰 مجاني الآن!");
    }
    void shareText() {
        QFETCH(QString, price);
        QFETCH(QString, teacher);
        QFETCH(QString, teacherLine);
        QFETCH(QString, priceLine);
        // Turns the table's "-" into an absent value, so that an empty text could still be given
        // as a real one.
        const auto given = [](const QString &text) {
            return text == QLatin1String("-") ? std::nullopt : std::optional<QString>(text);
        };
        CourseModel::Fields fields;
        fields.id = 12;
        fields.title = QStringLiteral("الفيزياء");
        fields.price = given(price);
        fields.teacherName = given(teacher);
        // Splitting keeps empty parts, so the blank line before the link appears as an empty text
        // in the expected list of five lines. The link is the given base with the id added, here
        // ending in "courses/12".
        const QStringList lines =
            CourseTexts::shareText(CourseModel(fields), 12, QStringLiteral("example.test/courses/"))
                .split(u'\n');
        QCOMPARE(lines,
                 (QStringList{QStringLiteral("🎓 تعرف على: *الفيزياء*"), teacherLine, priceLine, QString(),
                              QStringLiteral("🔗 شاهد تفاصيل الكورس هنا: example.test/courses/12")}));
        // Without a course or an id: the default title and no link.
        const QStringList bare =
            CourseTexts::shareText(std::nullopt, std::nullopt, QStringLiteral("x/")).split(u'\n');
        QCOMPARE(bare.first(), QStringLiteral("🎓 تعرف على: *كورس مميز*"));
        // Without an id not even the base "x/" is written, only the label in front of it.
        QCOMPARE(bare.last(), QStringLiteral("🔗 شاهد تفاصيل الكورس هنا: "));
    }
};

QTEST_GUILESS_MAIN(TestCatalogueRecords)
#include "tst_catalogue_records.moc"
