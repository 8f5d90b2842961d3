/*
 * Drives the registration page against a running server process and checks both sides: what the
 * page shows and where it leads, and what the server received. One process is started before the
 * first test and reset before each test and each data row, while every test builds its own
 * AppFixture and opens the page in it. The usual path is to fill the four fields, click the create
 * button, wait for a route, message or reply, then compare. Checks that something did not happen
 * come after a wait for the app to settle, since otherwise they could pass too early.
 */
#include "core/cache/auth_helper.h"
#include "core/routes/route_names.h"
#include "core/services/device_service.h"
#include "core/test_control.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/overlay_host.h"
#include "features/auth/pages/otp_screen.h"
#include "features/auth/pages/register_screen.h"
#include "features/auth/widgets/otp_code_input.h"
#include "ui/account_fixture.h"
#include "ui/app_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using Json = TestServer::Json;
using AccountFixture::text;

namespace {
// Sets whole values from code instead of key by key; the character filter is tested separately
// through the line edits. The argument order matches the rows of validation_data.
void fill(RegisterScreen *page, const QString &name, const QString &phone, const QString &password,
          const QString &confirmation) {
    page->usernameField()->setText(name);
    page->phoneField()->setText(phone);
    page->passwordField()->setText(password);
    page->confirmationField()->setText(confirmation);
}
} // namespace

class TestRegister : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // Counts on across tests and is not reset by init(), so no two calls of freshPhone() in one
    // run share a number.
    int m_serial = 0;

    // Pads the counter to five digits, giving ten in all: the first call returns 0796600001, the
    // second 0796600002. Past 99999 the number would grow to eleven digits.
    QString freshPhone() { return QStringLiteral("07966%1").arg(++m_serial, 5, 10, QLatin1Char('0')); }

private Q_SLOTS:
    void initTestCase() {
        // These two names come back in registrationThenCodeLeadsHome() as the device id and device
        // name, so change them together.
        m_server = AccountFixture::startProcess(QStringLiteral("register-desktop"), QStringLiteral("REG-PC"));
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    // Qt Test runs this before every test function and again before every data row, so rows do not
    // see each other's requests or accounts.
    void init() { AccountFixture::reset(*m_server); }

    void validation_data() {
        QTest::addColumn<QStringList>("input"); // name, phone, password, confirmation
        QTest::addColumn<QStringList>("errors");
        QTest::newRow("all empty") << QStringList{"", "", "", ""}
                                   << QStringList{"يرجى إدخال اسم المستخدم", "يرجى إدخال رقم الهاتف",
                                                  "يرجى إدخال كلمة المرور", "يرجى تأكيد كلمة المرور"};
        // Both entries are the same five characters, so only the length rule can fail and the
        // confirmation stays without an error.
        QTest::newRow("five characters")
            << QStringList{"Sara", "0791111111", "abcde", "abcde"}
            << QStringList{"", "", "كلمة المرور يجب أن تكون 6 أحرف على الأقل", ""};
        // Ten digits like the accepted numbers, so it is the leading 06 and not the length that
        // has to be refused.
        QTest::newRow("not a mobile number") << QStringList{"Sara", "0612345678", "abcdef", "abcdef"}
                                             << QStringList{"", "رقم الهاتف غير صالح", "", ""};
        // Both entries have six characters and pass the length rule; they differ only in A against
        // a, which shows that the comparison is case-sensitive.
        QTest::newRow("case differs") << QStringList{"Sara", "0791111111", "Abcdef", "abcdef"}
                                      << QStringList{"", "", "", "كلمتا المرور غير متطابقتين"};
    }
    void validation() {
        QFETCH(QStringList, input);
        QFETCH(QStringList, errors);
        AppFixture app;
        auto *page = qobject_cast<RegisterScreen *>(app.open(Routes::registration));
        fill(page, input[0], input[1], input[2], input[3]);
        AppFixture::click(page->createButton());
        // Must keep the order of the columns' lists, because errors[i] is matched to fields[i] by
        // position.
        const QList<CustomTextField *> fields{page->usernameField(), page->phoneField(),
                                              page->passwordField(), page->confirmationField()};
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(fields[i]->errorText(), errors[i]);
        // A request sent late would be missed if the count were read straight after the click.
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(m_server->requests(QStringLiteral("/auth/register")).size(), 0u);
    }

    void passwordsTakeOnlyTheirCharacterSet() {
        AppFixture app;
        auto *page = qobject_cast<RegisterScreen *>(app.open(Routes::registration));
        const QString symbols = QStringLiteral("!@#$%^&*(),.?\":{}|<>_-+=[]\\/");
        // Guards the literal itself: the escaped quote and backslash count as one character each,
        // so a slip in the escaping shows up here and not as a filter failure.
        QCOMPARE(symbols.size(), 28);
        for (CustomTextField *field : {page->passwordField(), page->confirmationField()}) {
            // Refused characters stand before and after the symbols, so each must be dropped
            // without stopping the ones that follow. The space, the Arabic letters and é~'`;
            // disappear; aZ9 and the 28 symbols stay.
            AppFixture::type(field->lineEdit(),
                             QStringLiteral("aZ9 كلمة") + symbols + QStringLiteral("é~'`;"));
            QCOMPARE(field->text(), QStringLiteral("aZ9") + symbols);
        }
        // Pasted text is filtered the same way.
        page->passwordField()->lineEdit()->clear();
        // insert() hands over the text in one piece, so the filter has to strip the space, the tab
        // and the Arabic letters and keep the rest, not reject the whole insertion.
        page->passwordField()->lineEdit()->insert(QStringLiteral("ab cd\tمرحبا12"));
        QCOMPARE(page->passwordField()->text(), QStringLiteral("abcd12"));
    }

    void registrationThenCodeLeadsHome() {
        const QString phone = freshPhone();
        AppFixture app;
        auto *page = qobject_cast<RegisterScreen *>(app.open(Routes::registration));
        // The spaces around the name are deliberate: the request body is checked below for the
        // trimmed "Sara Ahmad".
        fill(page, QStringLiteral("  Sara Ahmad "), phone, QStringLiteral("Secret@1"),
             QStringLiteral("Secret@1"));
        AppFixture::click(page->createButton());
        QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::otp; }));
        // Replaced: going back cannot reach the registration page.
        QCOMPARE(app.navigator()->depth(), 1);
        const QVariantMap args = app.top()->arguments();
        QCOMPARE(args.value(QStringLiteral("phone")).toString(), phone);
        QCOMPARE(args.value(QStringLiteral("isFromRegister")).toBool(), true);
        QVERIFY(!args.contains(QStringLiteral("autoResend")));

        const Json sent = m_server->lastBody(QStringLiteral("/auth/register"));
        QCOMPARE(text(sent, "username"), QStringLiteral("Sara Ahmad"));
        QCOMPARE(text(sent, "phone"), phone);
        QCOMPARE(text(sent, "password"), QStringLiteral("Secret@1"));
        QVERIFY(AppFixture::waitFor([&] { return !AppSnackbar::visibleMessages(app.root()).isEmpty(); }));

        // The code page asked for nothing more by itself.
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(m_server->requests(QStringLiteral("/auth/register/resend")).size(), 0u);

        auto *otp = qobject_cast<OtpScreen *>(app.top());
        const QString code = m_server->lastCode(phone);
        // Focus is looked up again for every key, so the test follows it if it moves between
        // inputs. Nothing is clicked first, which means the code page must have taken the focus by
        // itself.
        for (int i = 0; i < OtpCodeInput::kLength; ++i)
            QTest::keyClick(app.root()->focusWidget(), code.at(i).toLatin1());
        QCOMPARE(otp->codeInput()->code(), code);
        AppFixture::click(otp->verifyButton());
        QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::home; }));
        QCOMPARE(app.navigator()->depth(), 1);
        QVERIFY(AuthHelper::loggedIn());
        QCOMPARE(AuthHelper::name().value_or(QString()).isEmpty(), false);
        QVERIFY(AppSnackbar::visibleMessages(app.root()).contains(QStringLiteral("تم تفعيل الحساب بنجاح")));
        // This computer is the account's device from the start, as "أجهزتي" shows it.
        const Json devices = m_server
                                 ->call("GET", QStringLiteral("/devices/my"), Json(),
                                        AuthHelper::token().value_or(QString()).toUtf8())
                                 .body;
        // The code check carried this computer; the list names it (it shows no device ids).
        const Json verify = m_server->lastBody(QStringLiteral("/auth/register/verify"));
        QCOMPARE(QString::fromStdString(verify.value("deviceId", std::string())),
                 QStringLiteral("register-desktop"));
        QCOMPARE(QString::fromStdString(verify.value("deviceName", std::string())), QStringLiteral("REG-PC"));
        QVERIFY(devices.is_array());
        // The type and size are checked before at(0), so an unexpected answer ends the test here
        // with a readable failure.
        QCOMPARE(devices.size(), size_t(1));
        QCOMPARE(QString::fromStdString(devices.at(0).value("device_name", std::string())),
                 QStringLiteral("REG-PC"));
        QCOMPARE(devices.at(0).value("is_approved", false), true);
    }

    // The same number typed without its 0 is the same account, not a second one.
    void takenPhoneShowsTheServerMessage_data() {
        // Both rows depend on an account with 0790000001 existing after the reset; without it the
        // registration would go through and the page would be left.
        QTest::addColumn<QString>("typed");
        QTest::newRow("as kept") << QStringLiteral("0790000001");
        QTest::newRow("without the 0") << QStringLiteral("790000001");
    }
    void takenPhoneShowsTheServerMessage() {
        QFETCH(QString, typed);
        AppFixture app;
        auto *page = qobject_cast<RegisterScreen *>(app.open(Routes::registration));
        fill(page, QStringLiteral("Sara"), typed, QStringLiteral("Secret@1"), QStringLiteral("Secret@1"));
        AppFixture::click(page->createButton());
        QVERIFY(AppFixture::waitFor([&] { return !AppSnackbar::visibleMessages(app.root()).isEmpty(); }));
        // The same registration is sent directly to learn the server's wording, so the expected
        // text is not repeated here. It goes out after the page has already had its own answer.
        const Json refusal =
            m_server
                ->call("POST", QStringLiteral("/auth/register"),
                       {{"username", "Sara"}, {"phone", typed.toStdString()}, {"password", "Secret@1"}})
                .body;
        QCOMPARE(AppSnackbar::visibleMessages(app.root()).last(),
                 QString::fromStdString(refusal.at("message").get<std::string>()));
        // A refusal must leave the user where they were: same page, all four entries as typed
        // (790000001 does not gain its 0), and the button ready for another try.
        QCOMPARE(app.top(), page);
        QCOMPARE(page->usernameField()->text(), QStringLiteral("Sara"));
        QCOMPARE(page->phoneField()->text(), typed);
        QCOMPARE(page->passwordField()->text(), QStringLiteral("Secret@1"));
        QCOMPARE(page->confirmationField()->text(), QStringLiteral("Secret@1"));
        QVERIFY(!page->createButton()->isLoading());
    }

    void signInLinkGoesBack() {
        AppFixture app;
        app.open(Routes::login);
        // Pushed on top of sign-in, so the link has a page to return to and the depth falls from 2
        // to 1.
        app.push(Routes::registration);
        AppFixture::click(app.findByText(QStringLiteral("تسجيل الدخول"), app.top()));
        QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::login; }));
        QCOMPARE(app.navigator()->depth(), 1);

        // Alone on the stack (after a cancelled registration), it leads to sign-in instead.
        app.open(Routes::registration);
        AppFixture::click(app.findByText(QStringLiteral("تسجيل الدخول"), app.top()));
        QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::login; }));
        QCOMPARE(app.navigator()->depth(), 1);
    }

    void pageClosedDuringRegistration() {
        const QString path = QStringLiteral("/auth/register");
        // Set before the click, so that the answer cannot arrive before the page is left. The
        // fresh number matters too: a successful registration is the one that would lead on to the
        // code page.
        m_server->holdAnswers(path);
        AppFixture app;
        auto *page = qobject_cast<RegisterScreen *>(app.open(Routes::registration));
        fill(page, QStringLiteral("Sara"), freshPhone(), QStringLiteral("Secret@1"),
             QStringLiteral("Secret@1"));
        AppFixture::click(page->createButton());
        QVERIFY(m_server->waitUntilHeld(path)); // the request is out
        app.open(QStringLiteral("/elsewhere"));
        m_server->release(path);
        // Without this wait the route check could pass merely because the reply had not arrived
        // yet. The late reply must neither replace the current page nor add one to the stack.
        QVERIFY(app.waitForReplies(path));
        QCOMPARE(app.top()->routeName(), QStringLiteral("/elsewhere"));
        QCOMPARE(app.navigator()->depth(), 1);
    }
};

// Supplies main() with an application object, which widgets need. The moc output is included after
// it because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestRegister)
#include "tst_register.moc"
