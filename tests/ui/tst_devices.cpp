/*
 * Drives the devices page against a local test server and checks the list, the cards, deletion and
 * reloading. Each test starts from a reset server and a newly signed-in member, so the list begins
 * with one device; tests that need other data either bind a second device or register a canned
 * answer for the list request. A test then opens the page through the app fixture, waits for
 * loading to end, and compares what is shown with what the server sent. Requests recorded by the
 * server show whether an action reached it, so those counts are read before and after the action.
 */
#include "core/cache/auth_helper.h"
#include "core/routes/route_names.h"
#include "core/test_control.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "features/profile/pages/devices_screen.h"
#include "features/profile/widgets/device_card.h"
#include "features/profile/widgets/profile_dialogs.h"
#include "ui/account_fixture.h"
#include "ui/app_fixture.h"

#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

using Json = TestServer::Json;

namespace {
// Shared by the canned answers, the request counts and the delete path, which is this plus a slash
// and the device id.
const QString kDevicesPath = QStringLiteral("/devices/my");
}

class TestDevices : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // Grows with each sign-in and is not reset between tests, so no two tests in a run share a
    // phone number.
    int m_serial = 0;

    // A fresh student signed in from this machine: one approved computer.
    QString signInFresh() {
        // The serial is padded with zeros to five digits: serial 1 gives 0793300001 and serial 12
        // gives 0793300012.
        const QString phone = QStringLiteral("07933%1").arg(++m_serial, 5, 10, QLatin1Char('0'));
        const qint64 id = m_server->createMember(phone, QStringLiteral("Secret@123"), QStringLiteral("سامي"));
        AuthHelper::SignIn user;
        user.id = QString::number(id);
        user.name = QStringLiteral("سامي");
        user.phone = phone;
        user.role = QStringLiteral("طالب");
        // The token comes from a real sign-in on the test server, so later page requests carry a
        // session it knows. The device id matches the one given to startProcess.
        user.token = QString::fromLatin1(
            m_server->signIn(phone, QStringLiteral("Secret@123"), QStringLiteral("pc-1")));
        // login is a coroutine; waiting here means the session is stored before a test opens the
        // page.
        QCoro::waitFor(AuthHelper::login(user));
        return phone;
    }

    // Replaces the answer to the list request. It must be registered before the page opens,
    // because opening is what sends the request. The body has to be valid JSON, since Json::parse
    // throws on anything else.
    void answerDevices(const QByteArray &body, int status = 200) {
        TestServer::Fault fault;
        fault.path = kDevicesPath;
        fault.method = QStringLiteral("GET");
        fault.status = status;
        fault.body = Json::parse(body.toStdString());
        m_server->addFault(fault);
    }

    // Returns null when the route produced some other page type; otherwise it returns after
    // waiting for loading to end, so callers can read the cards at once.
    DevicesScreen *openDevices(AppFixture &app) {
        auto *screen = qobject_cast<DevicesScreen *>(app.open(Routes::myDevices));
        if (screen) AppFixture::waitFor([screen] { return !screen->isLoading(); });
        return screen;
    }

    // Counts the list requests the server has recorded so far. Tests compare two readings rather
    // than relying on an absolute number.
    int deviceRequests() { return int(m_server->requests(kDevicesPath).size()); }

    // Polls the topmost overlay content, because the dialog may not be up yet when the click
    // returns. The cast leaves null when something else is on top, so callers verify the result
    // before using it.
    static DeleteDeviceDialog *deleteDialog(AppFixture &app) {
        DeleteDeviceDialog *dialog = nullptr;
        AppFixture::waitFor([&] {
            dialog = qobject_cast<DeleteDeviceDialog *>(OverlayHost::of(app.root())->topmostContent());
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = AccountFixture::startProcess(QStringLiteral("pc-1"), QStringLiteral("TEST-PC"));
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    void init() {
        AccountFixture::reset(*m_server);
        // Messages stay up for a minute, so a slow run can still find them when it checks the
        // visible ones. cleanup sets the duration back to 0.
        AppSnackbar::setDisplayDuration(60000);
        // Has to follow the reset, so that the member is created on the server state the test will
        // use.
        signInFresh();
    }
    void cleanup() { AppSnackbar::setDisplayDuration(0); }

    void listFromTheAnswer_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("cards"); // -1: the empty state
        QTest::addColumn<int>("deleteButtons");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("failed"); // the failed block with its cause, neither cards nor "none"
        // Only this body carries a device_name; the two-device body omits it, so those cards have
        // to be built without one.
        const QByteArray one =
            R"([{"id": 1, "device_name": "PC", "device_type": "desktop", "is_approved": true}])";
        const QByteArray two = R"([{"id": 1, "device_type": "desktop", "is_approved": true},
                                   {"id": 2, "device_type": "mobile", "is_approved": false}])";
        QTest::newRow("one device: no delete") << one << 200 << 1 << 0 << "" << false;
        QTest::newRow("two devices: both deletable") << two << 200 << 2 << 2 << "" << false;
        QTest::newRow("empty list") << QByteArray("[]") << 200 << -1 << 0 << "" << false;
        // Valid JSON of the wrong shape counts as having no devices: the empty state appears, with
        // no failure block and no message.
        QTest::newRow("an object, not a list")
            << QByteArray(R"({"devices": []})") << 200 << -1 << 0 << "" << false;
        // Here cards is 0 rather than -1, which makes the checks below expect both the empty state
        // and the list to be hidden.
        QTest::newRow("refused: the server's words")
            << QByteArray(R"({"message": "الجلسة منتهية"})") << 500 << 0 << 0 << "الجلسة منتهية" << true;
    }

    void listFromTheAnswer() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, cards);
        QFETCH(int, deleteButtons);
        QFETCH(QString, notice);
        QFETCH(bool, failed);
        answerDevices(body, status);
        AppFixture app;
        DevicesScreen *screen = openDevices(app);
        QVERIFY(screen);
        auto *state = screen->findChild<LoadStateView *>();
        QVERIFY(state);
        QCOMPARE(state->isFailed(), failed);
        if (failed) {
            QVERIFY(state->isVisible());
            // The block shows the app's own sentence for a server failure, while the server's
            // wording is expected in the snackbar checked at the end.
            QCOMPARE(state->messageLabel()->text(), LoadFailures::sentence(LoadFailure::ServerFailed));
            QVERIFY(state->retryButton()->isVisible());
        }
        // The sign of cards selects the view: -1 means the empty state, a positive number the
        // list, and 0 neither. The card count itself is compared with qMax, so -1 becomes 0.
        QCOMPARE(screen->emptyState()->isVisible(), cards < 0);
        QCOMPARE(screen->scrollArea()->isVisible(), cards > 0);
        QCOMPARE(screen->cards().size(), qMax(cards, 0));
        int buttons = 0;
        // A card that may not be deleted has a null delete button rather than a hidden one, so
        // counting non-null pointers is enough.
        for (DeviceCard *card : screen->cards())
            if (card->deleteButton()) ++buttons;
        QCOMPARE(buttons, deleteButtons);
        if (cards > 0) QVERIFY(app.findByText(DevicesScreen::kBanner, screen));
        if (notice.isEmpty())
            QVERIFY(AppSnackbar::visibleMessages(app.root()).isEmpty());
        else
            QTRY_VERIFY_WITH_TIMEOUT(AppSnackbar::visibleMessages(app.root()).contains(notice), 5000);
    }

    // Two records cover both sides of the optional fields: the computer has a name, a registration
    // date and an address, while the phone lacks a name and an address and has a null date.
    void cardShowsTheDevice() {
        answerDevices(
            R"([{"id": 1, "device_name": "مكتب البيت", "device_type": "desktop", "is_approved": true,
                           "registered_at": "2026-01-05T22:30:00Z", "last_used_at": null, "ip_address": "10.1.2.3"},
                          {"id": 2, "device_type": "mobile", "is_approved": false, "registered_at": null}])");
        AppFixture app;
        DevicesScreen *screen = openDevices(app);
        QCOMPARE(screen->cards().size(), 2);
        DeviceCard *computer = screen->cards().at(0);
        DeviceCard *phone = screen->cards().at(1);
        QVERIFY(app.findByText(QStringLiteral("كمبيوتر"), computer));
        QVERIFY(app.findByText(DeviceCard::kApproved, computer));
        QVERIFY(app.findByText(QStringLiteral("هاتف محمول"), phone));
        QCOMPARE(computer->findChild<ElidedLabel *>(QStringLiteral("DeviceName"))->text(),
                 QStringLiteral("مكتب البيت"));
        QCOMPARE(phone->findChild<ElidedLabel *>(QStringLiteral("DeviceName"))->text(),
                 DeviceRecord::kUnknownName);
        QVERIFY(app.findByText(DeviceCard::kPending, phone));
        const QStringList computerRows = computer->infoTexts();
        // The address row exists only when the record has an address, so the computer has three
        // rows and the phone two. A missing date keeps its row and shows a dash.
        QCOMPARE(computerRows.size(), 3);
        // The expected text goes through the same formatDate as the card, so this checks that the
        // right field is shown, not how the date is written.
        QCOMPARE(computerRows.at(0), DeviceCard::kRegistered + QStringLiteral(": ") +
                                         DeviceRecord::formatDate(QStringLiteral("2026-01-05T22:30:00Z")));
        QCOMPARE(computerRows.at(1), DeviceCard::kLastUsed + QStringLiteral(": —"));
        QCOMPARE(computerRows.at(2), DeviceCard::kIp + QStringLiteral(": 10.1.2.3"));
        QCOMPARE(phone->infoTexts(), (QStringList{DeviceCard::kRegistered + QStringLiteral(": —"),
                                                  DeviceCard::kLastUsed + QStringLiteral(": —")}));
    }

    void deleteAsksFirst() {
        const QString phone = AuthHelper::phone().value_or(QString());
        // A lone device offers no delete button, so a second one is bound before the page opens.
        m_server->bindDevice(phone, QStringLiteral("phone-7"), QStringLiteral("mobile"), false);
        AppFixture app;
        DevicesScreen *screen = openDevices(app);
        QCOMPARE(screen->cards().size(), 2);
        DeviceCard *second = screen->cards().at(1);
        // The id is read from the card, so the path counted below belongs to the device whose
        // button is clicked.
        const QString id = second->device().id.value_or(QString());
        const QString deletePath = kDevicesPath + u'/' + id;

        // "إلغاء" keeps the device.
        AppFixture::click(second->deleteButton());
        DeleteDeviceDialog *dialog = deleteDialog(app);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("DeleteDeviceQuestion"))->text(),
                 DeleteDeviceDialog::questionFor(second->device().name.value_or(QString())));
        AppFixture::click(dialog->cancelButton());
        // Waiting for idle gives a wrongly sent DELETE time to arrive; counting straight after the
        // click could miss it.
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(m_server->requests(deletePath).size(), size_t(0));

        // "حذف" removes it and the list comes back with one device and no delete button.
        const int lists = deviceRequests();
        // The same card pointer is used again, which relies on cancelling not having rebuilt the
        // list.
        AppFixture::click(second->deleteButton());
        dialog = deleteDialog(app);
        QVERIFY(dialog);
        // The spy is attached before the click so that the signal cannot be emitted unobserved.
        QSignalSpy finished(screen, &DevicesScreen::deleteFinished);
        AppFixture::click(dialog->deleteButton());
        QVERIFY(finished.wait(10000));
        QCOMPARE(m_server->requests(deletePath).size(), size_t(1));
        QCOMPARE(QString::fromStdString(m_server->lastRequest(deletePath).value("method", std::string())),
                 QStringLiteral("DELETE"));
        // Exactly one more list request: a successful delete reloads the list once, and the
        // remaining card then loses its delete button.
        QCOMPARE(deviceRequests(), lists + 1);
        QCOMPARE(screen->cards().size(), 1);
        QVERIFY(!screen->cards().at(0)->deleteButton());
        QVERIFY(AppSnackbar::visibleMessages(app.root()).contains(DevicesScreen::kDeleted));
    }

    void questionNamesTheDevice_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("question");
        QTest::newRow("named") << "هاتفي"
                               << "هل تريد حذف \"هاتفي\" من حسابك؟";
        // An empty name falls back to a general wording for the device, so the question never
        // shows empty quotes.
        QTest::newRow("no name") << ""
                                 << "هل تريد حذف \"هذا الجهاز\" من حسابك؟";
    }
    void questionNamesTheDevice() {
        QFETCH(QString, name);
        QFETCH(QString, question);
        QCOMPARE(DeleteDeviceDialog::questionFor(name), question);
    }

    void refusedDeleteKeepsTheList() {
        const QString phone = AuthHelper::phone().value_or(QString());
        m_server->bindDevice(phone, QStringLiteral("phone-8"), QStringLiteral("mobile"), true);
        AppFixture app;
        DevicesScreen *screen = openDevices(app);
        QCOMPARE(screen->cards().size(), 2);
        const QString refusal = QStringLiteral("لا يمكن حذف الجهاز الوحيد المرتبط بحسابك");
        const QString deletePath =
            kDevicesPath + u'/' + screen->cards().at(0)->device().id.value_or(QString());
        // The server really holds two devices, so the refusal comes from this canned answer. It is
        // limited to DELETE on the first card's path and leaves the list request alone.
        m_server->addFault(deletePath, 400,
                           Json{{"message", refusal.toStdString()}, {"errorCode", "LAST_DEVICE"}},
                           QStringLiteral("DELETE"));
        const int lists = deviceRequests();
        AppFixture::click(screen->cards().at(0)->deleteButton());
        DeleteDeviceDialog *dialog = deleteDialog(app);
        QVERIFY(dialog);
        QSignalSpy finished(screen, &DevicesScreen::deleteFinished);
        // Space presses the button from the keyboard, whereas the other delete test uses a click,
        // so both ways of confirming are covered.
        QTest::keyClick(dialog->deleteButton(), Qt::Key_Space);
        QVERIFY(finished.wait(10000));
        QTRY_VERIFY_WITH_TIMEOUT(AppSnackbar::visibleMessages(app.root()).contains(refusal), 5000);
        QCOMPARE(deviceRequests(), lists); // nothing to reload
        QCOMPARE(screen->cards().size(), 2);
        // After a refusal the buttons must be usable again, so that the user can retry.
        for (DeviceCard *card : screen->cards())
            QVERIFY(card->deleteButton()->isEnabled());
    }

    void reloadGestures_data() {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("refresh button") << "button";
        QTest::newRow("F5") << "F5";
        QTest::newRow("Ctrl+R") << "ctrl-r";
        QTest::newRow("pulled down") << "pull";
    }

    void reloadGestures() {
        QFETCH(QString, gesture);
        AppFixture app;
        DevicesScreen *screen = openDevices(app);
        QVERIFY(screen && !screen->isLoading());
        // Taken after the first load has ended, so the reply awaited below can only belong to the
        // gesture.
        const int before = AppFixture::finishedReplies(kDevicesPath);
        if (gesture == QLatin1String("button")) {
            AppFixture::click(screen->refreshButton());
        } else if (gesture == QLatin1String("F5")) {
            // Key events go to the widget named here, which is given focus first so the shortcut
            // is handled as it would be for a user.
            screen->refreshButton()->setFocus();
            QTest::keyClick(screen->refreshButton(), Qt::Key_F5);
        } else if (gesture == QLatin1String("ctrl-r")) {
            // Focus is on the back button this time, showing that the shortcut does not depend on
            // the refresh button having it.
            screen->backButton()->setFocus();
            QTest::keyClick(screen->backButton(), Qt::Key_R, Qt::ControlModifier);
        } else {
            QWidget *viewport = screen->scrollArea()->viewport();
            const QPointF at(viewport->width() / 2.0, 20);
            // Two upward notches of 120 each, 240 in total, sent while the list is at its top;
            // this stands for pulling the list down.
            for (int notch = 0; notch < 2; ++notch) {
                QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(viewport, &wheel);
            }
        }
        // The reply is awaited before isLoading is checked, because isLoading could still be false
        // from the first load and pass too early.
        QVERIFY(AppFixture::waitForReplies(kDevicesPath, before + 1));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isLoading(), 10000);
        // No canned answer is set here, so the one card is the computer signed in by init.
        QCOMPARE(screen->cards().size(), 1);
    }
};

// Supplies main with a QApplication and runs the private slots as tests. The moc include below is
// needed because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestDevices)
#include "tst_devices.moc"
