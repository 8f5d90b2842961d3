/*
 * Drives the notification panel from the home page's bell against a test server, and checks both
 * what the rows show and which requests went out. The tests that open the panel sign in a new
 * member, add notifications for it, build an AppFixture and then click the bell, so the seeding
 * comes before the panel's first fetch. One server serves the whole run and its faults are cleared
 * before each test. Where timing matters, a test holds an answer on the server, looks at the panel
 * while it waits, then releases it.
 */
#include "core/cache/auth_helper.h"
#include "core/routes/route_names.h"
#include "core/services/notification_service.h"
#include "core/test_control.h"
#include "core/widgets/overlay_host.h"
#include "features/home/pages/home_screen.h"
#include "features/notifications/widgets/notification_date_text.h"
#include "features/notifications/widgets/notification_overlay.h"
#include "features/shell/widgets/custom_header.h"
#include "ui/app_fixture.h"

#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <QCoroTask>

using Json = TestServer::Json;

// Qt Test runs the private slots in the order they are declared. A slot ending in _data feeds its
// rows to the slot of the same name, and the helpers above the slots are not run as tests.
class TestNotificationPanel : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // Grows for the life of the object, so each sign-in gets its own phone and no test sees
    // notifications added by an earlier one on the shared server.
    int m_serial = 0;

    // Creates a member on the server, gets a token for it and stores the session through
    // AuthHelper, with no sign-in page involved. The phone is returned because addNotification
    // uses it to pick the member.
    QString signIn() {
        // The serial is padded to five digits in base 10: the first call gives 0797700001, the
        // twelfth 0797700012.
        const QString phone = QStringLiteral("07977%1").arg(++m_serial, 5, 10, QLatin1Char('0'));
        const qint64 id = m_server->createMember(phone, QStringLiteral("Secret@123"), QStringLiteral("ليلى"));
        AuthHelper::SignIn user;
        user.id = QString::number(id);
        user.name = QStringLiteral("ليلى");
        user.phone = phone;
        user.role = QStringLiteral("طالب");
        user.token = QString::fromLatin1(m_server->signIn(phone, QStringLiteral("Secret@123")));
        QCoro::waitFor(AuthHelper::login(user));
        return phone;
    }

    // Opens the panel from the home page's bell and waits for its first list.
    NotificationOverlay *openPanel(AppFixture &app, int expected) {
        // Null means there was no header, no bell or no panel, so callers verify the result before
        // using it. A non-null result only says that the panel opened; the wait for the row count
        // does not change what is returned.
        auto *header = app.open(Routes::home)->findChild<CustomHeader *>();
        if (!header || !header->bell()) return nullptr;
        AppFixture::click(header->bell());
        AppFixture::waitFor([header] { return qobject_cast<NotificationOverlay *>(header->openPopup()); });
        auto *panel = qobject_cast<NotificationOverlay *>(header->openPopup());
        if (panel)
            AppFixture::waitFor(
                [panel, expected] { return panel->model()->rowCount() == expected && panel->isVisible(); });
        return panel;
    }

    static bool isRead(NotificationOverlay *panel, int row) {
        return panel->model()->index(row).data(NotificationListModel::ReadRole).toBool();
    }

    // Opening the panel already fetches, so tests take this count just before an action and
    // compare the difference, not the total.
    int fetches() { return int(m_server->requests(QStringLiteral("/notifications")).size()); }

private Q_SLOTS:
    // Runs once before the first test. If the check on the server fails here, Qt Test skips all
    // the test functions.
    void initTestCase() {
        AppFixture::initProcess();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }

    // Runs before each test function and again for each data row, so a fault planted by one row
    // cannot answer the requests of the next.
    void init() {
        AppFixture::initTest();
        HomeScreen::setLoadingDuration(10);
        m_server->clearFaults();
    }

    // The rows walk along the limits of the rule: under 60 seconds, or a time still to come, reads
    // as now; within the same day minutes and then hours are counted; another day prints its date,
    // however few hours have passed.
    void dateText_data() {
        QTest::addColumn<QDateTime>("createdAt");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        const QDateTime afternoon(QDate(2026, 3, 10), QTime(14, 0));
        const QDateTime earlyMorning(QDate(2026, 3, 10), QTime(1, 0));
        QTest::newRow("30 s ago") << afternoon.addSecs(-30) << afternoon << "الآن";
        QTest::newRow("59 s ago") << afternoon.addSecs(-59) << afternoon << "الآن";
        QTest::newRow("1 min ago") << afternoon.addSecs(-60) << afternoon << "منذ دقيقة";
        QTest::newRow("2 min ago") << afternoon.addSecs(-2 * 60) << afternoon << "منذ دقيقتين";
        // Arabic words the count differently for one, two, a few and eleven or more, so 1, 2, 5
        // and 11 minutes each have a row.
        QTest::newRow("5 min ago") << afternoon.addSecs(-5 * 60) << afternoon << "منذ 5 دقائق";
        QTest::newRow("11 min ago") << afternoon.addSecs(-11 * 60) << afternoon << "منذ 11 دقيقة";
        // This is 3599 seconds, one short of an hour. Dividing by 60 must drop the rest and give
        // 59, not round up.
        QTest::newRow("59 min ago") << afternoon.addSecs(-59 * 60 - 59) << afternoon << "منذ 59 دقيقة";
        QTest::newRow("3 h ago, same day") << afternoon.addSecs(-3 * 3600) << afternoon << "منذ 3 ساعات";
        // Two hours before 01:00 is 23:00 on 9 March. The day has changed, so the date wins over
        // "2 hours ago".
        QTest::newRow("yesterday evening, 2 h ago")
            << earlyMorning.addSecs(-2 * 3600) << earlyMorning << "2026/03/09";
        QTest::newRow("last year") << QDateTime(QDate(2025, 12, 31), QTime(9, 0)) << afternoon
                                   << "2025/12/31";
        QTest::newRow("in the future") << afternoon.addSecs(600) << afternoon << "الآن";
        // The server may write times in any zone; the day and the printed date are the reader's.
        const int farEast = 14 * 3600;
        // toOffsetFromUtc keeps the instant and only rewrites it. For a reader at UTC, 13:55 on 10
        // March becomes 03:55 on 11 March, yet the age is still five minutes.
        QTest::newRow("5 min ago, written 14 h east")
            << afternoon.addSecs(-5 * 60).toOffsetFromUtc(farEast) << afternoon << "منذ 5 دقائق";
        // For a reader at UTC, 23:00 on 9 March is written as 13:00 on 10 March, so a date taken
        // from the written form would be a day late.
        QTest::newRow("yesterday evening, written 14 h east")
            << earlyMorning.addSecs(-2 * 3600).toOffsetFromUtc(farEast) << earlyMorning << "2026/03/09";
    }

    void dateText() {
        QFETCH(QDateTime, createdAt);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        QCOMPARE(notificationDateText(createdAt, now), expected);
        // The panel's rows use the same rule with its clock.
        NotificationListModel model([now] { return now; });
        // The model asks the clock function it was given, so the row text can be compared with a
        // fixed moment instead of the real time.
        model.setNotifications(
            {AppNotification(QStringLiteral("1"), QStringLiteral("t"), {}, createdAt, false)});
        QCOMPARE(model.index(0).data(NotificationListModel::DateTextRole).toString(), expected);
    }

    void clickingAnItemMarksItReadOnlyAfterTheServerAgrees_data() {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("server error") << 500;
    }

    void clickingAnItemMarksItReadOnlyAfterTheServerAgrees() {
        QFETCH(int, status);
        const QString phone = signIn();
        const qint64 id =
            m_server->addNotification(phone, QStringLiteral("درس جديد"), QStringLiteral("أضيف درس"));
        // The path holds the notification's id, so the fault meets the mark-as-read request and
        // leaves the list fetch alone.
        TestServer::Fault fault;
        fault.path = QStringLiteral("/notifications/%1/read").arg(id);
        fault.hold = fault.path; // the row must not change before the answer
        if (status != 200) {
            fault.status = status;
            fault.body = Json{{"message", "down"}};
        }
        m_server->addFault(fault);

        AppFixture app({1280, 800});
        NotificationOverlay *panel = openPanel(app, 1);
        QVERIFY(panel);
        QVERIFY(!isRead(panel, 0));
        QListView *list = panel->listView();
        // A QPointer turns null when its object is deleted, so a panel that closes on the click is
        // noticed before the raw pointer is used again.
        QPointer<NotificationOverlay> alive(panel);
        // An item view takes mouse events on its viewport, and visualRect is in viewport
        // coordinates, so the two fit together.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(panel->model()->index(0)).center());
        // Once the request is held it has been sent but not answered, which is the moment when the
        // row must still be unread.
        QVERIFY(m_server->waitUntilHeld(fault.hold));
        QVERIFY(alive);
        QVERIFY(!isRead(panel, 0));
        m_server->release(fault.hold);
        QVERIFY(app.waitForReplies(fault.path));
        // One click sends one request, and a 500 must not lead to a second try.
        QCOMPARE(m_server->requests(fault.path).size(), std::size_t(1));
        QCOMPARE(isRead(panel, 0), status == 200);
        QVERIFY(panel->isVisible()); // the panel stays open
    }

    void markAllAndRefresh() {
        const QString phone = signIn();
        for (int i = 0; i < 3; ++i)
            m_server->addNotification(phone, QStringLiteral("إشعار %1").arg(i + 1));
        AppFixture app({1280, 800});
        NotificationOverlay *panel = openPanel(app, 3);
        QVERIFY(panel);
        CustomHeader *header = app.top()->findChild<CustomHeader *>();
        QTRY_COMPARE_WITH_TIMEOUT(header->bell()->count(), 3, 10000);

        AppFixture::click(panel->findChild<QPushButton *>(QStringLiteral("NotificationMarkAll")));
        QTRY_VERIFY_WITH_TIMEOUT(isRead(panel, 0) && isRead(panel, 1) && isRead(panel, 2), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(header->bell()->count(), 0, 10000);

        // A new one arrives: the refresh button and F5 both fetch again.
        m_server->addNotification(phone, QStringLiteral("جديد"));
        // Taken after the opening and the mark-all, so that the difference is the work of the
        // refresh button alone.
        int before = fetches();
        AppFixture::click(panel->findChild<QPushButton *>(QStringLiteral("NotificationRefresh")));
        QTRY_COMPARE_WITH_TIMEOUT(panel->model()->rowCount(), 4, 10000);
        // The row count can be right while the refresh is still being finished. Waiting for its
        // end makes the exact count below fair and lets F5 start from an idle panel.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isRefreshing(), 10000);
        QCOMPARE(fetches(), before + 1);
        before = fetches();
        QTest::keyClick(panel, Qt::Key_F5);
        // F5 finds nothing new, so the request count is the only sign that it worked.
        QTRY_COMPARE_WITH_TIMEOUT(fetches(), before + 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isRefreshing(), 10000);

        // So does pulling the list down from its top.
        before = fetches();
        QWidget *viewport = panel->listView()->viewport();
        // The pull is a press near the top edge, a move of 150 pixels down and a release at the
        // same spot.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(60, 4));
        QTest::mouseMove(viewport, QPoint(60, 4 + 150));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(60, 4 + 150));
        QTRY_COMPARE_WITH_TIMEOUT(fetches(), before + 1, 10000);
    }

    void longListScrollsWithinHalfTheWindow() {
        const QString phone = signIn();
        for (int i = 0; i < 20; ++i)
            m_server->addNotification(phone, QStringLiteral("إشعار %1").arg(i + 1),
                                      QStringLiteral("نص الإشعار"));
        AppFixture app({1280, 700});
        NotificationOverlay *panel = openPanel(app, 20);
        QVERIFY(panel);
        NotificationListView *list = panel->listView();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 10000);
        QVERIFY(list->height() <= app.root()->height() / 2);
        // Twenty rows must be taller than the view; otherwise the height check above would pass
        // without the limit being at work.
        QVERIFY(list->contentHeight() > list->height());
        QTRY_VERIFY_WITH_TIMEOUT(list->verticalScrollBar()->maximum() > 0, 10000);
        app.resize({1280, 500});
        // The limit follows the window: half of 500 is 250.
        QTRY_VERIFY_WITH_TIMEOUT(list->height() <= 250, 10000);
    }

    // Hundreds of notifications: the panel lays out one batch of rows, and scrolling to the end
    // brings the rest, page by page from the server, until every one is in the list; the bell
    // counts every unread one from the start.
    void longListComesInPagesAndShowsEveryRow() {
        const QString phone = signIn();
        // Two full pages and 13 rows more, so the end is reached only through a third page that is
        // partly filled.
        const int total = 2 * NotificationService::kPageSize + 13;
        for (int i = 0; i < total; ++i)
            m_server->addNotification(phone, QStringLiteral("إشعار %1").arg(i + 1),
                                      QStringLiteral("نص الإشعار"));
        AppFixture app({1280, 800});
        NotificationOverlay *panel = openPanel(app, NotificationListModel::kBatchRows);
        QVERIFY(panel);
        CustomHeader *header = app.top()->findChild<CustomHeader *>();
        QTRY_COMPARE_WITH_TIMEOUT(header->bell()->count(), total, 10000);

        QScrollBar *bar = panel->listView()->verticalScrollBar();
        // The condition itself scrolls on each poll. The maximum grows as rows arrive, so a single
        // jump to the end would bring only the next batch.
        QVERIFY(AppFixture::waitFor(
            [&] {
                bar->setValue(bar->maximum()); // the list asks for more at its end
                return panel->model()->rowCount() == total;
            },
            20000));
        // A row repeated at a page border while another is lost would leave the row count right,
        // but the set drops the duplicate and comes out smaller.
        QSet<QString> ids;
        for (int row = 0; row < total; ++row)
            ids.insert(panel->model()->index(row).data(NotificationListModel::IdRole).toString());
        QCOMPARE(ids.size(), total);
        // The newest come first, so the one added first is in the last row.
        QCOMPARE(panel->model()->index(total - 1).data().toString(), QStringLiteral("إشعار 1"));
        QCOMPARE(header->bell()->count(), total);
    }

    // The panel shows the list already held at once, before its own fetch answers; the refetch
    // then replaces it without a reset: unchanged rows stay as they are, a changed one is redrawn.
    void cachedListFirstThenTheRefetch() {
        const QString phone = signIn();
        for (int i = 0; i < 3; ++i)
            m_server->addNotification(phone, QStringLiteral("إشعار %1").arg(i + 1));
        AppFixture app({1280, 800});
        QVERIFY(openPanel(app, 3));
        OverlayHost::of(app.root())->dismissAll();
        // The old panel must be gone before the next click, or the search for an open popup could
        // find it again.
        QTRY_VERIFY_WITH_TIMEOUT(!app.top()->findChild<CustomHeader *>()->openPopup(), 10000);

        // Held only now, because the first opening needed its answer to fill the list.
        m_server->holdAnswers(QStringLiteral("/notifications"));
        const int before = fetches();
        CustomHeader *header = app.top()->findChild<CustomHeader *>();
        AppFixture::click(header->bell());
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<NotificationOverlay *>(header->openPopup()), 10000);
        auto *panel = qobject_cast<NotificationOverlay *>(header->openPopup());
        // No retry here: the rows must be there at once, and with the answer held they cannot come
        // from the new fetch.
        QCOMPARE(panel->model()->rowCount(), 3); // the held list, while the fetch waits
        QTRY_COMPARE_WITH_TIMEOUT(int(m_server->requests(QStringLiteral("/notifications")).size()),
                                  before + 1, 10000);

        // The spies start after the held list is shown and before the release, so they count only
        // what the refetch and the later mark do to the model.
        QSignalSpy resets(panel->model(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(panel->model(), &QAbstractItemModel::dataChanged);
        m_server->release(QStringLiteral("/notifications"));
        QVERIFY(app.waitForReplies(QStringLiteral("/notifications")));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changed.count(), 0);

        const QString first = panel->model()->index(0).data(NotificationListModel::IdRole).toString();
        // Goes through the service, not a click, to show that an open panel follows changes made
        // elsewhere.
        QCoro::waitFor(NotificationService::instance().markAsRead(first));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(changed.count(), 1);
        // dataChanged carries the first and last changed index; row 0 in both means that just this
        // row is redrawn.
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 0);
        QVERIFY(isRead(panel, 0));
    }

    void emptyListShowsTheEmptyState() {
        signIn();
        AppFixture app({1280, 800});
        NotificationOverlay *panel = openPanel(app, 0);
        QVERIFY(panel);
        // An expected count of 0 can hold before the first answer arrives, so the empty state is
        // polled and not read once.
        QTRY_VERIFY_WITH_TIMEOUT(panel->isShowingEmptyState(), 10000);
        QVERIFY(app.findByText(NotificationOverlay::kEmpty, panel));
    }
};

// A Q_OBJECT class declared in a .cpp file needs its moc output included after the class, as
// below.
QTEST_MAIN(TestNotificationPanel)
#include "tst_notification_panel.moc"
