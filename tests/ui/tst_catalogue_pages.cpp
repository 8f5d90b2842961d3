/*
 * Drives the catalogue pages through a running application window against a local test server,
 * from the universities list down to course details, plus the contact page. The server is started
 * once and shared by the whole run, while the tests that show a page build their own AppFixture
 * and open it by route. Before each test, injected faults, recorded requests and collected links
 * are cleared, so a test sees only what it caused. Tests then compare widget state, model
 * contents, visible notices and the requests the server recorded.
 */
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/services/settings_service.h"
#include "core/services/thumbnails.h"
#include "core/test_control.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/card_grid_view.h"
#include "core/widgets/external_link.h"
#include "core/widgets/heading_label.h"
#include "core/widgets/hover_scale_handler.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_header.h"
#include "features/catalogue/catalogue_routes.h"
#include "features/catalogue/pages/category_screen.h"
#include "features/catalogue/pages/contact_screen.h"
#include "features/catalogue/pages/course_parts_screen.h"
#include "features/catalogue/pages/courses_screen.h"
#include "features/catalogue/widgets/category_grid_model.h"
#include "features/catalogue/widgets/contact_cards.h"
#include "features/catalogue/widgets/course_filter_sheet.h"
#include "features/catalogue/widgets/course_grid_model.h"
#include "features/catalogue/widgets/course_search_bar.h"
#include "ui/app_fixture.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtTest>

using Json = TestServer::Json;

namespace {

// (Split so that moc does not read the two slashes as a comment.)
const char *const kCdnPicture = "https:"
                                "//cdn.example.com/b.png";

// Gives null both when the page has another type and when its loading does not end in time, so
// callers check the result with QVERIFY. That macro cannot be used in here, because it leaves with
// a plain return and this function has a value to return. Success means only that loading ended: a
// page whose request failed is returned as well.
template <typename Screen> Screen *loadedScreen(Page *page) {
    auto *screen = qobject_cast<Screen *>(page);
    if (!screen || !AppFixture::waitFor([screen] { return !screen->isLoading(); })) return nullptr;
    return screen;
}

// Titles come in model order, so comparing the list checks content, order and number of cards in
// one step.
QStringList cardTitles(const CourseGridModel *model) {
    QStringList titles;
    for (const CourseCard &card : model->cards())
        titles << card.title;
    return titles;
}

// The click is sent to the viewport, and the centre of the card's rectangle is its position there.
// Whatever the click sets off is not awaited, so callers that expect a new page follow with
// waitForTop.
void clickCard(CardGridView *grid, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cardRect(row).center());
}

} // namespace

// Qt Test calls initTestCase once, then init and cleanup around each test function, and around
// each row of a function that has a _data partner.
class TestCataloguePages : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // Addresses received by the opener set in initTestCase, in the order they were asked for.
    QList<QUrl> m_opened;

private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        // The opener records the address in place of opening it, and returns true to report
        // success. It captures this, so it must not outlive the test object.
        ExternalLink::setOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    // Takes out the opener that points into this object before the object goes.
    void cleanupTestCase() { ExternalLink::setOpener({}); }
    void init() {
        AppFixture::initTest();
        // A notice has to stay up while a test waits for other things, or visibleMessages could
        // look for it too late.
        AppSnackbar::setDisplayDuration(60000);
        SettingsService::resetForTests();
        // The server outlives the single test, so a fault left over from one would answer the
        // requests of the next, and old requests would be counted as new.
        m_server->clearFaults();
        m_server->clearRequests();
        m_opened.clear();
    }
    void cleanup() { AppSnackbar::setDisplayDuration(0); }

    // Home → universities → departments → courses, each step carrying the ids the next one needs.
    void walkDownTheCatalogue() {
        AppFixture app;
        auto *universities = loadedScreen<UniversitiesScreen>(app.open(Routes::universities));
        QVERIFY(universities);
        // The expected list is asked from the server itself, so no demo names are written into the
        // test. The demo data must hold at least one university, as entry 0 is read below.
        const Json expected = m_server->call("GET", QStringLiteral("universities")).body;
        QCOMPARE(universities->model()->rowCount(), int(expected.size()));
        QCOMPARE(universities->model()->categories().first().name(),
                 QString::fromStdString(expected[0]["name"].get<std::string>()));
        QCOMPARE(universities->grid()->columns(), 3); // 1280 wide: the column is wider than 1000
        // The grid must also offer its cards to assistive technology: accessible child 0 carries
        // the name of the first card.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(universities->grid());
        QCOMPARE(list->child(0)->text(QAccessible::Name), universities->model()->categories().first().name());

        clickCard(universities->grid(), 0);
        QVERIFY(app.waitForTop(Routes::departments));
        auto *departments = loadedScreen<DepartmentsScreen>(app.top());
        QVERIFY(departments);
        // Taken from the server's answer and not from the page, so the next check proves that the
        // click on card 0 passed on the right record's id.
        const qint64 universityId = expected[0]["id"].get<qint64>();
        QCOMPARE(departments->universityId(), universityId);
        QVERIFY(departments->model()->rowCount() > 0);
        QCOMPARE(departments->grid()->columns(), 4);

        clickCard(departments->grid(), 0);
        QVERIFY(app.waitForTop(Routes::courses));
        auto *courses = loadedScreen<CoursesScreen>(app.top());
        QVERIFY(courses);
        // The query is compared as one string, so both ids and the order of the parameters count.
        // The department's id goes out as collegeId.
        const Json subjects = m_server->lastRequest(QStringLiteral("/subjects"));
        QCOMPARE(QString::fromStdString(subjects["query"].get<std::string>()),
                 QStringLiteral("universityId=%1&collegeId=%2")
                     .arg(universityId)
                     .arg(departments->model()->categories().first().id()));
        QCOMPARE(courses->pageHeader()->title(), departments->model()->categories().first().name());
        // The demo department holds two versions of Calculus: one card for both.
        QVERIFY(cardTitles(courses->model()).contains(QStringLiteral("Calculus")));
    }

    // The arrow keys move the current card, and the page's scroll follows it down and back up.
    void arrowKeysKeepTheCurrentCardInView() {
        // Universities stand in a single column at this width, so each Down key should move on by
        // exactly one card.
        AppFixture app({420, 600});
        auto *screen = loadedScreen<UniversitiesScreen>(app.open(Routes::universities));
        QVERIFY(screen);
        CardGridView *grid = screen->grid();
        const int count = screen->model()->rowCount();
        // With only a card or two the page might fit without scrolling, and the test would prove
        // little.
        QVERIFY2(count >= 3, qPrintable(QString::number(count)));
        QScrollArea *scroll = nullptr;
        // Climbs from the grid to the nearest enclosing scroll area, which is the one expected to
        // move with the current card.
        for (QWidget *w = grid->parentWidget(); w && !scroll; w = w->parentWidget())
            scroll = qobject_cast<QScrollArea *>(w);
        QVERIFY(scroll);
        // Maps the current card from the grid's viewport into that of the scroll area and asks for
        // the whole card to be inside; a partly visible card does not count. The mapping needs the
        // scroll viewport to be an ancestor of the grid, which the climb above ensures.
        const auto currentShown = [grid, scroll] {
            const QRect card = grid->visualRect(grid->currentIndex());
            const QRect inView(grid->viewport()->mapTo(scroll->viewport(), card.topLeft()), card.size());
            return scroll->viewport()->rect().contains(inView);
        };

        // Keyboard focus takes effect only in an active window, so the window is activated before
        // the grid asks for focus.
        QApplication::setActiveWindow(app.root());
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(grid->hasFocus());
        // Starts at 1 because card 0 has to be current once the grid has focus: the first Down
        // must land on row 1.
        for (int row = 1; row < count; ++row) {
            QTest::keyClick(grid, Qt::Key_Down);
            QCOMPARE(grid->currentIndex().row(), row);
            QTRY_VERIFY2(currentShown(), qPrintable(QStringLiteral("card %1").arg(row)));
        }
        // Jumps from the last card straight to the first, so the page has to scroll all the way
        // back up in one go.
        QTest::keyClick(grid, Qt::Key_Home);
        QCOMPARE(grid->currentIndex().row(), 0);
        QTRY_VERIFY(currentShown());
    }

    // The two widths on either side of the switch: 699 is still compact, 700 no longer is.
    void compactBelow700_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<int>("inset");
        QTest::newRow("699") << 699 << true << 10;
        QTest::newRow("700") << 700 << false << 40;
    }
    void compactBelow700() {
        QFETCH(int, width);
        QFETCH(bool, compact);
        QFETCH(int, inset);
        AppFixture app({width, 800});
        auto *screen = loadedScreen<UniversitiesScreen>(app.open(Routes::universities));
        QVERIFY(screen);
        // The flag is polled, since the layout may settle after the window is shown. Margin and
        // font size are then compared just once, so the page must have changed them by the time
        // the flag is right.
        QTRY_COMPARE(screen->isCompact(), compact);
        QCOMPARE(screen->columnLayout()->contentsMargins().left(), inset);
        QCOMPARE(screen->heading()->font().pixelSize(), compact ? 24 : 32);
    }

    // The limits belong to the narrower side: 1001 gives universities three columns and 1000 gives
    // two, 701 gives two and 700 gives one. Departments have one column more at these widths, but
    // at 500 they are down to one as well.
    void columnsFollowTheAvailableWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("universities");
        QTest::addColumn<int>("departments");
        QTest::addColumn<int>("courses");
        QTest::newRow("1001") << 1001 << 3 << 4 << 3;
        QTest::newRow("1000") << 1000 << 2 << 3 << 2;
        QTest::newRow("701") << 701 << 2 << 3 << 2;
        QTest::newRow("700") << 700 << 1 << 2 << 1;
        QTest::newRow("500") << 500 << 1 << 1 << 1;
    }
    // columnsFor depends on the width alone, so it is called without a window or a page. The width
    // meant is that of the column of cards, not of the window.
    void columnsFollowTheAvailableWidth() {
        QFETCH(int, width);
        QFETCH(int, universities);
        QFETCH(int, departments);
        QFETCH(int, courses);
        QCOMPARE(UniversitiesScreen::columnsFor(width), universities);
        QCOMPARE(DepartmentsScreen::columnsFor(width), departments);
        QCOMPARE(CoursesScreen::columnsFor(width), courses);
    }

    // One unreadable university fails the whole list; a failed request too: empty grid, notice.
    void universitiesThatCannotBeRead_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("server error") << 500 << QByteArray(R"j({"message": "x"})j");
        // The first record is complete and only the second lacks its name, yet the test expects no
        // rows at all, not one.
        QTest::newRow("one without a name") << 200 << QByteArray(R"j([{"id": 1, "name": "A"}, {"id": 2}])j");
    }
    void universitiesThatCannotBeRead() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // The fault replaces the server's answer for this path with the given status and body. It
        // has to be set before the page opens and sends its request.
        m_server->addFault(QStringLiteral("/universities"), status, Json::parse(body.toStdString()));
        AppFixture app;
        auto *screen = loadedScreen<UniversitiesScreen>(app.open(Routes::universities));
        QVERIFY(screen);
        QCOMPARE(screen->model()->rowCount(), 0);
        // The cards that stand in during loading must be gone after a failure too, or the page
        // would look as if it were still loading.
        QCOMPARE(screen->grid()->placeholderCount(), 0);
        QTRY_VERIFY(AppSnackbar::visibleMessages(app.root()).contains(UniversitiesScreen::kLoadError));
    }

    void departmentsWithoutAUniversityAskNothing() {
        AppFixture app;
        // Opened without arguments, so the page has no university id to ask with.
        auto *screen = loadedScreen<DepartmentsScreen>(app.open(Routes::departments));
        QVERIFY(screen);
        // Waits for the application to settle before looking at the requests; checked at once, a
        // late one would be missed.
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(screen->model()->rowCount(), 0);
        QVERIFY(AppSnackbar::visibleMessages(app.root()).isEmpty());
        // Other requests are allowed; the test fails only on a path that contains "colleges".
        for (const Json &request : m_server->allRequests())
            QVERIFY(!QString::fromStdString(request["path"].get<std::string>())
                         .contains(QStringLiteral("colleges")));
    }

    // A picture path is put after the server's origin; a full address is used as it is.
    void picturesFollowThePictureRule() {
        // One record for each case: a path on the server, a full address, and no picture at all.
        m_server->addFault(QStringLiteral("/universities"), 200,
                           Json::array({Json{{"id", 1}, {"name", "A"}, {"image", "/media/u1.png"}},
                                        Json{{"id", 2}, {"name", "B"}, {"image", kCdnPicture}},
                                        Json{{"id", 3}, {"name", "C"}}}));
        AppFixture app;
        auto *screen = loadedScreen<UniversitiesScreen>(app.open(Routes::universities));
        QVERIFY(screen);
        const QAbstractItemModel *model = screen->model();
        // The model hands out the path as it was received; the origin is added only by
        // Thumbnails::resolve.
        QCOMPARE(model->index(0, 0).data(CategoryGridModel::PictureRole).toString(),
                 QStringLiteral("/media/u1.png"));
        QCOMPARE(Thumbnails::resolve(QStringLiteral("/media/u1.png")), m_server->origin() + "/media/u1.png");
        QCOMPARE(Thumbnails::resolve(QString::fromLatin1(kCdnPicture)), QString::fromLatin1(kCdnPicture));
        // The third record has no image field, so its role gives the page's default picture and
        // not an empty string.
        QCOMPARE(model->index(2, 0).data(CategoryGridModel::PictureRole).toString(),
                 UniversitiesScreen::kDefaultPicture);
    }

    // Searching, opening a group of versions and coming back, the price filter.
    void coursesSearchGroupsAndFilters() {
        // Titles 1 and 2 differ only in the year in brackets and share a teacher, so they form one
        // group. One price is a number and the other a string, and the page must read both. The
        // lower-case teacher name serves the search below.
        m_server->addFault(
            QStringLiteral("/subjects"), 200,
            Json::array(
                {Json{{"id", 1},
                      {"title", "Calculus (2024)"},
                      {"price", 7.5},
                      {"teacher_name", "Ahmad Saleh"}},
                 Json{{"id", 2},
                      {"title", "Calculus (2023)"},
                      {"price", "5"},
                      {"teacher_name", "Ahmad Saleh"}},
                 Json{{"id", 3}, {"title", "Physics"}, {"price", 0}, {"teacher_name", "sami haddad"}}}));
        AppFixture app;
        auto *screen = loadedScreen<CoursesScreen>(
            app.open(Routes::courses, CatalogueRoute::courses(QStringLiteral("هندسة"), 1, 2)));
        QVERIFY(screen);
        // Three records give two cards, and the group's card carries the title without the year.
        QCOMPARE(cardTitles(screen->model()), (QStringList{"Calculus", "Physics"}));

        // "HADDAD" is in no title: Physics is found through its teacher "sami haddad", whatever
        // the case of the letters.
        AppFixture::type(screen->searchBar()->field(), QStringLiteral("HADDAD"));
        QCOMPARE(cardTitles(screen->model()), QStringList{"Physics"});
        // Nothing found: the page says what was looked for instead of a blank area.
        screen->setSearchText(QStringLiteral("كيمياء"));
        QVERIFY(screen->emptyText()->isVisible());
        QVERIFY(!screen->grid()->isVisible());
        QCOMPARE(screen->emptyText()->text(), QStringLiteral("لا توجد نتائج مطابقة لـ «كيمياء»"));
        screen->setSearchText(QString());
        QCOMPARE(cardTitles(screen->model()).size(), 2);
        QVERIFY(!screen->emptyText()->isVisible());

        clickCard(screen->grid(), 0); // the group
        QVERIFY(screen->groupRow()->isVisible());
        QCOMPARE(screen->openGroupName(), QStringLiteral("Calculus"));
        // Inside the group the versions have their full titles again, in the order the server sent
        // them.
        QCOMPARE(cardTitles(screen->model()), (QStringList{"Calculus (2024)", "Calculus (2023)"}));
        screen->setSearchText(QStringLiteral("Physics")); // a group ignores the search
        QCOMPARE(cardTitles(screen->model()).size(), 2);
        screen->closeGroup();
        QVERIFY(!screen->groupRow()->isVisible());
        QCOMPARE(cardTitles(screen->model()), QStringList{"Physics"}); // the search applies again
        // The search must be emptied first. With "Physics" still in it, the grid would show just
        // that course even if the price filter did nothing.
        screen->setSearchText(QString());

        // "مجاني" narrows the grid to the free course, and says so.
        CourseFilterSheet::Choices choices;
        // Physics costs 0 and stays; the Calculus versions at 7.5 and 5 drop out, and their group
        // card with them.
        choices.price = CourseFilterSheet::kFree;
        screen->applyFilters(choices);
        QCOMPARE(cardTitles(screen->model()), QStringList{"Physics"});
        QTRY_VERIFY(AppSnackbar::visibleMessages(app.root()).contains(CoursesScreen::kFiltersApplied));

        // A single course opens its details with its id.
        clickCard(screen->grid(), 0);
        QVERIFY(app.waitForTop(Routes::courseDetails));
        // 3 is the id of the Physics record, while the card clicked was at row 0, so a row number
        // passed by mistake would show here.
        QCOMPARE(app.top()->arguments().value(QStringLiteral("id")).toLongLong(), 3);
    }

    // The sheet's own buttons: reset, and the date and duration chips that the records cannot serve.
    void filterSheet() {
        CourseFilterSheet::Choices picked;
        picked.price = CourseFilterSheet::kPaid;
        // The sheet is built on its own, without a window or server, and must start from the
        // choices it is given.
        CourseFilterSheet sheet(picked);
        QCOMPARE(sheet.choices().price, CourseFilterSheet::kPaid);
        // Collects every push button in the sheet, the reset button included, so any further
        // disabled button would change the count below.
        QList<QPushButton *> chips = sheet.findChildren<QPushButton *>();
        int disabled = 0;
        for (QPushButton *chip : chips)
            disabled += chip->isEnabled() ? 0 : 1;
        QCOMPARE(disabled, 5); // two date and three duration chips
        // The button is looked up by its object name, which therefore has to stay the same in the
        // sheet. Reset must bring back default choices, not the paid filter that the sheet was
        // opened with.
        sheet.findChild<QPushButton *>(QStringLiteral("FilterReset"))->click();
        QCOMPARE(sheet.choices(), CourseFilterSheet::Choices());
    }

    // A failed load says why and offers a retry, never "no courses"; missing ids ask nothing.
    void coursesLoadFailureAndMissingIds() {
        // The fault stays in place for the whole test, so the second page would run into it too if
        // it sent a request.
        m_server->addFault(QStringLiteral("/subjects"), 500, Json{{"message", "x"}});
        AppFixture app;
        auto *screen = loadedScreen<CoursesScreen>(
            app.open(Routes::courses, CatalogueRoute::courses(QStringLiteral("هندسة"), 1, 2)));
        QVERIFY(screen);
        QVERIFY(screen->loadState()->isFailed());
        QVERIFY(screen->loadState()->isVisible());
        // The text in the page depends on the kind of failure: status 500 gives the sentence for
        // ServerFailed. The notice checked further down is a separate, general one.
        QCOMPARE(screen->loadState()->messageLabel()->text(),
                 LoadFailures::sentence(LoadFailure::ServerFailed));
        QVERIFY(screen->loadState()->retryButton()->isVisible());
        QVERIFY(!screen->emptyText()->isVisible());
        QTRY_VERIFY(AppSnackbar::visibleMessages(app.root()).contains(CoursesScreen::kLoadError));

        // Forgets the first page's request, so that the count below belongs to the second page
        // alone.
        m_server->clearRequests();
        // Only a title is passed, without the two ids. The page must still finish loading and show
        // its ordinary empty text, since no request was made that could fail.
        auto *bare = loadedScreen<CoursesScreen>(app.push(Routes::courses, {{"title", "x"}}));
        QVERIFY(bare);
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(int(m_server->requests(QStringLiteral("/subjects")).size()), 0);
        QCOMPARE(bare->emptyText()->text(), CoursesScreen::kEmpty);
    }

    void coursePartsShowTwoPartsAfterTheirWait() {
        AppFixture app;
        // A plain cast instead of loadedScreen, which would wait for the end of loading, when the
        // placeholders to be counted next should no longer be there.
        auto *screen = qobject_cast<CoursePartsScreen *>(app.open(Routes::courseParts));
        QVERIFY(screen);
        QCOMPARE(screen->title(), CoursePartsScreen::kDefaultTitle);
        QCOMPARE(screen->grid()->placeholderCount(), CoursePartsScreen::kPlaceholders);
        // The spy sees only signals emitted after it is made, so it has to be in place before the
        // wait ends.
        QSignalSpy loaded(screen, &CoursePartsScreen::loaded);
        QVERIFY(loaded.wait(5000));
        QCOMPARE(screen->grid()->cardCount(), 2);
        clickCard(screen->grid(), 1);
        QVERIFY(app.waitForTop(Routes::courseDetails));
        // These cards open the details page without an id, unlike those of the courses page.
        QVERIFY(app.top()->arguments().isEmpty());
    }

    // The window closing during the page's wait: the page goes without touching what it has lost.
    void coursePartsClosedDuringTheirWait() {
        // A QPointer turns null when its object is destroyed, so it can be asked about the page
        // after the window has gone.
        QPointer<CoursePartsScreen> screen;
        {
            AppFixture app;
            screen = qobject_cast<CoursePartsScreen *>(app.open(Routes::courseParts));
            // The page must still be in its wait when the block ends and destroys the application
            // window; otherwise the case would not be tested.
            QVERIFY(screen && screen->isLoading());
        }
        // Null shows that the page was destroyed along with the window and not kept alive by its
        // pending wait.
        QVERIFY(screen.isNull());
    }

    void contactLayoutAt899And900_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("899") << 899 << true;
        QTest::newRow("900") << 900 << false;
    }
    void contactLayoutAt899And900() {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        AppFixture app({width, 900});
        auto *screen = loadedScreen<ContactScreen>(app.open(Routes::contactUs));
        QVERIFY(screen);
        QTRY_COMPARE(screen->isCompact(), stacked);
        // Stacked means that the form starts below the bottom edge of the contact column. The
        // comparison is itself a bool, so at 900 the same line proves that the form is not below
        // it. Positions are relative to the parent widget, so both must share one.
        QTRY_COMPARE(screen->form()->geometry().top() > screen->contactColumn()->geometry().bottom(),
                     stacked);
    }

    // Social cards only for present, non-empty settings, in their fixed order; a tap opens the link.
    void socialCardsFollowTheSettings() {
        // Covers the cases in one answer: three links that are filled in, one that is empty, and
        // an email, which is not a social link.
        m_server->addFault(QStringLiteral("/settings"), 200,
                           Json{{"youtube", "https://youtube.example/t"},
                                {"facebook", "https://facebook.example/t"},
                                {"whatsapp", "https://wa.example/1"},
                                {"twitter", ""},
                                {"email", "help@example.com"}});
        AppFixture app;
        auto *screen = loadedScreen<ContactScreen>(app.open(Routes::contactUs));
        QVERIFY(screen);
        QStringList names;
        for (QWidget *card : screen->socialCards())
            names << card->accessibleName();
        // The empty twitter entry gets no card, and neither does the email.
        QCOMPARE(names, (QStringList{"يوتيوب", "فيسبوك", "واتساب"}));
        // Index 2 is WhatsApp, as the comparison above has just established. The click ends in the
        // opener from initTestCase, and comparing the whole list also proves that only one link
        // was opened.
        qobject_cast<HoverScaleHandler *>(screen->socialCards()[2])->click();
        QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral("https://wa.example/1"))});
        QStringList values;
        // The email must turn up among the contact details instead.
        for (const ContactInfoCard *card : screen->findChildren<ContactInfoCard *>())
            values << card->value();
        QVERIFY(values.contains(QStringLiteral("help@example.com")));
    }

    // "sent" tells whether a request should reach the server, "notice" which message should
    // appear, with an empty string for none, and "emptied" whether the fields are cleared. Only
    // the 201 row clears them: a 200 is taken without a word and the text stays, as it does after
    // a refusal or a missing field.
    void contactForm_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<int>("status"); // 0: the server's own answer (201)
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("201 stored") << QStringLiteral(" سؤال ") << 0 << true << ContactScreen::kSent << true;
        QTest::newRow("200 taken") << QStringLiteral("سؤال") << 200 << true << QString() << false;
        QTest::newRow("refused") << QStringLiteral("سؤال") << 500 << true << ContactScreen::kSendFailed
                                 << false;
        QTest::newRow("spaces-only subject")
            << QStringLiteral("   ") << 0 << false << ContactScreen::kMissingFields << false;
    }
    void contactForm() {
        QFETCH(QString, subject);
        QFETCH(int, status);
        QFETCH(bool, sent);
        QFETCH(QString, notice);
        QFETCH(bool, emptied);
        // Status 0 sets no fault, so the server handles the message itself. The fault is limited
        // to POST, the method that sends the form.
        if (status) m_server->addFault(QStringLiteral("/contact"), status, Json{{"message", "x"}}, "POST");
        AppFixture app;
        auto *screen = loadedScreen<ContactScreen>(app.open(Routes::contactUs));
        QVERIFY(screen);
        screen->nameField()->setText(QStringLiteral("سارة"));
        screen->phoneField()->setText(QStringLiteral("0790000001"));
        screen->subjectField()->setText(subject);
        screen->messageField()->setPlainText(QStringLiteral("مرحبا"));
        // Made before the click, because sending may finish during the click itself, for instance
        // when a field is missing.
        QSignalSpy finished(screen, &ContactScreen::sendFinished);
        AppFixture::click(screen->sendButton());
        // wait() reports only signals that arrive after it is called, so a signal already caught
        // has to be checked first.
        QVERIFY(finished.count() > 0 || finished.wait(10000));
        QCOMPARE(m_server->requests(QStringLiteral("/contact")).size() > 0, sent);
        // With the server's own answer, the stored request is examined: " سؤال " must arrive
        // without its outer spaces, and the message must go out without an authorization header.
        if (sent && !status) {
            const Json body = m_server->lastBody(QStringLiteral("/contact"));
            QCOMPARE(body["subject"], Json("سؤال")); // trimmed
            QVERIFY(!m_server->lastRequest(QStringLiteral("/contact"))["headers"].contains("authorization"));
        }
        if (notice.isEmpty()) {
            // That no notice appears cannot be polled for, so the application is first left to
            // settle and then checked once.
            QVERIFY(app.waitUntilIdle());
            QVERIFY(AppSnackbar::visibleMessages(app.root()).isEmpty());
        } else {
            QTRY_VERIFY(AppSnackbar::visibleMessages(app.root()).contains(notice));
        }
        // Name and message are compared with the same flag: they are cleared together or both
        // kept, so a failed message can be sent again without retyping.
        QCOMPARE(screen->nameField()->text().isEmpty(), emptied);
        QCOMPARE(screen->messageField()->toPlainText().isEmpty(), emptied);
        // The sending state must end on every outcome, including the row in which nothing was
        // sent.
        QVERIFY(!screen->isSending());
    }
};

QTEST_MAIN(TestCataloguePages)
#include "tst_catalogue_pages.moc"
