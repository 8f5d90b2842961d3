/*
 * Tests the page where a six-digit code is entered, from single key presses in its boxes up to
 * whole verify, resend, cancel and recovery flows against a test server. The input tests open the
 * page with a fixed phone and compare the boxes' text and focus; most flow tests first create a
 * pending registration, and those that need the real code read it back from the server. The route
 * arguments decide which flow the page runs. Requests are counted from zero for each path, so the
 * tests depend on the reset before each of them.
 */
#include "core/cache/auth_helper.h"
#include "core/routes/route_names.h"
#include "core/services/device_service.h"
#include "core/test_control.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/overlay_host.h"
#include "features/auth/pages/auth_page_support.h"
#include "features/auth/pages/otp_screen.h"
#include "features/auth/widgets/auth_dialogs.h"
#include "features/auth/widgets/otp_code_input.h"
#include "ui/account_fixture.h"
#include "ui/app_fixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

using Json = TestServer::Json;
using AccountFixture::text;
using Opt = std::optional<QString>;

namespace {
// isFromRegister chooses between the registration flow and the recovery flow, which use different
// server paths, and autoResend makes the page ask for a code by itself when it opens.
QVariantMap otpArgs(const QString &phone, bool isFromRegister, bool autoResend = false) {
    return {{QStringLiteral("phone"), phone},
            {QStringLiteral("isFromRegister"), isFromRegister},
            {QStringLiteral("autoResend"), autoResend}};
}

// Asks for the focused widget again before each digit, because a filled box passes the focus on.
// It relies on the page focusing its first box when it opens, and takes ASCII digits only, since
// toLatin1 turns others into 0.
void typeCode(AppFixture &app, const QString &digits) {
    for (const QChar digit : digits)
        QTest::keyClick(app.root()->focusWidget(), digit.toLatin1());
}

// The six boxes as one text, "_" for an empty box.
QString boxes(const OtpCodeInput *input) {
    // An empty box still takes one place, so "_789__" shows where the digits are and not just
    // which ones.
    QString shown;
    for (int i = 0; i < OtpCodeInput::kLength; ++i)
        shown += input->box(i)->text().isEmpty() ? QStringLiteral("_") : input->box(i)->text();
    return shown;
}

// The pattern needs one character for each box, as at() may not go past the end. The text is set
// directly and not typed, so tests set the focus themselves afterwards.
void fillBoxes(OtpCodeInput *input, const QString &pattern) {
    for (int i = 0; i < OtpCodeInput::kLength; ++i)
        input->box(i)->setText(pattern.at(i) == u'_' ? QString() : QString(pattern.at(i)));
}

// Gives -1 when the focus is in none of the boxes, which can never equal an expected index.
int focusedBox(const OtpCodeInput *input) {
    for (int i = 0; i < OtpCodeInput::kLength; ++i)
        if (input->box(i)->hasFocus()) return i;
    return -1;
}

// Polls, because a notice may come only after a server answer. False means that it did not show up
// within the wait.
bool noticeShown(AppFixture &app, const QString &message) {
    return AppFixture::waitFor([&] { return AppSnackbar::visibleMessages(app.root()).contains(message); });
}
} // namespace

class TestOtp : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    int m_serial = 0;

    // The number grows and is not reused within a run, so a code or a pending registration left by
    // one test cannot be mistaken for another's.
    QString freshPhone() { return QStringLiteral("07977%1").arg(++m_serial, 5, 10, QLatin1Char('0')); }

    // A registration awaiting its code, made straight on the server.
    QString pendingRegistration() {
        const QString phone = freshPhone();
        const auto reply = m_server->call(
            "POST", QStringLiteral("/auth/register"),
            {{"username", "Pending"}, {"phone", phone.toStdString()}, {"password", "Secret@1"}});
        // QVERIFY leaves its function with a plain return and so does not fit one that returns a
        // value. A refused registration would make the later checks meaningless, so the whole run
        // stops.
        if (reply.status != 201) qFatal("registration refused: %s", reply.rawBody.constData());
        return phone;
    }

    // The cast gives null when the route opened some other page.
    OtpScreen *openOtp(AppFixture &app, const QVariantMap &args) {
        return qobject_cast<OtpScreen *>(app.open(Routes::otp, args));
    }

private Q_SLOTS:
    void initTestCase() {
        m_server = AccountFixture::startProcess(QStringLiteral("otp-desktop"), QStringLiteral("OTP-PC"));
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
    }
    // Runs before each test function and each data row. Later checks expect totals such as 0 or 1
    // requests, which would include older ones without this.
    void init() { AccountFixture::reset(*m_server); }

    void digitsFillLeftToRight() {
        AppFixture app;
        OtpScreen *page = openOtp(app, otpArgs(QStringLiteral("0791111111"), true));
        // The page says where the code went, hiding all but the last three digits.
        QVERIFY(page->sentToLabel()->isVisible());
        // The ten digits of 0791111111 become seven stars and 111. The next check makes sure that
        // the full number is not shown beside the masked one.
        QVERIFY(page->sentToLabel()->text().contains(QStringLiteral("*******111")));
        QVERIFY(!page->sentToLabel()->text().contains(QStringLiteral("0791")));
        OtpCodeInput *input = page->codeInput();
        QCOMPARE(page->layoutDirection(), Qt::RightToLeft);
        typeCode(app, QStringLiteral("123456"));
        for (int i = 0; i < OtpCodeInput::kLength; ++i) {
            QCOMPARE(input->box(i)->text(), QString::number(i + 1));
            // The page runs right to left but a code is read left to right, so each box must lie
            // to the right of the one before it. Screen positions are compared because they do not
            // depend on how the boxes are nested.
            if (i > 0)
                QVERIFY(input->box(i)->mapToGlobal(QPoint()).x() >
                        input->box(i - 1)->mapToGlobal(QPoint()).x());
        }
        QCOMPARE(input->code(), QStringLiteral("123456"));
        // Letters never reach a box.
        input->box(5)->clear();
        // The box was emptied first, so any text in it afterwards could only come from the typed
        // letter.
        input->box(5)->setFocus();
        QTest::keyClicks(input->box(5), QStringLiteral("x"));
        QCOMPARE(input->box(5)->text(), QString());
    }

    void clearingMovesBack() {
        AppFixture app;
        OtpScreen *page = openOtp(app, otpArgs(QStringLiteral("0791111111"), true));
        OtpCodeInput *input = page->codeInput();
        typeCode(app, QStringLiteral("123"));
        input->box(2)->setFocus();
        // End puts the cursor behind the digit, so that Backspace has something to delete.
        QTest::keyClick(input->box(2), Qt::Key_End);
        QTest::keyClick(input->box(2), Qt::Key_Backspace);
        QCOMPARE(input->box(2)->text(), QString());
        QCOMPARE(app.root()->focusWidget(), input->box(1));

        input->box(0)->setFocus();
        QTest::keyClick(input->box(0), Qt::Key_End);
        QTest::keyClick(input->box(0), Qt::Key_Backspace);
        QCOMPARE(input->box(0)->text(), QString());
        // No box comes before the first one, so the focus stays where it is.
        QCOMPARE(app.root()->focusWidget(), input->box(0));
    }

    // A digit typed into a box takes its place whether or not the old digit is selected, and the
    // focus moves on (after a wrong code the student types the new one over it).
    void typingReplacesAndMovesOn_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("box");
        QTest::addColumn<int>("place"); // Qt::Key_Home / Key_End before typing, 0 to leave the selection
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("focus");
        auto row = [](const char *name, const QString &before, int box, int place, const QString &keys,
                      const QString &after,
                      int focus) { QTest::newRow(name) << before << box << place << keys << after << focus; };
        // The 1 replaces box 0 and moves the focus to box 1, the 2 replaces that one and moves it
        // to box 2: 120000.
        row("over a selected digit", "000000", 0, 0, "12", "120000", 2);
        row("cursor after the digit", "000000", 1, Qt::Key_End, "7", "070000", 2);
        row("cursor before the digit", "000000", 1, Qt::Key_Home, "7", "070000", 2);
        row("a whole new code", "999999", 0, Qt::Key_End, "123456", "123456", 5);
        // The 9 replaces the 6 and the focus has nowhere to go, so the 8 then replaces the 9:
        // 123458.
        row("the last box stays", "123456", 5, Qt::Key_End, "98", "123458", 5);
        // Refused keys must neither clear the selected digit nor move the focus.
        row("letters and signs are ignored", "123456", 2, 0, "a -", "123456", 2);
        // The boxes store the digits as ASCII, so the code can be sent to the server as it stands.
        row("Arabic-Indic digits", "______", 0, 0, QString::fromUtf8("٤٢"), "42____", 2);
    }

    void typingReplacesAndMovesOn() {
        QFETCH(QString, before);
        QFETCH(int, box);
        QFETCH(int, place);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        QFETCH(int, focus);
        AppFixture app;
        OtpCodeInput *input = openOtp(app, otpArgs(QStringLiteral("0791111111"), true))->codeInput();
        fillBoxes(input, before);
        input->box(box)->setFocus();
        // Home or End drops the selection and puts the cursor on one side of the digit; with 0 no
        // key is sent.
        if (place) QTest::keyClick(input->box(box), Qt::Key(place));
        for (const QChar key : keys) {
            // For ASCII letters and digits the Qt key code equals the upper-case character, so "a"
            // gives Qt::Key_A. Arabic-Indic digits get Key_unknown, and the box has to go by the
            // text of the event.
            const Qt::Key code = key.unicode() < 128 ? Qt::Key(key.toUpper().unicode()) : Qt::Key_unknown;
            // Sent to the widget that has the focus now, which may have changed with the key
            // before.
            QTest::sendKeyEvent(QTest::Click, app.root()->focusWidget(), code, QString(key), Qt::NoModifier);
        }
        QCOMPARE(boxes(input), after);
        QCOMPARE(focusedBox(input), focus);
    }

    void backspaceInAnEmptyBoxMovesBack() {
        AppFixture app;
        OtpCodeInput *input = openOtp(app, otpArgs(QStringLiteral("0791111111"), true))->codeInput();
        fillBoxes(input, QStringLiteral("123___"));
        // Box 3 has nothing to delete, so Backspace takes the 3 out of box 2 and leaves the focus
        // there: 12____.
        input->box(3)->setFocus();
        QTest::keyClick(input->box(3), Qt::Key_Backspace);
        QCOMPARE(boxes(input), QStringLiteral("12____"));
        QCOMPARE(focusedBox(input), 2);
        input->box(0)->clear();
        input->box(0)->setFocus();
        QTest::keyClick(input->box(0), Qt::Key_Backspace);
        QCOMPARE(focusedBox(input), 0);
    }

    // A pasted code keeps its digits only; a whole code fills the six boxes from the first whatever
    // box it lands in, fewer digits fill from that box on.
    void pasteFillsTheBoxes_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("focus");
        auto row = [](const char *name, const QString &before, int box, const QString &pasted,
                      const QString &after,
                      int focus) { QTest::newRow(name) << before << box << pasted << after << focus; };
        // Six digits or more are a whole code and start at box 0, wherever the paste lands. The
        // focus ends on the last box, which is 5.
        row("code into the first box", "______", 0, "123456", "123456", 5);
        row("code into the fourth box", "______", 3, "123456", "123456", 5);
        row("code over a wrong one", "999999", 2, "123456", "123456", 5);
        row("spaces and dashes", "______", 4, " 123-456\n", "123456", 5);
        row("a message with Arabic-Indic digits", "______", 0, QString::fromUtf8("رمز التحقق: ١٢٣٤٥٦"),
            "123456", 5);
        // The first six of the eight digits are kept, and they start at box 0 although the paste
        // went into box 1.
        row("more than six digits", "______", 1, "12345678", "123456", 5);
        // Three digits go into boxes 1, 2 and 3, and the focus moves to box 4, the next one to
        // fill.
        row("three digits from the second box", "______", 1, "789", "_789__", 4);
        // From box 4 there is room for the 7 and the 8 only. The 9 is dropped and does not wrap
        // round to the start.
        row("three digits near the end", "123456", 4, "789", "123478", 5);
        // With no digit in the text, the old code and the focus both stay.
        row("no digits", "123456", 2, "abc", "123456", 2);
    }

    void pasteFillsTheBoxes() {
        QFETCH(QString, before);
        QFETCH(int, box);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        QFETCH(int, focus);
        AppFixture app;
        OtpCodeInput *input = openOtp(app, otpArgs(QStringLiteral("0791111111"), true))->codeInput();
        fillBoxes(input, before);
        input->box(box)->setFocus();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(input->box(box), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(boxes(input), after);
        QCOMPARE(focusedBox(input), focus);
    }

    // The edit menu's paste and a dropped text go the same way as the paste keys.
    void everyWayOfPastingFillsTheCode_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Ctrl+V") << QStringLiteral("keys");
        QTest::newRow("Shift+Insert") << QStringLiteral("insert");
        QTest::newRow("edit menu") << QStringLiteral("menu");
        QTest::newRow("drop") << QStringLiteral("drop");
    }

    void everyWayOfPastingFillsTheCode() {
        QFETCH(QString, way);
        AppFixture app;
        OtpCodeInput *input = openOtp(app, otpArgs(QStringLiteral("0791111111"), true))->codeInput();
        // The fourth box is used on purpose: a paste that started where it landed would leave
        // ___654 and not the whole code.
        QLineEdit *box = input->box(3);
        box->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("654321"));
        if (way == QLatin1String("keys")) {
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else if (way == QLatin1String("insert")) {
            QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        } else if (way == QLatin1String("menu")) {
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(box, &event);
            QMenu *menu = nullptr;
            // An open menu is a window of its own, so it is looked for among the top-level widgets
            // until one is visible.
            QVERIFY(AppFixture::waitFor([&] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible()) menu = m;
                return menu != nullptr;
            }));
            // The line edit's usual menu has more entries; here paste is the only one.
            QCOMPARE(menu->actions().size(), 1);
            QAction *paste = menu->actions().first();
            QCOMPARE(paste->text(), OtpCodeInput::kPasteText);
            QVERIFY(paste->isEnabled());
            // Triggering the action runs it without a click on the menu, so the menu has to be
            // closed by hand.
            paste->trigger();
            menu->close();
        } else {
            // The drag events keep a pointer to this data, so it has to live until both have been
            // sent.
            QMimeData data;
            data.setText(QStringLiteral("654321"));
            // A drop reaches the widget that accepted the drag's entry.
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &drop);
        }
        QCOMPARE(boxes(input), QStringLiteral("654321"));
        // The box that took the paste must end with its own digit and not with the whole text.
        QCOMPARE(box->text().size(), 1);
    }

    void incompleteCodeIsRefused() {
        AppFixture app;
        OtpScreen *page = openOtp(app, otpArgs(QStringLiteral("0791111111"), true));
        typeCode(app, QStringLiteral("12345"));
        AppFixture::click(page->verifyButton());
        QVERIFY(noticeShown(app, QStringLiteral("يرجى إدخال الحقل كاملًا ومحاولة التأكيد")));
        // Five digits are turned down by the page itself, and the server never hears of them.
        QCOMPARE(m_server->requests(QStringLiteral("/auth/register/verify")).size(), 0u);
    }

    void wrongCodeKeepsTheDigits() {
        const QString phone = pendingRegistration();
        const QString real = m_server->lastCode(phone);
        // The real code could happen to be 000000, and then 111111 is sent, so the code is sure to
        // be wrong.
        const QString wrong =
            real == QStringLiteral("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        AppFixture app;
        OtpScreen *page = openOtp(app, otpArgs(phone, true));
        typeCode(app, wrong);
        // Return in the last box must submit just as the verify button does.
        QTest::keyClick(app.root()->focusWidget(), Qt::Key_Return);
        QVERIFY(AppFixture::waitFor([&] { return !AppSnackbar::visibleMessages(app.root()).isEmpty(); }));
        // Read before the direct call further down, which posts to the same path and would take
        // the place of the page's own body.
        const Json sent = m_server->lastBody(QStringLiteral("/auth/register/verify"));
        QCOMPARE(text(sent, "phone"), phone);
        QCOMPARE(text(sent, "code"), wrong);
        QCOMPARE(app.top(), page);
        QCOMPARE(page->codeInput()->code(), wrong);
        QVERIFY(!page->isLoading());
        QVERIFY(!AuthHelper::loggedIn());
        // The notice is the server's own refusal text.
        const Json refusal = m_server
                                 ->call("POST", QStringLiteral("/auth/register/verify"),
                                        {{"phone", phone.toStdString()}, {"code", wrong.toStdString()}})
                                 .body;
        // The expected text comes from a second refusal of the same code, so the server's wording
        // is not copied into the test.
        QVERIFY(AppSnackbar::visibleMessages(app.root()).contains(text(refusal, "message")));
    }

    void automaticResendOnlyWhenAsked_data() {
        QTest::addColumn<bool>("autoResend");
        QTest::newRow("after registration") << false;
        QTest::newRow("after a pending sign-in") << true;
    }
    void automaticResendOnlyWhenAsked() {
        QFETCH(bool, autoResend);
        const QString phone = pendingRegistration();
        AppFixture app;
        OtpScreen *page = openOtp(app, otpArgs(phone, true, autoResend));
        // Shown again later (another page came and went): still at most one.
        page->hide();
        page->show();
        // Counting comes after the app is idle, so that a second resend set off by the new show
        // would be seen too.
        QVERIFY(app.waitUntilIdle());
        QVERIFY(AppFixture::waitFor([&] { return !page->isLoading(); }));
        QCOMPARE(m_server->requests(QStringLiteral("/auth/register/resend")).size(), autoResend ? 1u : 0u);
        if (autoResend)
            QVERIFY(AppFixture::waitFor([&] { return !AppSnackbar::visibleMessages(app.root()).isEmpty(); }));
    }

    void recoveryFlowHasNoCancelAndResendsTheRecovery() {
        AppFixture app;
        OtpScreen *page = openOtp(app, otpArgs(QStringLiteral("0790000001"), false));
        // In this flow there is no registration to cancel, so the button is not created at all,
        // not merely hidden.
        QVERIFY(!page->cancelButton());
        QVERIFY(!app.findByText(QStringLiteral("هل كتبت رقم الهاتف بشكل خاطئ؟ تعديل الرقم")));
        AppFixture::click(page->resendButton());
        QVERIFY(AppFixture::waitFor([&] { return !page->isLoading(); }));
        // Both counts matter: the same button must use the recovery path and leave the
        // registration path alone.
        QCOMPARE(m_server->requests(QStringLiteral("/auth/forgot-password/request")).size(), 1u);
        QCOMPARE(m_server->requests(QStringLiteral("/auth/register/resend")).size(), 0u);
        const Json sent = m_server->lastBody(QStringLiteral("/auth/forgot-password/request"));
        // The recovery request carries the phone under "identity", where the registration requests
        // use "phone".
        QCOMPARE(text(sent, "identity"), QStringLiteral("0790000001"));
    }

    void resendWithoutPhoneDoesNothing() {
        AppFixture app;
        // With no arguments the page still opens, but it has no number to send a code to.
        OtpScreen *page = openOtp(app, {});
        AppFixture::click(page->resendButton());
        // A count of zero proves nothing until the app has had time to send, hence the wait.
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(m_server->requests(QStringLiteral("/auth/register/resend")).size(), 0u);
        QCOMPARE(m_server->requests(QStringLiteral("/auth/forgot-password/request")).size(), 0u);
    }

    void cancellingARegistration() {
        const QString phone = pendingRegistration();
        AppFixture app;
        OtpScreen *page = openOtp(app, otpArgs(phone, true));
        QVERIFY(page->cancelButton());

        // The first round backs out and must change nothing; the second confirms.
        AppFixture::click(page->cancelButton());
        CancelRegistrationDialog *dialog = nullptr;
        // The assignment inside the condition is intended: it keeps the dialog for the lines below
        // and ends the wait once it is not null.
        QVERIFY(AppFixture::waitFor(
            [&] { return (dialog = app.root()->findChild<CancelRegistrationDialog *>()); }));
        QVERIFY(app.findByText(CancelRegistrationDialog::messageFor(phone), dialog));
        AppFixture::click(app.findByText(QStringLiteral("تراجع"), dialog));
        // The dialog must really be gone, or the search in the second round could find this old
        // one.
        QVERIFY(AppFixture::waitFor([&] { return !app.root()->findChild<CancelRegistrationDialog *>(); }));
        QCOMPARE(m_server->requests(QStringLiteral("/auth/register/cancel")).size(), 0u);
        QCOMPARE(app.top(), page);

        AppFixture::click(page->cancelButton());
        QVERIFY(AppFixture::waitFor(
            [&] { return (dialog = app.root()->findChild<CancelRegistrationDialog *>()); }));
        AppFixture::click(app.findByText(QStringLiteral("تأكيد وحذف"), dialog));
        QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::registration; }));
        // A depth of 1 means that registration took the place of the whole stack, so going back
        // cannot return to a code that is no longer valid.
        QCOMPARE(app.navigator()->depth(), 1);
        QVERIFY(noticeShown(app, QStringLiteral("تمت إعادة ضبط التسجيل بنجاح")));
        QCOMPARE(text(m_server->lastBody(QStringLiteral("/auth/register/cancel")), "phone"), phone);
        QVERIFY(!AuthHelper::loggedIn());
    }

    void failedCancellationShowsTheFixedError() {
        const QString phone = pendingRegistration();
        // The body says "down", but the page must show its own fixed text and not the server's,
        // unlike a refused code.
        m_server->addFault(QStringLiteral("/auth/register/cancel"), 500, Json{{"message", "down"}});
        AppFixture app;
        OtpScreen *page = openOtp(app, otpArgs(phone, true));
        AppFixture::click(page->cancelButton());
        CancelRegistrationDialog *dialog = nullptr;
        QVERIFY(AppFixture::waitFor(
            [&] { return (dialog = app.root()->findChild<CancelRegistrationDialog *>()); }));
        AppFixture::click(app.findByText(QStringLiteral("تأكيد وحذف"), dialog));
        QVERIFY(noticeShown(app, QStringLiteral("حدث خطأ غير متوقع، حاول مجدداً")));
        // The registration still exists on the server, so the student stays on the page and can
        // try again.
        QCOMPARE(app.top(), page);
        QVERIFY(!page->isLoading());
    }

    void pendingInstructorLandsHome() {
        const QString phone = freshPhone();
        m_server->createMember(phone, QStringLiteral("Secret@1"), QStringLiteral("Coach"),
                               QStringLiteral("كابتن"), QStringLiteral("معلق"));
        AppFixture app;
        // The account was made directly on the server, so the page is opened with autoResend to
        // have a code sent.
        OtpScreen *page = openOtp(app, otpArgs(phone, true, true));
        // The request is awaited first, because the page may not be loading yet just after it
        // opens. Only when the loading has ended as well is the new code read from the server.
        QVERIFY(AppFixture::waitFor(
            [&] { return !m_server->requests(QStringLiteral("/auth/register/resend")).empty(); }));
        QVERIFY(AppFixture::waitFor([&] { return !page->isLoading(); }));
        typeCode(app, m_server->lastCode(phone));
        AppFixture::click(page->verifyButton());
        QVERIFY(AppFixture::waitFor([&] { return app.top()->routeName() == Routes::home; }));
        QCOMPARE(app.navigator()->depth(), 1);
        // role() gives an optional, so the expected text is wrapped to compare values of one type.
        QCOMPARE(AuthHelper::role(), Opt(QStringLiteral("كابتن")));
    }

    void pageClosedDuringVerification() {
        const QString phone = pendingRegistration();
        const QString path = QStringLiteral("/auth/register/verify");
        // Set before the click, so the answer cannot slip through before the page is closed.
        m_server->holdAnswers(path);
        AppFixture app;
        OtpScreen *page = openOtp(app, otpArgs(phone, true));
        typeCode(app, m_server->lastCode(phone));
        AppFixture::click(page->verifyButton());
        QVERIFY(page->isLoading());
        QVERIFY(m_server->waitUntilHeld(path)); // the request is out
        // The code page may be destroyed here, so its pointer is not used again below.
        app.open(QStringLiteral("/elsewhere"));
        m_server->release(path);
        // The held answer accepts a correct code, which would normally lead on to another page.
        // Coming after its page was left, it must not move the student away from the new one.
        QVERIFY(app.waitForReplies(path));
        QCOMPARE(app.top()->routeName(), QStringLiteral("/elsewhere"));
        QCOMPARE(app.navigator()->depth(), 1);
    }
};

// Provides the main function and creates the application object that widgets, focus and the
// clipboard need.
QTEST_MAIN(TestOtp)
#include "tst_otp.moc"
