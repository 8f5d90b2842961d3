/*
 * Opens library pages in an app fixture against a local test server and checks what they show:
 * cards, breadcrumbs, snackbars, accessibility objects and the addresses handed to the opener. A
 * test first sets up the server's answer, because a page carrying the root's title asks for the
 * tree as soon as it opens, and then follows cards with the helpers below. The server and the
 * replaced link opener are shared by the whole run, while their recorded requests, answers and
 * addresses are reset before each test. Table-driven tests take their rows from the slot of the
 * same name ending in _data.
 */
#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "core/test_control.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/card_grid_accessible.h"
#include "core/widgets/card_grid_view.h"
#include "core/widgets/external_link.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/page_header.h"
#include "features/library/library_routes.h"
#include "features/library/models/library_node.h"
#include "features/library/pages/library_screen.h"
#include "features/library/widgets/library_grid_model.h"
#include "features/library/widgets/modern_file_view.h"
#include "features/library/widgets/modern_folder_card.h"
#include "ui/app_fixture.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QtTest>

using Json = TestServer::Json;

namespace {

// Selects the requests to alter and to count. Some tests also use this text as the name of the
// gate that holds an answer back.
const QString kLibraryPath = QStringLiteral("/library");

// Two levels of folders above a document, so breadcrumbs can be followed all the way down.
Json smallTree() {
    // One raw literal per line: moc loses its way in raw literals that span lines.
    return Json::parse(
        R"([{"title": "كتب الجامعة", "type": "folder", "children": [)"
        R"(    {"title": "الرياضيات", "type": "folder", "children": [)"
        R"(        {"title": "ملخص التفاضل", "type": "file", "url": "https://files.example.com/c.pdf"})"
        R"(    ]},)"
        R"(    {"title": "بلا محتوى", "type": "folder"})"
        R"(]},)"
        R"({"title": "دليل الطالب", "type": "file", "url": "https://files.example.com/guide.pdf"}])");
}

// Without a parent title the breadcrumb shows only the home entry; with one it shows home and that
// title.
QVariantMap libraryArguments(const LibraryNode &node, const std::optional<QString> &parentTitle = {}) {
    return LibraryRoute::arguments(node, parentTitle);
}

// Gives an empty list both for a node without a child list and for one whose list is empty. A test
// that cares about the difference has to look at children() itself.
QStringList childTitles(const LibraryNode &node) {
    QStringList titles;
    // A folder may carry no list at all, so children() is tested before it is dereferenced.
    if (node.children())
        for (const LibraryNode &child : *node.children())
            titles << child.title();
    return titles;
}

// Null when the page on top is of another type, which lets the callers use it as a test as well.
LibraryScreen *screenOnTop(AppFixture &app) {
    return qobject_cast<LibraryScreen *>(app.top());
}

// Clicks the card of `row` as a user would, and waits for the page it opens.
LibraryScreen *openCard(AppFixture &app, int row) {
    // The page to leave is remembered before the click, because the wait below recognises the new
    // page by its being a different one.
    LibraryScreen *from = screenOnTop(app);
    // The grid is missing in the empty state and on a document's page, and it has no model while
    // placeholders show. In these cases there is no card to open.
    if (!from || !from->grid() || !from->grid()->model()) return nullptr;
    CardGridView *grid = from->grid();
    const QRect card = grid->cardRect(row);
    // Without a rectangle there is no point to click, so the caller gets null at once instead of
    // waiting in vain.
    if (card.isNull()) return nullptr;
    // The click goes to the viewport, not to the grid, since cardRect() is in the viewport's
    // coordinates.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, card.center());
    // Being a library page is not enough, as the page clicked is one too. Visibility is required
    // as well, so that the next click of a test lands on a page that is shown.
    if (!AppFixture::waitFor([&] { return app.top() != from && screenOnTop(app) && app.top()->isVisible(); }))
        return nullptr;
    return screenOnTop(app);
}

// A null screen never counts as loaded: the wait runs out and gives false. Callers may therefore
// pass the result of a cast unchecked and verify both with one check.
bool loaded(LibraryScreen *screen) {
    return AppFixture::waitFor([screen] { return screen && !screen->isLoading(); });
}

} // namespace

// Owns the server for the whole run, while every test makes its own AppFixture and with it a fresh
// window and page stack.
class TestLibrary : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // Addresses in the order the opener received them. They are recorded before the opener reports
    // its result, so failed attempts count too.
    QList<QUrl> m_opened;
    // What the replaced opener reports back; false plays a system on which no application takes
    // the address.
    bool m_openerSucceeds = true;

    // Counts since init() last cleared the record. The cast to int lets QCOMPARE set it against
    // plain int literals, as both sides need the same type.
    int libraryRequests() { return int(m_server->requests(kLibraryPath).size()); }

    // Makes the server give this answer for the library. It must be called before the page is
    // opened, as the root asks on opening; init() removes the answer before the next test.
    void answerLibrary(const Json &body, int status = 200) {
        TestServer::Fault fault;
        fault.path = kLibraryPath;
        fault.status = status;
        fault.body = body;
        m_server->addFault(fault);
    }

private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        m_server = std::make_unique<TestServer>();
        // A failure here ends the function at once, and QtTest then runs none of the tests, which
        // would all lack their server.
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        // The address is only recorded, so no test starts a browser. The function captures this
        // object, which is why cleanupTestCase() takes it out again.
        ExternalLink::setOpener([this](const QUrl &url) {
            m_opened << url;
            return m_openerSucceeds;
        });
    }
    void cleanupTestCase() { ExternalLink::setOpener({}); }
    // Runs before each test and before each row of a table, so request counts and recorded
    // addresses start at nothing every time.
    void init() {
        AppFixture::initTest();
        // A minute is longer than each 10000 ms wait used below, so a message raised early is
        // still on screen when the lists of messages are compared.
        AppSnackbar::setDisplayDuration(60000);
        m_server->clearFaults();
        m_server->clearRequests();
        m_opened.clear();
        m_openerSucceeds = true;
    }
    void cleanup() { AppSnackbar::setDisplayDuration(0); }

    void rootShowsTheServersSectionsInOrder() {
        AppFixture app;
        auto *screen =
            qobject_cast<LibraryScreen *>(app.open(Routes::library, libraryArguments(rootLibrary())));
        QVERIFY(screen);
        QVERIFY(loaded(screen));
        // Counted before the direct call below, which asks the same server and could add to the
        // number.
        QCOMPARE(libraryRequests(), 1);

        QStringList expected;
        // The loop runs over the data member itself, which keeps a result returned by value alive
        // until the loop ends. Going through an accessor function instead could leave the loop
        // with a dangling reference.
        for (const Json &section : m_server->call("GET", QStringLiteral("library")).body)
            expected << QString::fromStdString(section.at("title").get<std::string>());
        // Without this, a server that sends no sections would make the comparisons below pass on
        // two empty lists.
        QVERIFY(expected.size() > 0);
        QCOMPARE(childTitles(screen->currentNode()), expected);
        QVERIFY(screen->currentNode().isRoot());
        QCOMPARE(screen->grid()->model()->rowCount(), expected.size());
        QCOMPARE(screen->grid()->placeholderCount(), 0);

        QVERIFY(app.findByText(LibraryScreen::kRootHeaderTitle, screen));
        QCOMPARE(screen->pageHeader()->subtitle(), LibraryScreen::kRootSubtitle);
        QCOMPARE(screen->pageHeader()->breadcrumb(), QStringLiteral("الرئيسية"));
        QVERIFY(AppSnackbar::visibleMessages(app.root()).isEmpty());
        QVERIFY(rootLibrary().childCount() == 3); // the built-in tree is untouched
    }

    // The rows fall into three groups. An empty list is a valid answer and gives the empty state.
    // An answer that is no list brings the built-in tree without a word. An unreadable element,
    // excessive depth or an error status brings the built-in tree together with a notice.
    void rootAnswer_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("sections"); // empty: the empty state
        QTest::addColumn<bool>("notice");

        // Read from the built-in tree rather than written out, so the rows stay right when its
        // sections change.
        const QStringList builtIn = childTitles(rootLibrary());
        QTest::newRow("empty list") << 200 << QByteArray("[]") << QStringList() << false;
        QTest::newRow("object, not a list")
            << 200 << QByteArray(R"({"title": "x", "children": []})") << builtIn << false;
        QTest::newRow("text, not a list") << 200 << QByteArray(R"("library")") << builtIn << false;
        // One bad element discards the whole answer: the readable "A" before it is not shown
        // either.
        QTest::newRow("element not an object")
            << 200 << QByteArray(R"([{"title": "A"}, 3])") << builtIn << true;
        QTest::newRow("numeric title deep down")
            << 200 << QByteArray(R"([{"title": "A", "children": [{"title": 7}]}])") << builtIn << true;
        // Builds one chain of folders, each the only child of the one before, 50 levels beyond the
        // limit. With two levels it would read [{"title": "t", "children": [{"title": "t",
        // "children": [{}]}]}].
        QByteArray deep = "[";
        for (int i = 0; i < LibraryNode::kMaxDepth + 50; ++i)
            deep += R"({"title": "t", "children": [)";
        deep += "{}";
        // Has to run as often as the loop that opened the levels, otherwise the text would not
        // parse and the test would stop before reaching the page.
        for (int i = 0; i < LibraryNode::kMaxDepth + 50; ++i)
            deep += "]}";
        deep += "]";
        QTest::newRow("nested too deep") << 200 << deep << builtIn << true;
        QTest::newRow("server error") << 500 << QByteArray(R"({"message": "boom"})") << builtIn << true;
    }
    void rootAnswer() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, sections);
        QFETCH(bool, notice);
        // The body is parsed here before it is sent, so each row must hold valid JSON; what is
        // wrong with a row is its shape, not its syntax.
        answerLibrary(Json::parse(body.toStdString()), status);

        AppFixture app;
        auto *screen =
            qobject_cast<LibraryScreen *>(app.open(Routes::library, libraryArguments(rootLibrary())));
        QVERIFY(loaded(screen));
        QCOMPARE(childTitles(screen->currentNode()), sections);
        if (sections.isEmpty()) {
            // The empty state has no grid at all, so grid() must not be used in this branch.
            QVERIFY(!screen->grid());
            QVERIFY(screen->emptyState());
            QVERIFY(app.findByText(LibraryScreen::kEmpty, screen));
        } else {
            QCOMPARE(screen->grid()->model()->rowCount(), sections.size());
            QVERIFY(!app.findByText(LibraryScreen::kEmpty, screen));
        }
        // The whole list is compared, so a notice shown twice fails as surely as one that is
        // missing.
        const QStringList expectedNotices = notice ? QStringList{LibraryScreen::kLoadError} : QStringList();
        QCOMPARE(AppSnackbar::visibleMessages(app.root()), expectedNotices);
    }

    // With the server down the built-in tree stays browsable, level after level, without asking again.
    void failingServerLeavesTheBuiltInTreeBrowsable() {
        TestServer::Fault fault;
        fault.path = kLibraryPath;
        // The connection is dropped instead of answered, which tests the failure of the network
        // itself; rootAnswer covers error answers.
        fault.drop = true;
        m_server->addFault(fault);

        AppFixture app;
        auto *root =
            qobject_cast<LibraryScreen *>(app.open(Routes::library, libraryArguments(rootLibrary())));
        QVERIFY(loaded(root));
        QTRY_COMPARE_WITH_TIMEOUT(AppSnackbar::visibleMessages(app.root()),
                                  QStringList{LibraryScreen::kLoadError}, 10000);
        QCOMPARE(childTitles(root->currentNode()), childTitles(rootLibrary()));
        // Taken as it stands, whatever the failed load needed. What matters is that the number has
        // not grown after two levels of browsing.
        const int requests = libraryRequests();

        LibraryScreen *university = openCard(app, 1);
        QVERIFY(university);
        QCOMPARE(university->currentNode().title(), QStringLiteral("مكتبة طلاب الجامعة"));
        // Checked without waiting for a load: the page was given its node together with the
        // children and has nothing to fetch.
        QVERIFY(!university->isLoading());
        QCOMPARE(university->grid()->model()->rowCount(), 6);

        // A college with an empty (present) list shows the empty state.
        LibraryScreen *college = openCard(app, 0);
        QVERIFY(college);
        QCOMPARE(college->currentNode().title(), QStringLiteral("كلية الأعمال"));
        QVERIFY(college->emptyState());
        QVERIFY(app.findByText(LibraryScreen::kEmpty, college));
        QCOMPARE(libraryRequests(), requests);
    }

    // Follows row 0 from the root to the folder, its subfolder and the document inside, then comes
    // back by each of the three ways: button, keyboard and mouse. Row 1 of the first folder is
    // kept for the folder without a list.
    void breadcrumbsNameTheLevelAboveAndChildrenAreNotFetched() {
        answerLibrary(smallTree());
        AppFixture app;
        auto *root =
            qobject_cast<LibraryScreen *>(app.open(Routes::library, libraryArguments(rootLibrary())));
        QVERIFY(loaded(root));
        QCOMPARE(root->pageHeader()->breadcrumb(), QStringLiteral("الرئيسية"));

        LibraryScreen *books = openCard(app, 0);
        QVERIFY(books);
        // A child of the root shows the library's name as the level above. Deeper pages show the
        // title of the folder they were opened from.
        QCOMPARE(books->pageHeader()->breadcrumb(), QStringLiteral("الرئيسية / مكتبة تيلفارا"));
        QCOMPARE(books->pageHeader()->title(), QStringLiteral("كتب الجامعة"));
        QCOMPARE(books->pageHeader()->subtitle(), LibraryScreen::kSubtitle);
        QCOMPARE(books->pageHeader()->watermarkIcon(), QStringLiteral("book"));

        LibraryScreen *maths = openCard(app, 0);
        QVERIFY(maths);
        QCOMPARE(maths->pageHeader()->breadcrumb(), QStringLiteral("الرئيسية / كتب الجامعة"));

        LibraryScreen *file = openCard(app, 0);
        QVERIFY(file);
        // Only the direct parent is named, not the whole way down: "كتب الجامعة", two levels up,
        // no longer appears.
        QCOMPARE(file->pageHeader()->breadcrumb(), QStringLiteral("الرئيسية / الرياضيات"));
        QVERIFY(file->fileView());
        QCOMPARE(file->pageHeader()->watermarkIcon(), QStringLiteral("picture_as_pdf"));
        QVERIFY(app.findByText(QStringLiteral("ملف PDF"), file));
        QVERIFY(app.findByText(QStringLiteral("التحميل المجاني"), file));
        QVERIFY(app.findByText(LibraryScreen::kDownloadLabel, file));
        QCOMPARE(libraryRequests(), 1); // only the root asked

        // Back: each level shows again as it was left.
        AppFixture::click(file->pageHeader()->backButton());
        // The cast gives both sides the type Page *, which QCOMPARE needs. The page left is not
        // touched again from here on, since closing it may destroy it.
        QTRY_COMPARE_WITH_TIMEOUT(app.top(), static_cast<Page *>(maths), 10000);
        AppFixture::click(maths->pageHeader()->backButton());
        QTRY_COMPARE_WITH_TIMEOUT(app.top(), static_cast<Page *>(books), 10000);
        // Compared after the return to show that the page kept its own node while others lay on
        // top of it.
        QCOMPARE(childTitles(books->currentNode()),
                 (QStringList{QStringLiteral("الرياضيات"), QStringLiteral("بلا محتوى")}));

        // Alt+Left and the mouse's back button go up a level as well.
        LibraryScreen *again = openCard(app, 0);
        QVERIFY(again);
        QTest::keyClick(again, Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(app.top(), static_cast<Page *>(books), 10000);
        // The card is opened anew, because the page held before was closed by the key press.
        again = openCard(app, 0);
        QVERIFY(again);
        QTest::mouseClick(again->pageHeader(), Qt::BackButton);
        QTRY_COMPARE_WITH_TIMEOUT(app.top(), static_cast<Page *>(books), 10000);

        // A folder sent without a list shows the empty state too.
        LibraryScreen *bare = openCard(app, 1);
        QVERIFY(bare);
        // Here the list is absent, while the college in the test above has one that is present but
        // empty. Both must lead to the same empty state.
        QVERIFY(!bare->currentNode().children());
        QVERIFY(app.findByText(LibraryScreen::kEmpty, bare));
    }

    // Every visit of the root loads the tree again, and so does a child that carries the root's title.
    void rootReloadsOnEveryVisit() {
        // The child brings its own list, so it could be shown as it is. That opening it still
        // sends a request proves that the title decides, not a lack of children.
        answerLibrary(Json::parse(R"([{"title": "اختر القسم المطلوب", "children": [{"title": "X"}]}])"));
        AppFixture app;
        auto *first =
            qobject_cast<LibraryScreen *>(app.open(Routes::library, libraryArguments(rootLibrary())));
        QVERIFY(loaded(first));
        QCOMPARE(libraryRequests(), 1);

        LibraryScreen *again = openCard(app, 0);
        QVERIFY(again);
        QVERIFY(loaded(again));
        QCOMPARE(libraryRequests(), 2);
        // The page mixes both roles: the header is that of the root, while the breadcrumb below
        // still treats it as a child opened from the library.
        QCOMPARE(again->pageHeader()->title(), LibraryScreen::kRootHeaderTitle);
        QCOMPARE(again->pageHeader()->breadcrumb(), QStringLiteral("الرئيسية / مكتبة تيلفارا"));

        // Two pages have loaded the tree by now, and the third visit still asks again, so nothing
        // loaded before is reused.
        app.push(Routes::library, libraryArguments(rootLibrary()));
        QVERIFY(loaded(screenOnTop(app)));
        QCOMPARE(libraryRequests(), 3);
    }

    void sixPlaceholdersWhileTheRootLoads() {
        TestServer::Fault slow;
        slow.path = kLibraryPath;
        // The value names a gate, and release() further down must be given the same name or the
        // page would stay loading.
        slow.hold = kLibraryPath; // loading until released
        m_server->addFault(slow);

        AppFixture app;
        auto *screen =
            qobject_cast<LibraryScreen *>(app.open(Routes::library, libraryArguments(rootLibrary())));
        QVERIFY(screen->isLoading());
        QVERIFY(screen->grid());
        QCOMPARE(screen->grid()->placeholderCount(), LibraryScreen::kPlaceholderCards);
        // Placeholders are shown without a model, so code that reaches the model through grid()
        // must check it during loading.
        QVERIFY(!screen->grid()->model());
        // Not list items: a busy, empty list described as loading.
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(screen->grid());
        QCOMPARE(list->childCount(), 0);
        QVERIFY(list->state().busy);
        QCOMPARE(list->text(QAccessible::Description), CardGridAccessible::kLoading);
        // The layout must have given the grid a height first, otherwise the rectangle of the first
        // placeholder would be no real place to click.
        QTRY_VERIFY_WITH_TIMEOUT(screen->grid()->height() > 0, 10000);
        // A placeholder opens nothing.
        QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {},
                          screen->grid()->cardRect(0).center());
        QCOMPARE(app.top(), static_cast<Page *>(screen));

        m_server->release(kLibraryPath);
        QVERIFY(loaded(screen));
        // Once loaded, the same page has swapped its placeholders for cards backed by a model.
        QCOMPARE(screen->grid()->placeholderCount(), 0);
        QVERIFY(screen->grid()->model()->rowCount() > 0);
    }

    // A document that carries the root's title loads like the root: a grey block meanwhile.
    void documentWithTheRootTitleLoadsTheTree() {
        TestServer::Fault slow;
        slow.path = kLibraryPath;
        slow.status = 200;
        slow.body = Json::parse(R"([{"title": "A"}])");
        slow.hold = kLibraryPath; // loading until released
        m_server->addFault(slow);

        AppFixture app;
        // The type says file, yet the title alone makes the page load the tree.
        const LibraryNode document(LibraryNode::kRootTitle, LibraryNodeType::file);
        auto *screen = qobject_cast<LibraryScreen *>(app.open(Routes::library, libraryArguments(document)));
        QVERIFY(screen->isLoading());
        QVERIFY(!screen->fileView());
        QVERIFY(!screen->grid());
        // The block has no accessor on the page, so it is found by its object name; renaming it
        // there breaks this test.
        auto *block = screen->findChild<QWidget *>(QStringLiteral("LibraryFilePlaceholder"));
        QVERIFY(block && block->isVisible());
        QCOMPARE(block->height(), 400);

        m_server->release(kLibraryPath);
        QVERIFY(loaded(screen));
        // The loaded tree takes the place of the document that was passed in, so the page ends
        // with a grid although it was opened for a file.
        QCOMPARE(childTitles(screen->currentNode()), QStringList{QStringLiteral("A")});
        QVERIFY(screen->grid());
    }

    // Closing the page aborts its request (nothing stays busy on the network for it), and the
    // answer that would have come shows nothing.
    void pageClosedBeforeTheAnswerChangesNothing() {
        TestServer::Fault held;
        held.path = kLibraryPath;
        held.status = 500;
        held.body = Json{{"message", "late"}};
        // The gate's name differs from the path here: the path chooses the request, and this name
        // is what heldAt() and openGate() below refer to.
        held.hold = QStringLiteral("library");
        m_server->addFault(held);

        AppFixture app;
        // A QPointer turns null when the page is destroyed, which is what the test waits for. A
        // plain pointer would dangle instead.
        QPointer<LibraryScreen> screen =
            qobject_cast<LibraryScreen *>(app.open(Routes::library, libraryArguments(rootLibrary())));
        QVERIFY(screen && screen->isLoading());
        // The request must have arrived at the server before the page closes. Otherwise it could
        // be cancelled before it was sent, and no late answer would be put to the test.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->heldAt(QStringLiteral("library")), 1, 10000);
        // Has to be set before the page closes. It also demands the message: QtTest fails the test
        // if the expected warning never comes, so this proves that the request was cancelled.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("library failed: Request cancelled$")));
        // A page that is gone reports no failed load of its own.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^Load failed|^Library:")));
        app.open(QStringLiteral("/elsewhere"));
        QTRY_VERIFY_WITH_TIMEOUT(screen.isNull(), 10000);
        // The gate is still shut at this point, so a finished reply can only have ended by being
        // aborted. Opening the gate earlier would blur the two cases.
        QVERIFY(app.waitForReplies(kLibraryPath)); // ended with the page, before any answer came
        m_server->openGate(QStringLiteral("library"));
        // Gives a late answer the time to do harm, so that the empty list of messages below means
        // something.
        QVERIFY(app.waitUntilIdle());
        QVERIFY(AppSnackbar::visibleMessages(app.root()).isEmpty());
    }

    // The two widths lie on either side of the limit: 699 is still narrow, with one column, and
    // 700 is the first wide one, with three.
    void gridFollowsTheWindowWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("699 narrow") << 699 << 1 << 1.6;
        QTest::newRow("700 wide") << 700 << 3 << 1.3;
    }
    void gridFollowsTheWindowWidth() {
        QFETCH(int, width);
        AppFixture app({width, 800});
        // A node from the built-in tree is used because it brings its children along, so the grid
        // is there without any load to wait for.
        auto *screen = qobject_cast<LibraryScreen *>(app.open(
            Routes::library, libraryArguments(rootLibrary().children()->at(1), QStringLiteral("x"))));
        QVERIFY(screen->grid());
        QTEST(screen->grid()->columns(), "columns");
        QTEST(screen->grid()->aspectRatio(), "ratio");
        QCOMPARE(screen->isNarrow(), width < 700);
        QCOMPARE(screen->pageHeader()->isNarrow(), width < 700);

        const QRect first = screen->grid()->cardRect(0);
        QVERIFY(first.width() > 0);
        // The first card at the right, inside the room kept for the focus ring.
        QVERIFY(screen->grid()->viewport()->width() - first.right() <= CardGridView::kEdgeRoom + 2);
    }

    // A long parent title is cut in the breadcrumb: nothing on the page gets wider than the window.
    void longBreadcrumbStaysInsideANarrowWindow() {
        AppFixture app({400, 800});
        const QString parent = QStringLiteral("مكتبة طلاب الجامعة الأردنية - كلية الهندسة والتكنولوجيا - قسم "
                                              "الهندسة الكهربائية والحاسوب");
        auto *screen = qobject_cast<LibraryScreen *>(
            app.open(Routes::library, libraryArguments(rootLibrary().children()->at(1), parent)));
        // The page header still returns the full text, so whether it fits can't be read from here
        // and is checked by the sizes below.
        QCOMPARE(screen->pageHeader()->breadcrumb(), QStringLiteral("الرئيسية / ") + parent);
        // Content wider than the viewport would make the page scroll sideways. The check is
        // repeated because the layout may settle only after the page has opened.
        QTRY_VERIFY_WITH_TIMEOUT(
            screen->scrollArea()->widget()->width() <= screen->scrollArea()->viewport()->width(), 10000);
        // The position is mapped into the screen's coordinates, since the header may sit inside
        // other widgets and its own position would then be relative to those.
        const QRect banner(screen->pageHeader()->mapTo(screen, QPoint()), screen->pageHeader()->size());
        QVERIFY2(screen->rect().contains(banner), qPrintable(QStringLiteral("banner %1,%2 %3x%4")
                                                                 .arg(banner.x())
                                                                 .arg(banner.y())
                                                                 .arg(banner.width())
                                                                 .arg(banner.height())));
    }

    // Document addresses go to the system's browser only when they are web addresses.
    void openingADocument_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("handedOn");
        QTest::newRow("https") << "https://files.example.com/a.pdf" << true;
        QTest::newRow("http") << "http://files.example.com/a.pdf" << true;
        QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe" << false;
        QTest::newRow("UNC path") << "\\\\fileserver\\share\\a.pdf" << false;
        QTest::newRow("smb") << "smb://fileserver/share/a.pdf" << false;
        QTest::newRow("custom protocol") << "ms-msdt:/id PCWDiagnostic" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("mailto from the server") << "mailto:someone@example.com" << false;
        QTest::newRow("schemeless") << "files.example.com/a.pdf" << false;
        QTest::newRow("http without host") << "http:///a.pdf" << false;
        QTest::newRow("empty") << "" << false;
    }
    void openingADocument() {
        QFETCH(QString, url);
        QFETCH(bool, handedOn);
        AppFixture app({900, 800});
        const LibraryNode document(QStringLiteral("مستند"), LibraryNodeType::file, std::nullopt, url);
        auto *screen = qobject_cast<LibraryScreen *>(
            app.open(Routes::library, libraryArguments(document, QStringLiteral("قسم"))));
        QVERIFY(screen->fileView());
        AppFixture::click(screen->fileView()->actionButton());

        if (handedOn) {
            // Exactly one address, equal to the one in the node: opening twice or changing it on
            // the way would fail.
            QCOMPARE(m_opened, QList<QUrl>{QUrl(url)});
            QVERIFY(AppSnackbar::visibleMessages(app.root()).isEmpty());
        } else {
            // A refused address never reaches the opener, so the message comes from the page's own
            // check and not from a failed attempt.
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(AppSnackbar::visibleMessages(app.root()), QStringList{LibraryScreen::kOpenError});
        }
        QCOMPARE(app.top(), static_cast<Page *>(screen)); // the page stays
    }

    void documentThatCannotBeOpened() {
        AppFixture app({900, 800});
        // Must be set before the click, as the opener reads it when it is called; init() sets it
        // back to true for the next test.
        m_openerSucceeds = false; // no application takes the address
        const LibraryNode document(QStringLiteral("مستند"), LibraryNodeType::file, std::nullopt,
                                   QStringLiteral("https://files.example.com/a.pdf"));
        auto *screen = qobject_cast<LibraryScreen *>(app.open(Routes::library, libraryArguments(document)));
        AppFixture::click(screen->fileView()->actionButton());
        // The address is a web address and does reach the opener. The message below is the one
        // shown for a refused address, though the cause is another.
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(AppSnackbar::visibleMessages(app.root()), QStringList{LibraryScreen::kOpenError});

        // The keyboard reaches the button too.
        QTest::keyClick(screen->fileView()->actionButton(), Qt::Key_Return);
        QCOMPARE(m_opened.size(), 2);

        // Without an address the button does nothing at all.
        app.open(Routes::library,
                 libraryArguments(LibraryNode(QStringLiteral("بلا رابط"), LibraryNodeType::file)));
        // Both counts below stay at 2, one from the click and one from the Return key. A third
        // address or message would mean that this button had acted.
        AppFixture::click(screenOnTop(app)->fileView()->actionButton());
        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(AppSnackbar::visibleMessages(app.root()).size(), 2);
    }

    void fileCarryingChildrenIsStillAFile() {
        AppFixture app;
        const LibraryNode node = LibraryNode::fromJson(
            Json::parse(R"({"title": "F", "type": "file", "children": [{"title": "c"}]})"));
        auto *screen = qobject_cast<LibraryScreen *>(app.open(Routes::library, libraryArguments(node)));
        // The type in the record wins over the presence of children, so the page shows the
        // document and builds no grid.
        QVERIFY(screen->fileView());
        QVERIFY(!screen->grid());
    }

    // Route arguments are JSON-like: a node record and/or a path of child indexes, and a text. A
    // missing or wrongly typed argument opens the documented default and says so in the log.
    void routeArguments_data() {
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("title"); // of the node shown
        QTest::addColumn<QString>("breadcrumb");
        QTest::addColumn<QString>("warning"); // a pattern of the one warning written; empty: none

        const QString root = LibraryNode::kRootTitle;
        const QString home = LibraryScreen::kHome;
        const LibraryNode university = rootLibrary().children()->at(1);
        // The record form of a node, nested maps and lists, is what a "node" argument must be. The
        // row that passes the C++ object itself expects a warning.
        const QVariantMap universityRecord = university.toVariant();

        QTest::newRow("nothing: the root") << QVariantMap() << root << home << QString();
        QTest::newRow("root()") << LibraryRoute::root() << root << home << QString();
        QTest::newRow("node record") << LibraryRoute::arguments(university, QStringLiteral("مكتبة تيلفارا"))
                                     << university.title() << QStringLiteral("الرئيسية / مكتبة تيلفارا")
                                     << QString();
        // Each number picks a child by its index from 0, beginning at the built-in root: the first
        // section, then the first entry in it.
        QTest::newRow("path [0,0]") << LibraryRoute::pathArguments({0, 0})
                                    << QStringLiteral("ملف التأسيس الأساسي") << home << QString();
        // Whole numbers may also arrive as 64-bit values, the form large enough for any JSON
        // integer in range, and must be taken as indexes just the same.
        QTest::newRow("path from JSON") << QVariantMap{{"nodePath", QVariantList{qint64(2)}}}
                                        << QStringLiteral("مكتبة طلاب التوجيهي") << home << QString();
        // With both arguments given, the path starts at the node instead of the root, so the
        // single step 5 leads to the sixth college of the university.
        QTest::newRow("path walks down from the node")
            << QVariantMap{{"node", universityRecord}, {"nodePath", QVariantList{5}}}
            << QStringLiteral("كلية الشريعة") << home << QString();

        QTest::newRow("node as text")
            << QVariantMap{{"node", "root"}} << root << home << R"("node".*QString)";
        QTest::newRow("node as a C++ value") << QVariantMap{{"node", QVariant::fromValue(university)}} << root
                                             << home << R"("node".*LibraryNode)";
        QTest::newRow("node record unreadable")
            << QVariantMap{{"node", QVariantMap{{"title", 5}}}} << root << home << R"("node".*title)";
        QTest::newRow("path as text")
            << QVariantMap{{"nodePath", "0,0"}} << root << home << R"("nodePath".*QString)";
        // A step of 0.5 is refused rather than rounded, which would quietly open a neighbouring
        // page.
        QTest::newRow("path with a real")
            << QVariantMap{{"nodePath", QVariantList{0.5}}} << root << home << R"("nodePath".*QVariantList)";
        // The section at index 1 has six children, numbered 0 to 5, so the step 6 is the first one
        // that leads nowhere.
        QTest::newRow("path out of range")
            << LibraryRoute::pathArguments({1, 6}) << root << home << R"("nodePath".*out of the tree)";
        QTest::newRow("negative step")
            << LibraryRoute::pathArguments({-1}) << root << home << R"("nodePath".*out of the tree)";
        // The first step is valid, but that college has no children for the second. The page opens
        // the node it was given: not the root, and not the college reached halfway.
        QTest::newRow("path beyond the node")
            << QVariantMap{{"node", universityRecord}, {"nodePath", QVariantList{0, 0}}} << university.title()
            << home << R"("nodePath".*out of the tree)";
        QTest::newRow("parentTitle a number")
            << QVariantMap{{"parentTitle", 5}} << root << home << R"("parentTitle".*int)";
    }
    void routeArguments() {
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, warning);
        // Announced before the page is made, because the warning is written while the arguments
        // are read. QtTest also fails the row if the warning does not come.
        if (!warning.isEmpty()) QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        // The page is made straight from the registry without a window, and the test owns it, so
        // it has to be deleted here.
        std::unique_ptr<Page> page(RouteRegistry::generateRoute(Routes::library, arguments));
        auto *screen = qobject_cast<LibraryScreen *>(page.get());
        QVERIFY(screen);
        QTEST(screen->currentNode().title(), "title");
        QTEST(screen->pageHeader()->breadcrumb(), "breadcrumb");
    }

    // The snapshot tool and any other caller pass arguments parsed from JSON text.
    void routeArgumentsFromJsonText() {
        const QVariantMap arguments =
            json::toVariant(Json::parse(R"({"nodePath": [1], "parentTitle": "مكتبة تيلفارا"})")).toMap();
        AppFixture app;
        auto *screen = qobject_cast<LibraryScreen *>(app.open(Routes::library, arguments));
        QVERIFY(screen);
        // Compares whole nodes, so the path must have led to the very entry of the built-in tree
        // and not just to one with the same title.
        QCOMPARE(screen->currentNode(), rootLibrary().children()->at(1));
        QCOMPARE(screen->grid()->model()->rowCount(), 6);
        // The node comes from the built-in tree and is not the root, so the page has no reason to
        // ask the server.
        QCOMPARE(libraryRequests(), 0);
    }

    // Screen readers see the cards as a list of named items that open when pressed.
    void gridIsAnAccessibleList() {
        answerLibrary(smallTree());
        AppFixture app;
        auto *root = qobject_cast<LibraryScreen *>(app.open(Routes::library, LibraryRoute::root()));
        QVERIFY(loaded(root));
        CardGridView *grid = root->grid();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(grid);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QVERIFY(!list->state().busy);
        // The list must also be found from its parent, as screen readers walk down from the window
        // and would otherwise miss it.
        QVERIFY(QAccessible::queryAccessibleInterface(grid->parentWidget())->indexOfChild(list) >= 0);

        // The order follows smallTree(): the folder first, then the document. Each caption depends
        // on the type of its row.
        const QStringList titles{QStringLiteral("كتب الجامعة"), QStringLiteral("دليل الطالب")};
        const QStringList captions{LibraryGridModel::kFolderCaption, LibraryGridModel::kFileCaption};
        QCOMPARE(list->childCount(), titles.size());
        for (int row = 0; row < titles.size(); ++row) {
            QAccessibleInterface *card = list->child(row);
            QVERIFY(card && card->isValid());
            QCOMPARE(card->role(), QAccessible::ListItem);
            QCOMPARE(card->text(QAccessible::Name), titles[row]);
            QCOMPARE(card->text(QAccessible::Description), captions[row]);
            QCOMPARE(card->parent(), list);
            QCOMPARE(list->indexOfChild(card), row);
            QCOMPARE(list->child(row), card); // the same object every time
            // Accessibility rectangles are in screen coordinates, while cardRect() is relative to
            // the viewport, hence the mapping of the corner.
            const QRect onScreen(grid->viewport()->mapToGlobal(grid->cardRect(row).topLeft()),
                                 grid->cardRect(row).size());
            QCOMPARE(card->rect(), onScreen);
            // The way back: the point in the middle of a card must lead to the same object that
            // child() gave for its row.
            QCOMPARE(list->childAt(onScreen.center().x(), onScreen.center().y()), card);
        }

        QAccessibleActionInterface *press = list->child(1)->actionInterface();
        QVERIFY(press);
        QVERIFY(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
        press->doAction(QAccessibleActionInterface::pressAction());
        // Null is ruled out first, because a page of another type on top would also differ from
        // the root.
        QTRY_VERIFY_WITH_TIMEOUT(screenOnTop(app) && screenOnTop(app) != root, 10000);
        QCOMPARE(screenOnTop(app)->currentNode().title(), titles[1]);
        QVERIFY(screenOnTop(app)->fileView());
    }

    // The arrow keys move the current card and the accessibility focus with it; Enter opens it.
    // (The focus events themselves reach only an active bridge, which the offscreen platform has not.)
    void arrowKeysMoveTheAccessibleFocus() {
        // Wide enough for three columns, on which the step of the Down key below depends.
        AppFixture app({1000, 800});
        auto *screen =
            qobject_cast<LibraryScreen *>(app.open(Routes::library, LibraryRoute::pathArguments({1})));
        CardGridView *grid = screen->grid();
        QCOMPARE(grid->columns(), 3);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(grid);
        const QList<LibraryNode> colleges = *rootLibrary().children()->at(1).children();

        // A widget has the focus only in the active window, so without this hasFocus() below could
        // stay false.
        QApplication::setActiveWindow(app.root());
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(grid->hasFocus());
        QVERIFY(list->focusChild());
        QCOMPARE(list->focusChild()->text(QAccessible::Name), colleges[0].title());
        QVERIFY(list->focusChild()->state().focused);

        // Right to left: the next card is on the left; Down is the row below.
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(list->focusChild()->text(QAccessible::Name), colleges[1].title());
        // Down moves by one full row: from index 1 with three columns to 1 + 3 = 4.
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(list->focusChild()->text(QAccessible::Name), colleges[4].title());
        // The focus has to leave the old card, or a screen reader would find two focused items.
        QVERIFY(!list->child(1)->state().focused);

        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(screenOnTop(app) && screenOnTop(app) != screen, 10000);
        QCOMPARE(screenOnTop(app)->currentNode().title(), colleges[4].title());
    }

    // A card copied from the shared picture of its size, kind and state looks as one drawn in
    // place, in every state and theme (the rows run in turn, so a picture kept from the row
    // before would show).
    void cardsFromTheSharedPictureLookDrawnInPlace_data() {
        // The order of the rows matters. The first four change one property at a time, first the
        // theme, then the kind, then the theme again, so a picture wrongly reused shows up as a
        // difference.
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("isFile");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("focused");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("folder") << false << false << false << false << Qt::RightToLeft;
        QTest::newRow("folder, dark") << true << false << false << false << Qt::RightToLeft;
        QTest::newRow("file, dark") << true << true << false << false << Qt::RightToLeft;
        QTest::newRow("file") << false << true << false << false << Qt::RightToLeft;
        QTest::newRow("hovered") << false << false << true << false << Qt::RightToLeft;
        QTest::newRow("focused") << false << false << false << true << Qt::RightToLeft;
        QTest::newRow("left to right") << false << true << false << false << Qt::LeftToRight;
    }
    void cardsFromTheSharedPictureLookDrawnInPlace() {
        QFETCH(bool, dark);
        QFETCH(bool, isFile);
        QFETCH(bool, hovered);
        QFETCH(bool, focused);
        QFETCH(Qt::LayoutDirection, direction);
        // The theme is shared by the whole process, so it has to be set before either image is
        // drawn, and both images must see the same one.
        AppTheme::instance()->setDark(dark, false);
        const ModernFolderCard::Data data{QStringLiteral("ملخصات الفصل الأول"), QStringLiteral("12 ملف"),
                                          isFile};
        // Draws the same two cards with the shared pictures on or off, so that the two images may
        // differ only through the way they were made.
        const auto draw = [&](bool shared) {
            ModernFolderCard::setSharedPicturesEnabled(shared);
            // Holds both cards with some room around them: the first covers x 10 to 309 and y 10
            // to 99, the second x 17 to 316 and y 113 to 202.
            QImage image(340, 220, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined content, so it is filled first. The page's own colour
            // also makes soft edges blend as they do on screen.
            image.fill(AppTheme::instance()->colors().pageBackground);
            QPainter painter(&image);
            // Twice, at two places: the second card is copied from the picture the first made.
            ModernFolderCard::paint(painter, QRect(10, 10, 300, 90), data, 1.0, hovered, focused, direction);
            ModernFolderCard::paint(painter, QRect(17, 113, 300, 90), data, 1.0, hovered, focused, direction);
            // The painter is ended before the image is returned, as an image should not be handed
            // on while it is still being painted.
            painter.end();
            // The switch is shared by all cards, so it is turned on again after each drawing,
            // whichever way was asked for.
            ModernFolderCard::setSharedPicturesEnabled(true);
            return image;
        };
        const QImage inPlace = draw(false);
        const QImage shared = draw(true);
        // Put back before the check below, which returns at once on failure and would leave a dark
        // theme behind.
        AppTheme::instance()->setDark(false, false);
        int worst = 0;
        for (int y = 0; y < inPlace.height(); ++y)
            for (int x = 0; x < inPlace.width(); ++x) {
                const QRgb a = inPlace.pixel(x, y), b = shared.pixel(x, y);
                // Keeps the largest difference seen in any colour channel of any pixel. A sum or
                // an average would let one badly wrong spot vanish among the many equal pixels.
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        // Small rounding differences from blending are let through: 100 against 102 passes, 100
        // against 103 fails.
        QVERIFY2(worst <= 2, qPrintable(QStringLiteral("a channel differs by %1").arg(worst)));
    }
};

QTEST_MAIN(TestLibrary)
#include "tst_library.moc"
