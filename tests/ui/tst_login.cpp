/*
 * Drives the sign-in page as a user would and checks both ends of it: what the window shows and
 * what the test server received or the local stores kept. One server serves the whole run; init()
 * resets it and removes the saved password before each test, and each AppFixture is a fresh window
 * on top of that state. A typical test prepares the account, device binding or fault on the server
 * first, then opens the page with openLogin(), submits with signIn(), and waits for a route,
 * dialog or notice. That order matters, because signIn() returns before the server has answered.
 */
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/cache/preferences.h"
#include "core/cache/secure_store.h"
#include "core/routes/route_names.h"
#include "core/services/device_service.h"
#include "core/test_control.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/overlay_host.h"
#include "features/auth/pages/auth_page_support.h"
#include "features/auth/pages/login_screen.h"
#include "features/auth/widgets/auth_dialogs.h"
#include "ui/account_fixture.h"
#include "ui/app_fixture.h"

#include <QCheckBox>
#include <QCoroTask>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using Opt = std::optional<QString>;
using Json = TestServer::Json;
using AccountFixture::text;

// Qt Test runs the private slots below as tests, and a slot ending in _data supplies the rows for
// the slot of the same name. The object lives for the whole run, so its members carry over from
// test to test.
class TestLogin : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // init() leaves this alone, so a number given out by freshPhone() does not come back in a
    // later test or data row.
    int m_phoneSerial = 0;

    // Pads the serial to five digits after the fixed prefix: the first call gives 07955 and 00001,
    // that is 0795500001. The result keeps ten digits up to serial 99999.
    QString freshPhone() { return QStringLiteral("07955%1").arg(++m_phoneSerial, 5, 10, QLatin1Char('0')); }

    // Gives the page back only once loading has settled, so that a test does not type into the
    // fields while the remembered values are still being read. The cast yields null if the route
    // built some other page.
    LoginScreen *openLogin(AppFixture &app) {
        auto *login = qobject_cast<LoginScreen *>(app.open(Routes::login));
        // The remembered password arrives from the keychain a moment after the page opens.
        app.waitUntilIdle();
        return login;
    }

    // Replaces both texts and clicks the button, but does not wait for the answer; the caller has
    // to wait for the outcome it expects. Because the texts are replaced whole, it can be used
    // again on the same page, as the device tests do.
    void signIn(LoginScreen *login, const QString &phone, const QString &password) {
        login->phoneField()->setText(phone);
        login->passwordField()->setText(password);
        AppFixture::click(login->signInButton());
    }

    // Polls until the topmost overlay content is a visible device dialog. The lambda writes each
    // attempt into the outer variable, so after a timeout the result is whatever the last poll
    // found, null if something else was on top. Callers check it before use.
    static DeviceRefusalDialog *deviceDialog(AppFixture &app) {
        DeviceRefusalDialog *dialog = nullptr;
        AppFixture::waitFor([&] {
            // The open one: a dialog closed a moment ago may still be fading out.
            dialog = qobject_cast<DeviceRefusalDialog *>(OverlayHost::of(app.root())->topmostContent());
            return dialog && dialog->isVisible();
        });
        return dialog;
    }

    // Looks for the message among all visible ones, so another notice on screen does not disturb
    // the check. Gives false if it has not appeared by the timeout.
    static bool noticeShown(AppFixture &app, const QString &message) {
        return AppFixture::waitFor(
            [&] { return AppSnackbar::visibleMessages(app.root()).contains(message); });
    }

private Q_SLOTS:
    // Runs once before the first test. The device id and name given here are the ones the request
    // bodies are compared with further down. If this check fails, Qt Test runs none of the tests.
    void initTestCase() {
        m_server = AccountFixture::startProcess(QStringLiteral("test-desktop-1"), QStringLiteral("TEST-PC"));
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    // Runs before every test and every data row. The removal is asynchronous, so it is waited for;
    // otherwise the next page could still read the password an earlier test had saved.
    void init() {
        AccountFixture::reset(*m_server);
        QCoro::waitFor(SecureStore::remove(LoginScreen::kSavedPassword));
    }

    // The role is the Arabic text stored with the account. Two different roles share the captain
    // dashboard, so each needs its own row.
    void signInLandsByRole_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("route");
        QTest::newRow("student") << QStringLiteral("طالب") << Routes::home;
        QTest::newRow("captain") << QStringLiteral("كابتن") << Routes::captainDashboard;
        QTest::newRow("teacher") << QStringLiteral("معلم") << Routes::captainDashboard;
    }
    void signInLandsByRole() {
        QFETCH(QString, role);
        QFETCH(QString, route);
        const QString phone = freshPhone();
        m_server->createMember(phone, QStringLiteral("Secret@1"), QStringLiteral("Member"), role);

        AppFixture app;
        signIn(openLogin(app), phone, QStringLiteral("Secret@1"));
        QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == route; }));
        // Depth 1 shows that the sign-in page was replaced, not covered, so there is no way back
        // to it from the landing page.
        QCOMPARE(app.navigator()->depth(), 1);
        QVERIFY(AuthHelper::loggedIn());
        QCOMPARE(AuthHelper::role(), Opt(role));

        // The identity is the phone as typed, and the device fields must be those handed to
        // startProcess() in initTestCase().
        const Json body = m_server->lastBody(QStringLiteral("/auth/login"));
        QCOMPARE(text(body, "identity"), phone);
        QCOMPARE(text(body, "deviceId"), QStringLiteral("test-desktop-1"));
        QCOMPARE(text(body, "deviceType"), QStringLiteral("desktop"));
        QCOMPARE(text(body, "deviceName"), QStringLiteral("TEST-PC"));
    }

    // Follows the remembered sign-in through three windows: the first saves it, the second reads
    // it back and then drops it, the third starts empty. The password is typed as two spaces,
    // Secret@1 and one space; the server must get the 8 characters of Secret@1 while the keychain
    // keeps all 11.
    void rememberedAsTypedSentTrimmed() {
        const QString phone = freshPhone();
        m_server->createMember(phone, QStringLiteral("Secret@1"), QStringLiteral("Member"));
        const QString typedPassword = QStringLiteral("  Secret@1 ");
        {
            // The block closes this window before the stores are read, so the values checked after
            // it were really saved and do not come from a live page.
            AppFixture app;
            LoginScreen *login = openLogin(app);
            login->rememberBox()->setChecked(true);
            signIn(login, phone, typedPassword);
            QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::home; }));
        }
        const Json body = m_server->lastBody(QStringLiteral("/auth/login"));
        QCOMPARE(text(body, "password"), QStringLiteral("Secret@1"));
        QCOMPARE(Preferences::text(LoginScreen::kSavedPhone), Opt(phone));
        QCOMPARE(Preferences::flag(LoginScreen::kRememberMe), true);
        QCOMPARE(QCoro::waitFor(SecureStore::read(LoginScreen::kSavedPassword)), Opt(typedPassword));
        // The password lives only in the keychain.
        for (const QString &key : Preferences::store().allKeys())
            QVERIFY2(Preferences::store().value(key).toString() != typedPassword, qPrintable(key));

        AppFixture again;
        LoginScreen *login = openLogin(again);
        QTRY_COMPARE(login->passwordField()->text(), typedPassword);
        QCOMPARE(login->phoneField()->text(), phone);
        QVERIFY(login->rememberBox()->isChecked());

        // Unticked: both remembered texts go, even though this sign-in fails.
        login->rememberBox()->setChecked(false);
        signIn(login, phone, QStringLiteral("wrong-password"));
        // The click sets the loading state before signIn() returns, as pageClosedDuringSignIn()
        // checks, so this waits for the refusal to arrive and does not pass at once.
        QVERIFY(AppFixture::waitFor([&] { return !login->isLoading(); }));
        // Opt() is no value at all, which differs from an empty string: the entry has to be gone,
        // not blanked.
        QCOMPARE(Preferences::text(LoginScreen::kSavedPhone), Opt());
        // The fallback passed here is true, so a false result means that the unticked choice
        // itself was stored.
        QCOMPARE(Preferences::flag(LoginScreen::kRememberMe, true), false);
        QCOMPARE(QCoro::waitFor(SecureStore::read(LoginScreen::kSavedPassword)), Opt());

        AppFixture third;
        LoginScreen *empty = openLogin(third);
        // Idle first, because a password that arrived late would otherwise slip past the check for
        // an empty field.
        QVERIFY(third.waitUntilIdle());
        QCOMPARE(empty->phoneField()->text(), QString());
        QCOMPARE(empty->passwordField()->text(), QString());
        QVERIFY(!empty->rememberBox()->isChecked());
    }

    // Submits twice, once with the button and once with Return in the password field. The first
    // try marks both fields; after the phone is filled in, only the password keeps its error.
    void emptyFieldsAreRefusedWithoutARequest() {
        AppFixture app;
        LoginScreen *login = openLogin(app);
        AppFixture::click(login->signInButton());
        QCOMPARE(login->phoneField()->errorText(), QStringLiteral("يرجى إدخال رقم الهاتف"));
        QCOMPARE(login->passwordField()->errorText(), QStringLiteral("يرجى إدخال كلمة المرور"));
        login->phoneField()->setText(QStringLiteral("0790000001"));
        QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(login->phoneField()->errorText(), QString());
        QCOMPARE(login->passwordField()->errorText(), QStringLiteral("يرجى إدخال كلمة المرور"));
        // A request sent by mistake needs time to reach the server, so the count is taken only
        // when nothing is running any more.
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(m_server->requests(QStringLiteral("/auth/login")).size(), 0u);
        // A refused form must not write the remember choice either, not even as false.
        QVERIFY(!Preferences::contains(LoginScreen::kRememberMe));
    }

    // Sends real key presses, so the field's own filter decides about each character. From "07a9
    // b-1" the letters, the space and the dash are dropped and 0791 remains.
    void phoneFieldTakesDigitsAndALeadingPlus() {
        AppFixture app;
        LoginScreen *login = openLogin(app);
        QLineEdit *edit = login->phoneField()->lineEdit();
        AppFixture::type(edit, QStringLiteral("07a9 b-1"));
        QCOMPARE(edit->text(), QStringLiteral("0791"));
        AppFixture::type(edit, QStringLiteral("234567"));
        QCOMPARE(edit->text(), QStringLiteral("0791234567"));
        edit->clear();
        // The first plus stays because it leads, the second is dropped. That leaves
        // +962790000001999, which is 16 characters, so the last two nines no longer fit.
        AppFixture::type(edit, QStringLiteral("+96279+0000001999"));
        QCOMPARE(edit->text(), QStringLiteral("+9627900000019")); // 14 characters at most
    }

    // Whatever form the number is typed in, the account's own form is sent.
    void phoneIsSentInOneForm_data() {
        // An empty error means that the number is accepted. The accepted rows all stand for one
        // account, 0790000001: a missing 0 is added, +962 gives way to 0, and Arabic-Indic digits
        // become ASCII digits.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::newRow("as kept") << "0790000001"
                                 << "";
        QTest::newRow("without the 0") << "790000001"
                                       << "";
        QTest::newRow("country code") << "+962790000001"
                                      << "";
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٠٧٩٠٠٠٠٠٠١") << "";
        QTest::newRow("not a mobile") << "12345" << QStringLiteral("رقم الهاتف غير صالح");
    }
    void phoneIsSentInOneForm() {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        AppFixture app;
        LoginScreen *login = openLogin(app);
        // This account is not created here; the test relies on it being there after
        // AccountFixture::reset().
        signIn(login, typed, QStringLiteral("Student@123"));
        // Checked without a wait, since the number is validated during the click, before any
        // request goes out.
        QCOMPARE(login->phoneField()->errorText(), error);
        if (!error.isEmpty()) {
            QVERIFY(app.waitUntilIdle());
            QCOMPARE(m_server->requests(QStringLiteral("/auth/login")).size(), 0u);
            return;
        }
        QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::home; }));
        QCOMPARE(text(m_server->lastBody(QStringLiteral("/auth/login")), "identity"),
                 QStringLiteral("0790000001"));
    }

    void refusalShowsTheServerMessageAndKeepsTheFields() {
        AppFixture app;
        LoginScreen *login = openLogin(app);
        signIn(login, QStringLiteral("0790000001"), QStringLiteral("not-the-password"));
        QVERIFY(AppFixture::waitFor([&] { return !AppSnackbar::visibleMessages(app.root()).isEmpty(); }));
        // Sends the same wrong credentials directly to learn the server's wording, so the test
        // does not hold a copy of it. This comes after the page has shown its notice, so the
        // page's own attempt is already answered.
        const Json answer = m_server
                                ->call("POST", QStringLiteral("/auth/login"),
                                       {{"identity", "0790000001"},
                                        {"password", "not-the-password"},
                                        {"deviceId", "x"},
                                        {"deviceType", "desktop"},
                                        {"deviceName", "x"}})
                                .body;
        QCOMPARE(AppSnackbar::visibleMessages(app.root()).last(),
                 QString::fromStdString(answer.at("message").get<std::string>()));
        QCOMPARE(app.top(), login);
        QCOMPARE(login->phoneField()->text(), QStringLiteral("0790000001"));
        QCOMPARE(login->passwordField()->text(), QStringLiteral("not-the-password"));
        QVERIFY(!login->isLoading());
        QVERIFY(!AuthHelper::loggedIn());
    }

    // Success status, but a body with nothing except a message. The page has to judge the body and
    // not just the status: it shows the general error, keeps the typed password and signs nobody
    // in.
    void malformedAnswerIsAnErrorNotASignIn() {
        TestServer::Fault fault;
        fault.path = QStringLiteral("/auth/login");
        fault.status = 200;
        fault.body = Json{{"message", "ok"}};
        // The fault has to be in place before the sign-in, or the real answer for this valid
        // account would come through.
        m_server->addFault(fault);
        AppFixture app;
        LoginScreen *login = openLogin(app);
        signIn(login, QStringLiteral("0790000001"), QStringLiteral("Student@123"));
        QVERIFY(noticeShown(app, AuthPages::kUnexpectedError));
        QCOMPARE(app.top(), login);
        QCOMPARE(login->passwordField()->text(), QStringLiteral("Student@123"));
        QVERIFY(!AuthHelper::loggedIn());
    }

    // The last argument creates the account in the pending state. The password is right, yet the
    // page leads to code entry instead of home, with the phone handed over as a route argument.
    void pendingAccountOpensTheCodePage() {
        const QString phone = freshPhone();
        m_server->createMember(phone, QStringLiteral("Secret@1"), QStringLiteral("New"),
                               QStringLiteral("طالب"), QStringLiteral("معلق"));
        AppFixture app;
        LoginScreen *login = openLogin(app);
        signIn(login, phone, QStringLiteral("Secret@1"));
        QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::otp; }));
        // Pushed on top of the sign-in page.
        QCOMPARE(app.navigator()->depth(), 2);
        QCOMPARE(app.top()->arguments().value(QStringLiteral("phone")).toString(), phone);
        QCOMPARE(app.top()->arguments().value(QStringLiteral("isFromRegister")).toBool(), true);
        // This flag is why a resend request is expected below without any click.
        QCOMPARE(app.top()->arguments().value(QStringLiteral("autoResend")).toBool(), true);
        QVERIFY(AuthHelper::isPendingOtp());
        // The code page asks for a fresh code by itself.
        QVERIFY(AppFixture::waitFor([&] {
            // The last request is null until the first one arrives, so that is tested before the
            // body is opened; the surrounding wait then simply polls again.
            const Json resent = m_server->lastRequest(QStringLiteral("/auth/register/resend"));
            return !resent.is_null() && text(TestServer::bodyOf(resent), "phone") == phone;
        }));
        // The sign-in page is still beneath the code page, and going back must not reveal it stuck
        // in its loading state.
        QVERIFY(!login->isLoading());
    }

    // Signs in three times with the same credentials: refused with an offer to request this
    // device, refused as pending after the request, and let in after approval. The account is
    // bound to a mobile while this client reports itself as a desktop.
    void deviceBoundElsewhereCanBeRequested() {
        const QString phone = freshPhone();
        m_server->createMember(phone, QStringLiteral("Secret@1"), QStringLiteral("Member"));
        m_server->bindDevice(phone, QStringLiteral("phone-1"), QStringLiteral("mobile"));

        AppFixture app;
        LoginScreen *login = openLogin(app);
        signIn(login, phone, QStringLiteral("Secret@1"));
        DeviceRefusalDialog *dialog = deviceDialog(app);
        QVERIFY(dialog);
        QVERIFY(app.findByText(QStringLiteral("🔒 جهاز غير معتمد"), dialog));
        // The text may sit in any of the dialog's labels, so a match is kept with "or" and later
        // labels cannot undo it.
        bool explained = false;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            explained =
                explained || label->accessibleName() == QStringLiteral("حسابك مرتبط بجهاز آخر.\n\nتواصل مع "
                                                                       "الإدارة لطلب تغيير الجهاز أو إضافة "
                                                                       "جهاز جديد.");
        QVERIFY(explained);
        QVERIFY(dialog->requestButton());
        QVERIFY(!login->isLoading());

        // A click beside the dialog does not close it.
        QTest::mouseClick(app.root(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(app.waitUntilIdle());
        QVERIFY(dialog->isVisible());
        // A dialog that is fading out can still be visible, so being the topmost content is
        // checked as well.
        QCOMPARE(OverlayHost::of(app.root())->topmostContent(), static_cast<QWidget *>(dialog));

        AppFixture::click(dialog->requestButton());
        QVERIFY(noticeShown(app, QStringLiteral("تم إرسال طلب إضافة الجهاز، يرجى انتظار موافقة المدير")));
        const Json request = m_server->lastBody(QStringLiteral("/devices/request"));
        // This endpoint uses keys with underscores, such as device_id, whereas the login body uses
        // deviceId.
        QCOMPARE(text(request, "device_id"), QStringLiteral("test-desktop-1"));
        QCOMPARE(text(request, "device_type"), QStringLiteral("desktop"));
        QCOMPARE(text(request, "device_name"), QStringLiteral("TEST-PC"));

        // Until approved, this device is pending.
        signIn(login, phone, QStringLiteral("Secret@1"));
        dialog = deviceDialog(app);
        QVERIFY(dialog);
        QVERIFY(app.findByText(QStringLiteral("⏳ جهازك قيد المراجعة"), dialog));
        // With a request already waiting there is nothing more to ask for, so the accessor gives
        // null instead of a hidden button.
        QVERIFY(!dialog->requestButton());
        // The wait that follows is for the dialog object to be gone, not just hidden, because
        // findChild() finds hidden widgets too.
        AppFixture::click(dialog->okButton());
        QVERIFY(
            AppFixture::waitFor([&] { return app.root()->findChild<DeviceRefusalDialog *>() == nullptr; }));

        // Plays the administrator's part directly on the server; the page learns of it only
        // through the next sign-in.
        m_server->approveDevice(phone);
        signIn(login, phone, QStringLiteral("Secret@1"));
        QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::home; }));
    }

    void deviceRequestRefusedShowsTheServerMessage() {
        const QString phone = freshPhone();
        m_server->createMember(phone, QStringLiteral("Secret@1"), QStringLiteral("Member"));
        m_server->bindDevice(phone, QStringLiteral("phone-2"), QStringLiteral("mobile"));
        // Only the device request is made to fail. The sign-in before it gets the server's real
        // refusal, which is what brings up the dialog.
        m_server->addFault(QStringLiteral("/devices/request"), 409, Json{{"message", "الطلب مرفوض"}});

        AppFixture app;
        signIn(openLogin(app), phone, QStringLiteral("Secret@1"));
        DeviceRefusalDialog *dialog = deviceDialog(app);
        QVERIFY(dialog && dialog->requestButton());
        AppFixture::click(dialog->requestButton());
        QVERIFY(noticeShown(app, QStringLiteral("الطلب مرفوض")));
    }

    // The account is already bound to another desktop, so the refusal concerns the kind of device.
    // Here the dialog shows the server's own message and offers no request button.
    void sameKindOfDeviceShowsTheServerWording() {
        const QString phone = freshPhone();
        m_server->createMember(phone, QStringLiteral("Secret@1"), QStringLiteral("Member"));
        m_server->bindDevice(phone, QStringLiteral("other-pc"), QStringLiteral("desktop"));

        AppFixture app;
        signIn(openLogin(app), phone, QStringLiteral("Secret@1"));
        DeviceRefusalDialog *dialog = deviceDialog(app);
        QVERIFY(dialog);
        QVERIFY(app.findByText(QStringLiteral("🔒 نوع جهاز مختلف"), dialog));
        QVERIFY(!dialog->requestButton());
        // Repeats the page's request with the same account and device, so that the same refusal,
        // and with it the same wording, comes back.
        const Json answer = m_server
                                ->call("POST", QStringLiteral("/auth/login"),
                                       {{"identity", phone.toStdString()},
                                        {"password", "Secret@1"},
                                        {"deviceId", "test-desktop-1"},
                                        {"deviceType", "desktop"},
                                        {"deviceName", "TEST-PC"}})
                                .body;
        // Confirms the reason first, so that the message compared below belongs to this refusal
        // and not to another one.
        QCOMPARE(answer.at("errorCode").get<std::string>(), std::string("DEVICE_TYPE_MISMATCH"));
        const QString serverWording = QString::fromStdString(answer.at("message").get<std::string>());
        bool shown = false;
        for (QLabel *label : dialog->findChildren<QLabel *>())
            shown = shown || label->accessibleName() == serverWording;
        QVERIFY2(shown, qPrintable(serverWording));
        // Escape closes it.
        QTest::keyClick(dialog->okButton(), Qt::Key_Escape);
        QVERIFY(
            AppFixture::waitFor([&] { return app.root()->findChild<DeviceRefusalDialog *>() == nullptr; }));
    }

    // The credentials are valid, so the late answer would normally lead to home. With the page
    // gone, it must not move the user away from where they went meanwhile.
    void pageClosedDuringSignIn() {
        const QString path = QStringLiteral("/auth/login");
        // Set before the sign-in; otherwise the answer could arrive before the page is left.
        m_server->holdAnswers(path);
        AppFixture app;
        LoginScreen *login = openLogin(app);
        signIn(login, QStringLiteral("0790000001"), QStringLiteral("Student@123"));
        QVERIFY(login->isLoading());
        QVERIFY(m_server->waitUntilHeld(path)); // the request is out
        // From here on the old page is off the stack, so the login pointer is not used again.
        app.open(QStringLiteral("/elsewhere"));
        m_server->release(path);
        // Without this wait the checks below could pass simply because the answer had not been
        // delivered yet.
        QVERIFY(app.waitForReplies(path));
        QCOMPARE(app.top()->routeName(), QStringLiteral("/elsewhere"));
        QCOMPARE(app.navigator()->depth(), 1);
    }

    // Both links push on top of the sign-in page, hence depth 2, and popping the first one brings
    // back the page that holds the second.
    void linksOpenRegistrationAndRecovery() {
        AppFixture app;
        openLogin(app);
        AppFixture::click(app.findByText(QStringLiteral("إنشاء حساب")));
        QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::registration; }));
        QCOMPARE(app.navigator()->depth(), 2);
        app.navigator()->pop();
        QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::login; }));
        AppFixture::click(app.findByText(QStringLiteral("نسيت كلمة المرور؟")));
        QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::forgotPassword; }));
        QCOMPARE(app.navigator()->depth(), 2);
    }
};

// Creates the application object and runs the slots. The class has Q_OBJECT inside a .cpp file, so
// the generated .moc must be included after it for its meta-object code to be compiled.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
