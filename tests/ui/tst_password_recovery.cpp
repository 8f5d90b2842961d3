/*
 * Walks through recovering a forgotten password on the app's pages against a running test server:
 * asking for a code, entering it, choosing a new password and signing in with it. One server
 * serves the whole run and is reset before each test, while each test builds its own app and moves
 * through it by clicks or by opening a route directly. Checks look at both ends, namely what the
 * page shows and what request body the server received. Navigation and answers arrive later
 * through the event loop, so the tests wait for a route or a notice before they read it.
 */
#include "core/routes/route_names.h"
#include "core/services/device_service.h"
#include "core/test_control.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/success_screen.h"
#include "features/auth/pages/forgot_password_screen.h"
#include "features/auth/pages/login_screen.h"
#include "features/auth/pages/otp_screen.h"
#include "features/auth/pages/reset_password_screen.h"
#include "ui/account_fixture.h"
#include "ui/app_fixture.h"

#include <QLineEdit>
#include <QTest>

using Json = TestServer::Json;
using AccountFixture::text;

namespace {
// Waits instead of checking once, because a page opens only after the server has answered. The
// null test comes first, as there may be no top page for a moment.
bool onRoute(AppFixture &app, const QString &route) {
    return AppFixture::waitFor(
        [&] { return app.top() && app.top()->routeName() == route && app.top()->isVisible(); });
}
} // namespace

class TestPasswordRecovery : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // Not reset between tests, so each member gets a number that no earlier test has used.
    int m_serial = 0;

    // The serial is padded to five digits, so the first member gets 0798800001 and the number
    // keeps its ten digits up to serial 99999.
    QString member(const QString &password = QStringLiteral("OldPass@1")) {
        const QString phone = QStringLiteral("07988%1").arg(++m_serial, 5, 10, QLatin1Char('0'));
        m_server->createMember(phone, password, QStringLiteral("Member"));
        return phone;
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = AccountFixture::startProcess(QStringLiteral("recovery-desktop"), QStringLiteral("REC-PC"));
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    // Clears what the previous test left behind, so request counts and last bodies belong to the
    // current test alone.
    void init() { AccountFixture::reset(*m_server); }

    // The navigator depth shows how each page arrives: the request page is pushed on sign-in, the
    // code and password pages each replace the one before at depth 2, and the success page clears
    // the stack to depth 1.
    void fromSignInToANewPasswordAndBack() {
        const QString phone = member();
        AppFixture app;
        app.open(Routes::login);
        AppFixture::click(app.findByText(QStringLiteral("نسيت كلمة المرور؟")));
        QVERIFY(onRoute(app, Routes::forgotPassword));

        auto *forgot = qobject_cast<ForgotPasswordScreen *>(app.top());
        forgot->phoneField()->setText(phone);
        AppFixture::click(forgot->sendButton());
        QVERIFY(onRoute(app, Routes::otp));
        QCOMPARE(app.navigator()->depth(), 2); // sign-in, then the code page in the request page's place
        QCOMPARE(app.top()->arguments().value(QStringLiteral("isFromRegister")).toBool(), false);
        QCOMPARE(app.top()->arguments().value(QStringLiteral("phone")).toString(), phone);
        // Compares what the server received, so a number altered on the way out would show here.
        QCOMPARE(text(m_server->lastBody(QStringLiteral("/auth/forgot-password/request")), "identity"),
                 phone);

        // The digits go to whichever widget has the focus, looked up again for each one since it
        // may move as the code fills up. No field is clicked first, so the page must take the
        // focus by itself.
        auto *otp = qobject_cast<OtpScreen *>(app.top());
        for (const QChar digit : m_server->lastCode(phone))
            QTest::keyClick(app.root()->focusWidget(), digit.toLatin1());
        AppFixture::click(otp->verifyButton());
        QVERIFY(onRoute(app, Routes::resetPassword));
        QCOMPARE(app.navigator()->depth(), 2);
        // The notice was raised on the code page but is looked up from the root, so it must
        // outlive the change of page.
        QVERIFY(AppSnackbar::visibleMessages(app.root()).contains(QStringLiteral("تم التحقق بنجاح")));

        auto *reset = qobject_cast<ResetPasswordScreen *>(app.top());
        reset->passwordField()->setText(QStringLiteral("NewPass@2"));
        reset->confirmationField()->setText(QStringLiteral("NewPass@2"));
        AppFixture::click(reset->saveButton());
        QVERIFY(onRoute(app, Routes::success));
        // Nothing is left underneath, so going back cannot lead to the password page, whose token
        // has been used.
        QCOMPARE(app.navigator()->depth(), 1);
        QVERIFY(app.findByText(QStringLiteral("تم التحديث بنجاح!")));
        const auto *success = qobject_cast<SuccessScreen *>(app.top());
        QCOMPARE(success->button()->text(), QStringLiteral("العودة لتسجيل الدخول"));

        AppFixture::click(success->button());
        QVERIFY(onRoute(app, Routes::login));
        QCOMPARE(app.navigator()->depth(), 1);

        // The member was created with another password, so reaching home proves that the server
        // stored the new one.
        auto *login = qobject_cast<LoginScreen *>(app.top());
        login->phoneField()->setText(phone);
        login->passwordField()->setText(QStringLiteral("NewPass@2"));
        AppFixture::click(login->signInButton());
        QVERIFY(onRoute(app, Routes::home));
    }

    void newPasswordGoesAsTyped() {
        const QString phone = member();
        // Asks for the code and verifies it directly with the server, so that only the password
        // page is under test. The request has to come first, as it creates the code that
        // lastCode() reads.
        m_server->call("POST", QStringLiteral("/auth/forgot-password/request"),
                       {{"identity", phone.toStdString()}});
        const Json verified =
            m_server
                ->call("POST", QStringLiteral("/auth/forgot-password/verify"),
                       {{"identity", phone.toStdString()}, {"code", m_server->lastCode(phone).toStdString()}})
                .body;
        const QString token = QString::fromStdString(verified.at("resetToken").get<std::string>());
        AppFixture app;
        // The token reaches the page as a route argument, which is all it needs; the earlier pages
        // are not opened.
        auto *reset = qobject_cast<ResetPasswordScreen *>(
            app.open(Routes::resetPassword, {{QStringLiteral("resetToken"), token}}));
        // The space at the end is the point: trimming the field would send a different password
        // from the one typed.
        reset->passwordField()->setText(QStringLiteral("Spaced@1 "));
        reset->confirmationField()->setText(QStringLiteral("Spaced@1 "));
        AppFixture::click(reset->saveButton());
        QVERIFY(onRoute(app, Routes::success));
        const Json sent = m_server->lastBody(QStringLiteral("/auth/forgot-password/reset"));
        QCOMPARE(text(sent, "newPassword"), QStringLiteral("Spaced@1 "));
        QCOMPARE(text(sent, "resetToken"), token);
    }

    // Six characters is the lower limit: "abcde" fails with five, while "abcdef" passes and its
    // row fails only on the confirmation. The last row has seven characters with Arabic letters
    // and a space, and no rule forbids either.
    void newPasswordValidation_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<QString>("confirmationError");
        QTest::newRow("empty") << ""
                               << ""
                               << "يرجى إدخال كلمة المرور"
                               << "يرجى تأكيد كلمة المرور";
        QTest::newRow("five characters") << "abcde"
                                         << "abcde"
                                         << "يجب أن لا تقل عن 6 أحرف"
                                         << "";
        QTest::newRow("different") << "abcdef"
                                   << "abcdeg"
                                   << ""
                                   << "كلمتا المرور غير متطابقتين";
        QTest::newRow("any character is fine") << "كلمة سر"
                                               << "كلمة سر"
                                               << ""
                                               << "";
    }
    void newPasswordValidation() {
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, passwordError);
        QFETCH(QString, confirmationError);
        AppFixture app;
        auto *reset = qobject_cast<ResetPasswordScreen *>(app.open(Routes::resetPassword));
        // Goes through the inner line edit instead of setText(), and the comparison below would
        // reveal a character that the field refused or changed.
        AppFixture::type(reset->passwordField()->lineEdit(), password);
        AppFixture::type(reset->confirmationField()->lineEdit(), confirmation);
        QCOMPARE(reset->passwordField()->text(), password);
        AppFixture::click(reset->saveButton());
        // Read straight after the click, so the page must validate before it sends anything.
        QCOMPARE(reset->passwordField()->errorText(), passwordError);
        QCOMPARE(reset->confirmationField()->errorText(), confirmationError);
        // A row is valid when it expects neither message, and only then may a request go out. The
        // page has no token here, so what counts is that the request arrives, not how it is
        // answered.
        const bool valid = passwordError.isEmpty() && confirmationError.isEmpty();
        QVERIFY(AppFixture::waitFor([&] {
            return m_server->requests(QStringLiteral("/auth/forgot-password/reset")).size() ==
                   (valid ? 1u : 0u);
        }));
    }

    void withoutATokenTheServerRefusal() {
        AppFixture app;
        auto *reset = qobject_cast<ResetPasswordScreen *>(app.open(Routes::resetPassword));
        reset->passwordField()->setText(QStringLiteral("NewPass@2"));
        reset->confirmationField()->setText(QStringLiteral("NewPass@2"));
        AppFixture::click(reset->saveButton());
        QVERIFY(AppFixture::waitFor([&] { return !AppSnackbar::visibleMessages(app.root()).isEmpty(); }));
        // The page does not stop a missing token itself; it sends an empty one and leaves the
        // refusal to the server. This must be read before the direct call below, which would
        // become the last body.
        QCOMPARE(text(m_server->lastBody(QStringLiteral("/auth/forgot-password/reset")), "resetToken"),
                 QString());
        // Sends the same bad request directly to learn the server's own wording, so the notice is
        // compared with that and not with a copy of the text kept here.
        const Json refusal = m_server
                                 ->call("POST", QStringLiteral("/auth/forgot-password/reset"),
                                        {{"resetToken", ""}, {"newPassword", "NewPass@2"}})
                                 .body;
        QCOMPARE(AppSnackbar::visibleMessages(app.root()).last(),
                 QString::fromStdString(refusal.at("message").get<std::string>()));
        // After a refusal the user can simply try again: same page, both fields as typed, and the
        // button out of its loading state.
        QCOMPARE(app.top(), reset);
        QCOMPARE(reset->passwordField()->text(), QStringLiteral("NewPass@2"));
        QCOMPARE(reset->confirmationField()->text(), QStringLiteral("NewPass@2"));
        QVERIFY(!reset->saveButton()->isLoading());
    }

    void codeRequestChecksAndRefusals() {
        AppFixture app;
        app.open(Routes::login);
        // Pushed on top of sign-in, so that the link used at the end has a page to go back to.
        auto *forgot = qobject_cast<ForgotPasswordScreen *>(app.push(Routes::forgotPassword));
        AppFixture::click(forgot->sendButton());
        // An empty field is caught on the page, with the message under the field and no wait for
        // the server.
        QCOMPARE(forgot->phoneField()->errorText(), QStringLiteral("يرجى إدخال رقم الهاتف"));

        // Well formed, but outside the range member() hands out, so the server has no such member
        // and must refuse. The number stays in the field for correction.
        forgot->phoneField()->setText(QStringLiteral("0799999999"));
        AppFixture::click(forgot->sendButton());
        QVERIFY(AppFixture::waitFor([&] { return !AppSnackbar::visibleMessages(app.root()).isEmpty(); }));
        QCOMPARE(app.top(), forgot);
        QCOMPARE(forgot->phoneField()->text(), QStringLiteral("0799999999"));

        AppFixture::click(app.findByText(QStringLiteral("العودة إلى تسجيل الدخول")));
        QVERIFY(onRoute(app, Routes::login));
        QCOMPARE(app.navigator()->depth(), 1);
    }

    void pageClosedDuringTheCodeRequest() {
        const QString path = QStringLiteral("/auth/forgot-password/request");
        // Set before the click, otherwise the answer could arrive before the page is replaced.
        m_server->holdAnswers(path);
        AppFixture app;
        auto *forgot = qobject_cast<ForgotPasswordScreen *>(app.open(Routes::forgotPassword));
        forgot->phoneField()->setText(member());
        AppFixture::click(forgot->sendButton());
        QVERIFY(m_server->waitUntilHeld(path)); // the request is out
        // Replaces the whole stack, so the requesting page is gone while its answer is still held
        // back; forgot must not be used from here on.
        app.open(QStringLiteral("/elsewhere"));
        m_server->release(path);
        // Waits until the app has received the late answer. Only then does the check below show
        // that it did not open the code page over the new one.
        QVERIFY(app.waitForReplies(path));
        QCOMPARE(app.top()->routeName(), QStringLiteral("/elsewhere"));
        QCOMPARE(app.navigator()->depth(), 1);
    }
};

QTEST_MAIN(TestPasswordRecovery)
#include "tst_password_recovery.moc"
