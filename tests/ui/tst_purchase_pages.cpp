// The card purchase end to end: the order, the payment methods, the receipt upload, the review of
// the request (on a clock the test moves), and the requests found again later.

#include "core/cache/auth_helper.h"
#include "core/cache/local_store.h"
#include "core/errors/load_failure.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/test_control.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/external_link.h"
#include "core/widgets/hover_scale_handler.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/overlay_host.h"
#include "core/widgets/sign_in_prompt.h"
#include "features/auth/pages/login_screen.h"
#include "features/purchase/models/delivery_order.h"
#include "features/purchase/pages/checkout_payment_methods_screen.h"
#include "features/purchase/pages/payment_receipt_upload_screen.h"
#include "features/purchase/pages/payment_verification_screen.h"
#include "features/purchase/pages/purchase_methods_screen.h"
#include "features/purchase/pages/purchase_requests_screen.h"
#include "features/purchase/purchase_routes.h"
#include "features/purchase/services/purchase_request_store.h"
#include "features/purchase/services/review_clock.h"
#include "features/purchase/widgets/digital_card.h"
#include "features/purchase/widgets/payment_method_card.h"
#include "features/purchase/widgets/receipt_area.h"
#include "features/purchase/widgets/receipt_chooser.h"
#include "features/shell/pages/scaffold_page.h"
#include "ui/app_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

using Json = TestServer::Json;
using namespace std::chrono_literals;

namespace {

// A picture the upload page accepts as a receipt, kept inline so that the tests need no data
// files. It also serves as the start of a file that must be refused for its size alone.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// A value that is not a string, such as null or a number, gives an empty string, because asking
// the JSON library for a std::string would throw there.
QString text(const Json &value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

// The text fields of the newest multipart request to "/payments", by name.
QMap<QString, QString> sentForm(TestServer &server) {
    // Inserting a name twice keeps the later value, so the size of the map counts distinct field
    // names, not parts.
    QMap<QString, QString> fields;
    // The object is const, so the bracket lookups below read without adding keys. A request must
    // therefore have reached "/payments" before this is called.
    const Json request = server.lastRequest(QStringLiteral("/payments"));
    for (const Json &part : request["body"]) {
        const QString name = text(part["name"]);
        // The receipt part has no "text", so its file name stands in: "proof_image" reads as
        // "receipt.png" in sendingTheRequest().
        fields.insert(name, part.contains("text") ? text(part["text"]) : text(part["filename"]));
    }
    return fields;
}

// Waits up to 5 s for a notice whose whole text equals `message`. Notices stay up for a minute
// during a test, so one shown earlier in the same test satisfies this too; wait for a different
// text when the order matters.
bool noticeShown(const QString &message) {
    return AppFixture::waitFor([&] { return AppSnackbar::visibleMessages().contains(message); }, 5000);
}

} // namespace

// One server runs for the whole class, while init() gives each test a newly created, signed-in
// member and a server without faults or recorded requests. The tests build their own AppFixture,
// open a page by route and drive its widgets, then check three sides: what the page shows, what
// the server received and what PurchaseRequestStore remembers for the member. The review tests
// also install a ManualReviewClock before the pages exist, so fifteen minutes pass in a few calls.
class TestPurchasePages : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    // Holds the receipts made by file() and is removed together with the test object. Tests reuse
    // names in it, and the later content replaces the earlier.
    QTemporaryDir m_files;
    // The member signed in last through signIn(), and the key for lookups in PurchaseRequestStore.
    // Signing in through the login page, as buyingStartsSignedIn() does, leaves it unchanged.
    QString m_memberId;
    // Shared by both places that make phone numbers, and raised before use, so no number comes up
    // twice on the one server that serves the whole run.
    int m_serial = 0;
    // The addresses handed to the opener installed in initTestCase(), in order. init() empties it,
    // so a test sees just its own.
    QList<QUrl> m_opened;

    // Writes `bytes` to a file and returns its path, or an empty string when opening or writing
    // fails. The QFile is closed as the function returns, so the content is on disk before the
    // page reads it.
    QString file(const QString &name, const QByteArray &bytes) {
        const QString path = m_files.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            return {};
        return path;
    }

    // A new student, signed in; returns the member id.
    QString signIn() {
        // The counter is padded to five digits: the first member gets 0797700001, the second
        // 0797700002.
        const QString phone = QStringLiteral("07977%1").arg(++m_serial, 5, 10, QLatin1Char('0'));
        const qint64 id =
            m_server->createMember(phone, QStringLiteral("Secret@123"), QStringLiteral("ليلى سالم"));
        AuthHelper::SignIn user;
        user.id = QString::number(id);
        user.name = QStringLiteral("ليلى سالم");
        user.phone = phone;
        user.role = QStringLiteral("طالب");
        // The token comes from signing in at the test server directly, so the client holds a
        // session that server issued without passing through the login page.
        user.token = QString::fromLatin1(m_server->signIn(phone, QStringLiteral("Secret@123")));
        // login() is a coroutine; waitFor() runs an event loop until it has finished, so the
        // member is signed in when signIn() returns.
        QCoro::waitFor(AuthHelper::login(user));
        m_memberId = user.id;
        return user.id;
    }

    // Waits for `route` to be on top and returns that page, or null when it does not arrive or is
    // of another type. Callers check the pointer before using it.
    template <typename Screen> Screen *top(AppFixture &app, const QString &route) {
        if (!app.waitForTop(route)) return nullptr;
        return qobject_cast<Screen *>(app.top());
    }

    // Opens the methods page and waits until loading has ended, which includes ending in a
    // failure: noMethodsToPayWith() relies on getting a page back then. Null means the page did
    // not open or kept loading.
    CheckoutPaymentMethodsScreen *loadedMethods(AppFixture &app, const QVariantMap &args = {}) {
        auto *page = qobject_cast<CheckoutPaymentMethodsScreen *>(app.open(Routes::checkoutMethods, args));
        if (!page || !AppFixture::waitFor([page] { return !page->isLoading(); })) return nullptr;
        return page;
    }

    // Opens the upload page directly with a ready order and method 1, skipping the two pages
    // before it. Subject, university and address stay unset, which is why the sent form has an
    // empty subject. `amount` is text, so a test can pass something that is no number.
    PaymentReceiptUploadScreen *uploadPage(AppFixture &app, const QString &amount = QStringLiteral("20")) {
        CardOrder order;
        order.couponType = QStringLiteral("بطاقة VIP");
        order.amount = amount;
        order.studentName = QStringLiteral("ليلى سالم");
        order.phone = QStringLiteral("0791234567");
        order.governorate = QStringLiteral("إربد");
        return qobject_cast<PaymentReceiptUploadScreen *>(app.open(
            Routes::checkoutUpload, PurchaseRoute::uploadArguments(order, 1, QStringLiteral("كليك (CliQ)"))));
    }

    // Fills the upload page with a good sender and `receipt` (chosen through the stand-in dialog).
    bool fillUpload(PaymentReceiptUploadScreen *page, const QString &receipt) {
        page->senderNameField()->setText(QStringLiteral("أحمد محمد علي"));
        page->senderNumberField()->setText(QStringLiteral("0791111111"));
        ReceiptChooser::setStandIn([receipt] { return std::optional(receipt); });
        // The spy exists before the click, so a choice that finishes during the click is counted
        // as well.
        QSignalSpy chosen(page, &PaymentReceiptUploadScreen::receiptChoiceFinished);
        page->receiptArea()->click();
        // wait() reports only signals that arrive after it starts, hence the look at the count
        // first. True means that the choice has ended, not that the receipt was accepted: refused
        // files end it too.
        return chosen.count() > 0 || chosen.wait(5000);
    }

    // Sends a request as the upload page does and returns its id (the verification page on top).
    qint64 submitThroughTheUploadPage(AppFixture &app) {
        // Any step that fails makes the result 0, so callers test for an id above 0 before they go
        // on.
        PaymentReceiptUploadScreen *page = uploadPage(app);
        if (!page || !fillUpload(page, file(QStringLiteral("receipt.png"), kPng))) return 0;
        AppFixture::click(page->sendButton());
        auto *verification = top<PaymentVerificationScreen>(app, Routes::checkoutVerification);
        // requestId() is optional; a verification page without one counts as a failure here.
        return verification && verification->requestId() ? *verification->requestId() : 0;
    }

    QString statusPath(qint64 id) { return QStringLiteral("/payments/%1").arg(id); }

    // Moves the review on by `polls` polling steps of 5 s, each poll answered before the next.
    bool pollSteps(ManualReviewClock &clock, qint64 request, int polls) {
        // Replies already finished are counted first, so step i is done when the total reaches
        // before + i. With 1 reply in and 179 steps, the last wait is for 180. No poll may be
        // under way at the call, or its late reply would be taken for that of the first step.
        const int before = AppFixture::finishedReplies(statusPath(request));
        for (int i = 1; i <= polls; ++i) {
            clock.advance(5s);
            if (!AppFixture::waitForReplies(statusPath(request), before + i)) return false;
        }
        return true;
    }
    // Counts what the server received, whereas pollSteps() counts replies finished in the client.
    // Let the client go idle before comparing, or a request still on its way is missed.
    int statusRequests(qint64 id) { return int(m_server->requests(statusPath(id)).size()); }

private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        // Started once for the whole class; what one test leaves in it is cleared by init() before
        // the next.
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        QVERIFY(m_files.isValid());
        // Replaces the real opener, so no browser or chat program starts during the tests.
        // Returning true tells the caller that the address was opened.
        ExternalLink::setOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }
    // The opener captured this object, so it is replaced by an empty one before the object goes
    // away.
    void cleanupTestCase() { ExternalLink::setOpener({}); }
    void init() {
        m_opened.clear();
        AppFixture::initTest();
        // A minute outlasts the waits in noticeShown(), so a notice cannot vanish before the test
        // looks for it.
        AppSnackbar::setDisplayDuration(60000);
        // A fault that the previous test set without using it up would otherwise answer this
        // test's requests.
        m_server->clearFaults();
        m_server->clearRequests();
        // A new member has no remembered requests, so tests can expect exact counts from the
        // store.
        signIn();
    }
    void cleanup() { AppSnackbar::setDisplayDuration(0); }

    // ---- the order ----

    void confirmation_data() {
        // `way` is both the index of the button and the value of the page's enum: 0 library, 1
        // electronic, 2 delivery. An empty `notice` marks the row that must move on to the payment
        // methods.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no name") << ""
                                 << "0791234567" << 1 << PurchaseMethodsScreen::kMissingContact;
        QTest::newRow("no phone") << "ليلى"
                                  << "" << 1 << PurchaseMethodsScreen::kMissingContact;
        QTest::newRow("library") << "ليلى"
                                 << "0791234567" << 0 << PurchaseMethodsScreen::kLibraryNotice;
        QTest::newRow("delivery") << "ليلى"
                                  << "0791234567" << 2 << PurchaseMethodsScreen::kDeliveryNotice;
        // Two spaces and one space are not empty, so the check for missing contact lets them
        // through and they reach the next page untrimmed.
        QTest::newRow("spaces pass on as typed") << "  "
                                                 << " " << 1 << QString();
    }
    void confirmation() {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(int, way);
        QFETCH(QString, notice);
        AppFixture app({420, 800});
        auto *page = qobject_cast<PurchaseMethodsScreen *>(app.open(Routes::purchase));
        QVERIFY(page);
        // Electronic payment is chosen from the start, so a student who touches no button goes on
        // to the payment methods.
        QCOMPARE(page->chosenWay(), int(PurchaseMethodsScreen::Electronic));
        page->studentNameField()->setText(name);
        page->phoneField()->setText(phone);
        page->wayButtons()[way]->click();
        QCOMPARE(page->chosenWay(), way);
        AppFixture::click(page->confirmButton());
        if (!notice.isEmpty()) {
            QVERIFY(noticeShown(notice));
            // A notice means the purchase did not move on: the same page must still be on top.
            QCOMPARE(app.top(), page);
            QCOMPARE(page->studentNameField()->text(), name); // nothing typed is lost
            // Delivery opens the support chat with the order; nothing else opens anything.
            if (way == PurchaseMethodsScreen::Delivery) {
                QCOMPARE(m_opened.size(), 1);
                // 0790000000 is the support number the test server gives in its settings.
                // chatAddress() returns an optional, which is dereferenced here because that
                // number is a usable one.
                QCOMPARE(m_opened.first(),
                         *DeliveryOrder::chatAddress(QStringLiteral("0790000000"), page->order()));
            } else {
                QVERIFY(m_opened.isEmpty());
            }
            return;
        }
        auto *methods = top<CheckoutPaymentMethodsScreen>(app, Routes::checkoutMethods);
        QVERIFY(methods);
        QCOMPARE(methods->order().studentName, name);
        QCOMPARE(methods->order().phone, phone);
        QCOMPARE(methods->order().governorate, QString()); // none chosen
    }

    // Without a usable support number nothing is claimed: an error, and no chat opened.
    void deliveryWithoutAUsableNumber_data() {
        // The phone column holds what the server's settings will answer. "-" is a marker for the
        // row where the settings request itself fails, not a phone value.
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no number") << QString() << PurchaseMethodsScreen::kDeliveryNoNumber;
        // Text that holds no number must be treated like an empty one, not turned into a chat
        // address.
        QTest::newRow("not a number")
            << QStringLiteral("غير متوفر") << PurchaseMethodsScreen::kDeliveryNoNumber;
        QTest::newRow("settings unreachable") << QStringLiteral("-") << LoadFailures::kServerFailed;
    }
    void deliveryWithoutAUsableNumber() {
        QFETCH(QString, phone);
        QFETCH(QString, notice);
        // The setting is changed before the page opens, so the page cannot have read the usable
        // number earlier.
        if (phone == QLatin1String("-"))
            m_server->addFault(QStringLiteral("/settings"), 500);
        else
            m_server->addFault(QStringLiteral("/settings"), 200, Json{{"phone", phone.toStdString()}});
        AppFixture app({1280, 800});
        auto *page = qobject_cast<PurchaseMethodsScreen *>(app.open(Routes::purchase));
        QVERIFY(page);
        page->studentNameField()->setText(QStringLiteral("ليلى"));
        page->phoneField()->setText(QStringLiteral("0791234567"));
        page->chooseWay(PurchaseMethodsScreen::Delivery);
        AppFixture::click(page->confirmButton());
        QVERIFY(noticeShown(notice));
        // The delivery notice would claim that a chat was opened, so besides the error being shown
        // it must be absent.
        QVERIFY(!AppSnackbar::visibleMessages(app.root()).contains(PurchaseMethodsScreen::kDeliveryNotice));
        QVERIFY(m_opened.isEmpty());
    }

    // A visitor is asked to sign in before buying, and comes back to the page (for the same
    // course) once signed in; "إلغاء" leaves the page.
    void buyingStartsSignedIn() {
        // init() has signed a member in, so the visitor has to be made by signing out.
        QCoro::waitFor(AuthHelper::logout());
        AppFixture app({1280, 800});
        app.open(Routes::home);
        // Pushed on top of the home page, not opened alone, so there is a page to return to at the
        // end of the test.
        app.push(Routes::purchase, {{PurchaseRoute::kCourseId, 3}});
        SignInPrompt *prompt = nullptr;
        // The prompt may appear some time after the page, so the lookup is repeated; the lambda
        // stores the widget it finds in `prompt` for the lines that follow.
        QVERIFY(AppFixture::waitFor(
            [&] { return (prompt = app.root()->findChild<SignInPrompt *>()) && prompt->isVisible(); }));
        AppFixture::click(prompt->signInButton());
        QVERIFY(app.waitForTop(Routes::login));
        auto *login = qobject_cast<LoginScreen *>(app.top());
        QVERIFY(login);
        // The prefix differs from the one in signIn() and the counter is shared, so this number
        // cannot clash with an existing member.
        const QString phone = QStringLiteral("07988%1").arg(++m_serial, 5, 10, QLatin1Char('0'));
        m_server->createMember(phone, QStringLiteral("Secret@123"), QStringLiteral("سلمى"));
        login->phoneField()->setText(phone);
        login->passwordField()->setText(QStringLiteral("Secret@123"));
        AppFixture::click(login->signInButton());
        QVERIFY(app.waitForTop(Routes::purchase));
        // The course id passed to the push above must survive the trip through the login page.
        QCOMPARE(app.top()->arguments().value(PurchaseRoute::kCourseId).toLongLong(), 3);
        QVERIFY(AppFixture::waitUntilIdle());
        // The prompt may have been deleted or merely hidden; both count as gone.
        QVERIFY(!app.root()->findChild<SignInPrompt *>() ||
                !app.root()->findChild<SignInPrompt *>()->isVisible());
        // Back leads where the purchase was asked from.
        QVERIFY(app.navigator()->canPop());
    }
    void cancellingTheSignInPromptLeavesThePage() {
        QCoro::waitFor(AuthHelper::logout());
        AppFixture app({1280, 800});
        app.open(Routes::home);
        app.push(Routes::purchase);
        SignInPrompt *prompt = nullptr;
        QVERIFY(AppFixture::waitFor(
            [&] { return (prompt = app.root()->findChild<SignInPrompt *>()) && prompt->isVisible(); }));
        AppFixture::click(prompt->cancelButton());
        QVERIFY(app.waitForTop(Routes::home));
        // Cancelling must leave no trace on the server either.
        QVERIFY(m_server->requests(QStringLiteral("/payments")).empty());
    }

    // The whole order travels on; the VIP card costs 20.
    void orderDataReachTheMethodsPage() {
        AppFixture app;
        auto *page = qobject_cast<PurchaseMethodsScreen *>(app.open(Routes::purchase));
        QVERIFY(page);
        QVERIFY(!page->isNarrow());
        // Typed as key presses, with a trailing space that must arrive in the order as it stands.
        AppFixture::type(page->studentNameField(), QStringLiteral("ليلى سالم "));
        page->subjectField()->setText(QStringLiteral("فيزياء"));
        page->universityField()->setText(QStringLiteral("الأردنية"));
        page->phoneField()->setText(QStringLiteral("0791234567"));
        // Index 1 is the governorate expected below as "إربد"; changing the order of the list
        // breaks this test.
        page->governorateBox()->setCurrentIndex(1);
        page->addressField()->setPlainText(QStringLiteral("شارع الجامعة"));
        // Index 2 selects the VIP card, which fixes both the card type and the amount of 20 in the
        // expected order.
        page->categoryBox()->setCurrentIndex(2);
        page->confirm();
        auto *methods = top<CheckoutPaymentMethodsScreen>(app, Routes::checkoutMethods);
        QVERIFY(methods);
        CardOrder expected;
        expected.couponType = QStringLiteral("بطاقة VIP");
        expected.amount = QStringLiteral("20");
        expected.studentName = QStringLiteral("ليلى سالم ");
        expected.subject = QStringLiteral("فيزياء");
        expected.university = QStringLiteral("الأردنية");
        expected.phone = QStringLiteral("0791234567");
        expected.governorate = QStringLiteral("إربد");
        expected.address = QStringLiteral("شارع الجامعة");
        QCOMPARE(methods->order(), expected);
        // The summary and its accessible name are read after the load has ended, when the page has
        // settled.
        QVERIFY(AppFixture::waitFor([methods] { return !methods->isLoading(); }));
        QCOMPARE(methods->summaryText(), QStringLiteral("بطاقة VIP - 20 دينار"));
        QCOMPARE(methods->summaryLabel()->accessibleName(), methods->summaryText());
    }

    // At 1280 pixels the ways stand in one row. At 600 the first two share a row and the third
    // goes below them.
    void waysFollowTheWidth() {
        AppFixture app({1280, 800});
        auto *page = qobject_cast<PurchaseMethodsScreen *>(app.open(Routes::purchase));
        QVERIFY(page);
        const auto ways = page->wayButtons();
        QCOMPARE(ways[0]->y(), ways[2]->y());
        app.resize({600, 800});
        // The layout follows the resize through events, so the narrow state and the new positions
        // are waited for.
        QTRY_VERIFY(page->isNarrow());
        QTRY_VERIFY(ways[2]->y() > ways[0]->y());
        QCOMPARE(ways[0]->y(), ways[1]->y());
        // The third way spans the whole row. The factor of one and a half tells that from an equal
        // column: next to a first way of 200 pixels it has to be wider than 300.
        QVERIFY(ways[2]->width() > ways[0]->width() * 3 / 2);
        // Right to left: the first way stands at the reading start.
        QVERIFY(ways[0]->x() > ways[1]->x());
    }

    // ---- the payment methods ----

    void methodsWithoutArgumentsAndTheInertButton() {
        // Opened without an order, the page still works with placeholders. The test then follows
        // one method from the list through choosing and copying to the upload page.
        AppFixture app;
        CheckoutPaymentMethodsScreen *page = loadedMethods(app);
        QVERIFY(page);
        QCOMPARE(page->summaryText(), QStringLiteral("غير محدد - 0 دينار"));
        // The demo server offers three active methods and one that is not.
        QCOMPARE(page->methods().size(), 3);
        for (const PaymentMethodModel &method : page->methods())
            QVERIFY(method.isActive());
        // Nothing is chosen yet, so the button is disabled and a click on it must leave the page
        // on top.
        QVERIFY(!page->continueButton()->isEnabled());
        AppFixture::click(page->continueButton());
        QCOMPARE(app.top(), page);

        // The second card is used so that the choice cannot be confused with a first card picked
        // by default.
        PaymentMethodCard *card = page->cards()[1];
        QVERIFY(!card->detailsPart()->isVisible());
        AppFixture::click(card->chooseButton());
        QCOMPARE(page->chosenMethodId(), card->method().id());
        QVERIFY(card->isChosen() && !page->cards()[0]->isChosen());
        // The details are not shown until the card is chosen and may take a moment to unfold. The
        // height check on the next line makes sure the copy button has real room and is not
        // squeezed flat.
        QTRY_VERIFY(card->detailsPart()->isVisible());
        QTRY_VERIFY(card->copyButton()->isVisible() && card->copyButton()->height() > 10);
        // Cleared first, so text left from an earlier copy cannot pass for this one.
        QGuiApplication::clipboard()->clear();
        AppFixture::click(card->copyButton());
        QCOMPARE(QGuiApplication::clipboard()->text(), card->method().details());
        QVERIFY(noticeShown(CheckoutPaymentMethodsScreen::kCopied));

        QVERIFY(page->continueButton()->isEnabled());
        AppFixture::click(page->continueButton());
        auto *upload = top<PaymentReceiptUploadScreen>(app, Routes::checkoutUpload);
        QVERIFY(upload);
        // The id and name of the chosen method travel in the page arguments, next to the order
        // with its placeholder category.
        QCOMPARE(upload->arguments().methodId, card->method().id());
        QCOMPARE(upload->arguments().methodName, card->method().name());
        QCOMPARE(upload->arguments().order.couponType, CardOrder::kUnknownCategory);
    }

    void methodPictures() {
        const QString origin = m_server->origin();
        Json methods = Json::array();
        // Adds one method to the answer. `active` is plain JSON, so a row can send a number, a
        // boolean or a text where the usual value is 1.
        const auto add = [&](qint64 id, const Json &icon, const Json &active = 1) {
            methods.push_back({{"id", id},
                               {"name", "طريقة " + std::to_string(id)},
                               {"details", "ACC"},
                               {"icon", icon},
                               {"is_active", active}});
        };
        // The rows cover a full address, a path from the server root, a relative path without a
        // leading slash, null, a file that does not exist, and then two values of "is_active" that
        // do not count as active.
        add(1, QString(origin + QStringLiteral("/uploads/seed/payment-1.png")).toStdString());
        add(2, "/uploads/seed/payment-2.png");
        add(3, "icons/payment-3.png");
        add(4, nullptr);
        add(5, QString(origin + QStringLiteral("/uploads/missing.png")).toStdString());
        add(6, "/uploads/seed/payment-1.png", false);
        add(7, "/uploads/seed/payment-1.png", "1");
        m_server->addFault(QStringLiteral("/payment-methods"), 200, methods);
        AppFixture app;
        CheckoutPaymentMethodsScreen *page = loadedMethods(app);
        QVERIFY(page);
        // Seven methods are sent and the last two are dropped, so cards 0 to 4 match ids 1 to 5.
        QCOMPARE(page->cards().size(), 5); // false and the text "1" are not active
        // A path that starts with a slash is completed with the server's origin, which is what
        // lets method 2 show its own picture.
        QCOMPARE(PaymentMethodCard::pictureAddress(QStringLiteral("/uploads/x.png")),
                 std::optional(origin + QStringLiteral("/uploads/x.png")));
        const QList<PaymentMethodCard *> cards = page->cards();
        QVERIFY(!cards[0]->showsGenericPicture());
        QVERIFY(!cards[1]->showsGenericPicture());
        // Checked without waiting: a relative path and a null leave no address to load, so the
        // generic symbol is there from the start.
        QVERIFY(cards[2]->showsGenericPicture());
        QVERIFY(cards[3]->showsGenericPicture());
        // A picture that cannot be had gives way to the generic symbol.
        QTRY_VERIFY_WITH_TIMEOUT(cards[4]->showsGenericPicture(), 10000);
        // Asked again after the wait above, so a picture that failed late would show up here too.
        QVERIFY(!cards[0]->showsGenericPicture());
    }

    void noMethodsToPayWith_data() {
        // The row names matter: the test compares the current tag with "only inactive" to decide
        // which message the page must show.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("only inactive") << 200 << QByteArray(R"([{"id": 3, "name": "x", "is_active": 0}])");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message": "boom"})");
        // This method is active but has no name, so it cannot be read. It counts as a failed load,
        // not as an empty list.
        QTest::newRow("unreadable method") << 200 << QByteArray(R"([{"id": 3, "is_active": 1}])");
    }
    void noMethodsToPayWith() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_server->addFault(QStringLiteral("/payment-methods"), status, Json::parse(body.toStdString()));
        AppFixture app;
        CheckoutPaymentMethodsScreen *page = loadedMethods(app);
        QVERIFY(page);
        QVERIFY(page->cards().isEmpty());
        // "None" only when the list arrived; a failed load says why, with a retry.
        QCOMPARE(page->noMethodsLabel()->isVisible(), QByteArray(QTest::currentDataTag()) == "only inactive");
        QCOMPARE(page->loadState()->isFailed(), QByteArray(QTest::currentDataTag()) != "only inactive");
        QVERIFY(!page->continueButton()->isEnabled());
        // The failure is told within the page, so no passing notice may repeat it.
        QVERIFY(AppSnackbar::visibleMessages().isEmpty());
    }

    // ---- the receipt upload ----

    void fieldChecks_data() {
        // An empty error column means that the field is accepted. "079" passes as a number, so
        // these rows ask for its presence and not its length.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("numberError");
        QTest::newRow("empty") << ""
                               << "" << PaymentReceiptUploadScreen::kNameMissing
                               << PaymentReceiptUploadScreen::kNumberMissing;
        QTest::newRow("one word") << "أحمد"
                                  << "079" << PaymentReceiptUploadScreen::kNameIncomplete << QString();
        // Spaces around a single word must not make it count as two.
        QTest::newRow("one word in spaces")
            << "  أحمد "
            << "079" << PaymentReceiptUploadScreen::kNameIncomplete << QString();
    }
    void fieldChecks() {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QString, nameError);
        QFETCH(QString, numberError);
        AppFixture app;
        PaymentReceiptUploadScreen *page = uploadPage(app);
        // The page is filled properly first, because the send button stays disabled without a
        // receipt; the two fields are then overwritten with the values under test.
        QVERIFY(page && fillUpload(page, file(QStringLiteral("r.png"), kPng)));
        page->senderNameField()->setText(name);
        page->senderNumberField()->setText(number);
        AppFixture::click(page->sendButton());
        QCOMPARE(page->senderNameField()->errorText(), nameError);
        QCOMPARE(page->senderNumberField()->errorText(), numberError);
        // Waiting until the client is idle gives a request sent by mistake time to reach the
        // server, so the zero below means something.
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(m_server->requests(QStringLiteral("/payments")).size(), size_t(0));
        QCOMPARE(app.top(), page);
    }

    // A receipt that cannot be sent is refused at once and the earlier one stays; so does a cancel.
    void receiptChoice() {
        AppFixture app;
        PaymentReceiptUploadScreen *page = uploadPage(app);
        QVERIFY(page);
        QVERIFY(!page->sendButton()->isEnabled()); // no receipt yet
        QCOMPARE(page->receiptArea()->state(), ReceiptArea::State::Empty);
        QVERIFY(fillUpload(page, file(QStringLiteral("first.png"), kPng)));
        QCOMPARE(page->receiptArea()->state(), ReceiptArea::State::Chosen);
        QCOMPARE(page->receiptArea()->fileName(), QStringLiteral("first.png"));
        // The thumbnail may be ready later than the file name, so it is waited for.
        QTRY_VERIFY(page->receiptArea()->hasThumbnail());
        QVERIFY(page->sendButton()->isEnabled());

        // The first file begins as a real picture and grows past the limit with 6 MiB of filler,
        // so its size is what gets it refused. The second is small and named .png but holds text,
        // so the content decides and not the name.
        const struct {
            QString path;
            QString notice;
        } refused[] = {
            {file(QStringLiteral("big.png"), kPng + QByteArray(6 * 1024 * 1024, 'x')),
             ReceiptFile::kTooLarge},
            {file(QStringLiteral("text.png"), "not a picture at all"), ReceiptFile::kNotAPicture},
        };
        for (const auto &r : refused) {
            // fillUpload() returns true here as well, since a refused choice also ends with
            // receiptChoiceFinished.
            QVERIFY(fillUpload(page, r.path));
            QVERIFY(noticeShown(r.notice));
            QCOMPARE(page->receipt()->fileName(), QStringLiteral("first.png"));
        }
        // An empty optional is what the chooser gives when the dialog is cancelled.
        ReceiptChooser::setStandIn([] { return std::nullopt; });
        QSignalSpy chosen(page, &PaymentReceiptUploadScreen::receiptChoiceFinished);
        page->receiptArea()->changeButton()->click();
        QVERIFY(chosen.count() > 0 || chosen.wait(5000));
        QCOMPARE(page->receiptArea()->fileName(), QStringLiteral("first.png"));
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(m_server->requests(QStringLiteral("/payments")).size(), size_t(0));
    }

    // The page is opened without arguments and so knows no payment method. The first send lacks
    // the receipt as well and reports that; once a receipt is chosen, the missing method is
    // reported.
    void missingMethodOrReceipt() {
        AppFixture app;
        auto *page = qobject_cast<PaymentReceiptUploadScreen *>(app.open(Routes::checkoutUpload));
        QVERIFY(page);
        page->senderNameField()->setText(QStringLiteral("أحمد علي"));
        page->senderNumberField()->setText(QStringLiteral("079"));
        QSignalSpy finished(page, &PaymentReceiptUploadScreen::sendFinished);
        page->send(); // the button is inert without a receipt; the page still says why
        QVERIFY(noticeShown(PaymentReceiptUploadScreen::kNoReceipt));
        QVERIFY(fillUpload(page, file(QStringLiteral("r.png"), kPng)));
        // fillUpload() has written its own sender name, which this replaces with a valid one of
        // two words.
        page->senderNameField()->setText(QStringLiteral("أحمد علي"));
        AppFixture::click(page->sendButton());
        QVERIFY(noticeShown(PaymentReceiptUploadScreen::kNoMethod));
        // sendFinished comes even when a check stops the send before anything goes out, so both
        // attempts count.
        QCOMPARE(finished.count(), 2);
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(m_server->requests(QStringLiteral("/payments")).size(), size_t(0));
    }

    // The request carries the order and the sender as typed, the amount as a real, and the receipt;
    // a second press while it runs sends nothing more; the page gives way to the verification page.
    void sendingTheRequest() {
        AppFixture app;
        PaymentReceiptUploadScreen *page = uploadPage(app);
        QVERIFY(page && fillUpload(page, file(QStringLiteral("receipt.png"), kPng)));
        page->senderNameField()->setText(QStringLiteral(" أحمد محمد "));
        // Holding the answer keeps the page in its submitting state for as long as the checks
        // need; without it the reply could arrive before the second press.
        m_server->holdAnswers(QStringLiteral("/payments"), QStringLiteral("POST"));
        AppFixture::click(page->sendButton());
        QVERIFY(m_server->waitUntilHeld(QStringLiteral("/payments")));
        QVERIFY(page->isSubmitting());
        QCOMPARE(page->receiptArea()->state(), ReceiptArea::State::Submitting);
        AppFixture::click(page->sendButton());
        page->send();
        page->receiptArea()->click();
        m_server->release(QStringLiteral("/payments"));

        auto *verification = top<PaymentVerificationScreen>(app, Routes::checkoutVerification);
        QVERIFY(verification);
        // One request in spite of the further attempts above.
        QCOMPARE(m_server->requests(QStringLiteral("/payments")).size(), size_t(1));
        const QMap<QString, QString> form = sentForm(*m_server);
        // The order holds "20" as text; the form carries it as a real number, "20.0".
        QCOMPARE(form.value("amount"), QStringLiteral("20.0"));
        QCOMPARE(form.value("coupon_type"), QStringLiteral("بطاقة VIP"));
        QCOMPARE(form.value("sender_name"), QStringLiteral(" أحمد محمد "));
        QCOMPARE(form.value("governorate"), QStringLiteral("إربد"));
        // value() gives an empty string both for an empty field and for a missing one, so the
        // count of 12 names below is what notices a dropped field.
        QCOMPARE(form.value("subject"), QString());
        QCOMPARE(form.value("proof_image"), QStringLiteral("receipt.png"));
        QCOMPARE(form.keys().size(), 12);
        // The upload page is gone: back does not lead to it.
        QVERIFY(!app.navigator()->canPop() || app.navigator()->pages().size() == 1);
        // The request is remembered under the member and the id the server gave, which is how the
        // list of requests finds it later.
        const auto remembered =
            PurchaseRequestStore::instance()->find(m_memberId, *verification->requestId());
        QVERIFY(remembered);
        QCOMPARE(remembered->couponType, QStringLiteral("بطاقة VIP"));
        QCOMPARE(remembered->methodName, QStringLiteral("كليك (CliQ)"));
    }

    // An amount that is not a number goes as 0.0, which the server refuses with its own words.
    void amountThatIsNotANumber() {
        AppFixture app;
        PaymentReceiptUploadScreen *page = uploadPage(app, QStringLiteral("عشرون"));
        QVERIFY(page && fillUpload(page, file(QStringLiteral("receipt.png"), kPng)));
        // The spy is in place before the click, so the end of the send cannot slip past it.
        QSignalSpy finished(page, &PaymentReceiptUploadScreen::sendFinished);
        AppFixture::click(page->sendButton());
        QVERIFY(finished.wait(10000));
        QCOMPARE(sentForm(*m_server).value("amount"), QStringLiteral("0.0"));
        // The notice is the page's own opening words followed directly by the message from the
        // server.
        QVERIFY(
            noticeShown(PaymentReceiptUploadScreen::kSendFailed + QStringLiteral("قيمة المبلغ غير صالحة")));
    }

    void refusedRequestKeepsEverything() {
        AppFixture app;
        PaymentReceiptUploadScreen *page = uploadPage(app);
        QVERIFY(page && fillUpload(page, file(QStringLiteral("receipt.png"), kPng)));
        // The last argument limits the refusal to one POST, so the second press at the end reaches
        // the server's normal handling.
        m_server->addFault(
            QStringLiteral("/payments"), 400,
            {{"message", "وسيلة الدفع غير متاحة حالياً"}, {"errorCode", "PAYMENT_METHOD_INACTIVE"}},
            QStringLiteral("POST"), 1);
        QSignalSpy finished(page, &PaymentReceiptUploadScreen::sendFinished);
        AppFixture::click(page->sendButton());
        QVERIFY(finished.wait(10000));
        QVERIFY(noticeShown(PaymentReceiptUploadScreen::kSendFailed +
                            QStringLiteral("وسيلة الدفع غير متاحة حالياً")));
        QCOMPARE(app.top(), page);
        QCOMPARE(page->senderNameField()->text(), QStringLiteral("أحمد محمد علي"));
        QCOMPARE(page->receiptArea()->state(), ReceiptArea::State::Chosen);
        // Nothing is remembered for a refused request, since there is no request to follow.
        QVERIFY(PurchaseRequestStore::instance()->requests(m_memberId).isEmpty());
        // And the student can send again.
        AppFixture::click(page->sendButton());
        QVERIFY(top<PaymentVerificationScreen>(app, Routes::checkoutVerification));
    }

    // ---- the review ----

    // Polls every 5 s from 5 s on; a status other than the two fixed words keeps waiting; an
    // approval reveals the code and ends every request.
    void reviewUntilApproved() {
        // Declared before the app, the clock is destroyed after it, so the pages never outlive the
        // clock they run on. It is made current before a page is opened, which is when the review
        // starts to use it.
        ManualReviewClock clock;
        ReviewClock::setCurrent(&clock);
        AppFixture app;
        const qint64 request = submitThroughTheUploadPage(app);
        QVERIFY(request > 0);
        auto *page = qobject_cast<PaymentVerificationScreen *>(app.top());
        QCOMPARE(page->remainingText(), QStringLiteral("15:00"));
        QVERIFY(app.waitUntilIdle());
        // One millisecond short of the first poll. 895.001 s remain and are shown rounded up to
        // 896 s, which reads 14:56.
        clock.advance(4999ms);
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(statusRequests(request), 0);
        QCOMPARE(page->remainingText(), QStringLiteral("14:56"));
        // Answers a single poll with a word that is neither approval nor rejection; the next poll
        // gets the server's real status.
        m_server->addFault(statusPath(request), 200, {{"status", "pending"}}, QStringLiteral("GET"), 1);
        clock.advance(1ms);
        QVERIFY(app.waitForReplies(statusPath(request)));
        QCOMPARE(page->state(), PaymentVerificationScreen::State::Waiting);
        QVERIFY(page->isPolling());

        // Approved after the first poll was answered, so the poll at 10 s is the one that brings
        // the code.
        const QString code = m_server->approvePayment(request);
        clock.advance(5s);
        QVERIFY(app.waitForReplies(statusPath(request), 2));
        // The reply is counted when it has finished, and the page may handle it slightly later,
        // hence the waiting comparison.
        QTRY_COMPARE(page->state(), PaymentVerificationScreen::State::Success);
        QCOMPARE(page->cardCode(), std::optional(code));
        QCOMPARE(page->digitalCard()->shownCode(), code);
        QVERIFY(!page->isPolling() && !page->isCountingDown());
        const QString stopped = page->remainingText();
        // A minute would hold twelve more polls; the count must stay at 2 and the shown time must
        // stand still.
        clock.advance(60s);
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(statusRequests(request), 2);
        QCOMPARE(page->remainingText(), stopped);
        QCOMPARE(PurchaseRequestStore::instance()->find(m_memberId, request)->state,
                 PurchaseRequestStore::State::Approved);

        QGuiApplication::clipboard()->clear();
        AppFixture::click(page->digitalCard()->copyButton());
        QCOMPARE(QGuiApplication::clipboard()->text(), code);
        QVERIFY(noticeShown(PaymentVerificationScreen::kCopied));
        // The code never reaches the disk.
        for (const QString &name : QDir(PurchaseRequestStore::folder()).entryList(QDir::Files)) {
            QFile stored(QDir(PurchaseRequestStore::folder()).filePath(name));
            QVERIFY(stored.open(QIODevice::ReadOnly));
            QVERIFY(!stored.readAll().contains(code.toUtf8()));
        }
    }

    // An approval read by the poll that goes out as the clock shows 00:01 wins over the time-out.
    void approvalAtTheLastSecondWins() {
        ManualReviewClock clock;
        ReviewClock::setCurrent(&clock);
        AppFixture app;
        const qint64 request = submitThroughTheUploadPage(app);
        QVERIFY(request > 0);
        auto *page = qobject_cast<PaymentVerificationScreen *>(app.top());
        QVERIFY(app.waitUntilIdle());
        // 179 polls of 5 s make 895 s; the 4 s that follow lead to 899 s of 900, shown as 00:01.
        QVERIFY(pollSteps(clock, request, 179));
        clock.advance(4s);
        QCOMPARE(page->remainingText(), QStringLiteral("00:01"));
        QCOMPARE(page->state(), PaymentVerificationScreen::State::Waiting);
        // Poll 179 has been answered by now, so the approval can reach the page only through the
        // last poll.
        m_server->approvePayment(request);
        clock.advance(1s); // the window ends, and the 180th poll still goes out
        QCOMPARE(page->remaining(), 0);
        // The countdown is at 0 while this reply is still expected, so the page has to wait for it
        // before it decides on a time-out.
        QVERIFY(app.waitForReplies(statusPath(request), 180));
        QTRY_COMPARE(page->state(), PaymentVerificationScreen::State::Success);
    }

    // Without an approval the window ends: the time-out state, no request after the timers stop.
    void windowRunsOut() {
        ManualReviewClock clock;
        ReviewClock::setCurrent(&clock);
        AppFixture app;
        const qint64 request = submitThroughTheUploadPage(app);
        QVERIFY(request > 0);
        auto *page = qobject_cast<PaymentVerificationScreen *>(app.top());
        QVERIFY(app.waitUntilIdle());
        // The first 5 s are split to see the countdown move by one second; the first poll then
        // goes out at 5 s.
        clock.advance(1s);
        QCOMPARE(page->remainingText(), QStringLiteral("14:59"));
        clock.advance(4s);
        QVERIFY(app.waitForReplies(statusPath(request), 1));
        // One poll is done and 179 more follow, so the clock stands at 900 s, the end of the
        // window.
        QVERIFY(pollSteps(clock, request, 179));
        QCOMPARE(page->state(), PaymentVerificationScreen::State::Timeout);
        clock.advance(1s);
        QVERIFY(!page->isPolling() && !page->isCountingDown());
        clock.advance(60s);
        QVERIFY(app.waitUntilIdle());
        // 900 s divided by 5 s gives 180 polls, and the 61 s after the end must add none.
        QCOMPARE(statusRequests(request), 180);
        AppFixture::click(page->contactButton());
        QVERIFY(app.waitForTop(Routes::contactUs));
    }

    void rejectionStopsEverything() {
        ManualReviewClock clock;
        ReviewClock::setCurrent(&clock);
        AppFixture app({420, 800});
        const qint64 request = submitThroughTheUploadPage(app);
        QVERIFY(request > 0);
        auto *page = qobject_cast<PaymentVerificationScreen *>(app.top());
        // At 420 pixels the card uses its narrow form.
        QVERIFY(!page->digitalCard()->isWide());
        // Rejected before the first poll, so that poll at 5 s already brings the final answer.
        m_server->rejectPayment(request);
        QVERIFY(app.waitUntilIdle());
        clock.advance(5s);
        QVERIFY(app.waitForReplies(statusPath(request)));
        QTRY_COMPARE(page->state(), PaymentVerificationScreen::State::Rejected);
        // The countdown freezes where the rejection was read: 15:00 less 5 s.
        QCOMPARE(page->remainingText(), QStringLiteral("14:55"));
        clock.advance(60s);
        QVERIFY(app.waitUntilIdle());
        QCOMPARE(statusRequests(request), 1);
        QCOMPARE(PurchaseRequestStore::instance()->find(m_memberId, request)->state,
                 PurchaseRequestStore::State::Rejected);
        AppFixture::click(page->contactButton());
        QVERIFY(app.waitForTop(Routes::contactUs));
        QCOMPARE(app.navigator()->pages().size(), 1); // replaced, not pushed
    }

    void missingRequestId() {
        ManualReviewClock clock;
        ReviewClock::setCurrent(&clock);
        AppFixture app;
        // Opened without arguments, so there is no request to ask about.
        auto *page = qobject_cast<PaymentVerificationScreen *>(app.open(Routes::checkoutVerification));
        QVERIFY(page);
        QVERIFY(noticeShown(PaymentVerificationScreen::kMissingId));
        QVERIFY(!page->isPolling());
        // The whole window of 900 s passes in one step. Without an id nothing is polled, yet the
        // countdown still runs to the time-out.
        clock.advance(900s);
        QCOMPARE(page->state(), PaymentVerificationScreen::State::Timeout);
        QVERIFY(app.waitUntilIdle());
        // The full list of requests is searched, since there is no id from which to build a status
        // path.
        for (const Json &request : m_server->allRequests())
            QVERIFY(!text(request["path"]).startsWith(QStringLiteral("/payments")));
    }

    // A request followed again from the list: asked at once, its window counted from when it was
    // sent, its code shown when approved, after the page and after the whole client were closed.
    void requestsAreFoundAgain() {
        ManualReviewClock clock;
        ReviewClock::setCurrent(&clock);
        // Declared outside the block below, because the id is needed again after the first client
        // has been closed.
        qint64 request = 0;
        {
            AppFixture app;
            request = submitThroughTheUploadPage(app);
            QVERIFY(request > 0);
            clock.advance(30s);
            // The student leaves the page while the review goes on.
            app.navigator()->pushAndRemoveAll(Routes::home);
            QVERIFY(app.waitForTop(Routes::home));
            // Counted after the page has gone, so the next 30 s of clock time must add nothing to
            // it.
            const int asked = statusRequests(request);
            clock.advance(30s);
            QVERIFY(app.waitUntilIdle());
            QCOMPARE(statusRequests(request), asked);

            app.push(Routes::purchaseRequests);
            auto *list = top<PurchaseRequestsScreen>(app, Routes::purchaseRequests);
            QVERIFY(list);
            QCOMPARE(list->rows().size(), 1);
            QCOMPARE(list->rows()[0]->accessibleName(), PurchaseRequestsScreen::requestTitle(request));
            QCOMPARE(list->rows()[0]->accessibleDescription(), QStringLiteral("قيد المراجعة"));
            list->rows()[0]->click();
            auto *page = top<PaymentVerificationScreen>(app, Routes::checkoutVerification);
            QVERIFY(page);
            // Two advances of 30 s have passed since the request was sent, so 15:00 has become
            // 14:00 and has not started over.
            QCOMPARE(page->remainingText(), QStringLiteral("14:00"));    // one minute since it was sent
            QVERIFY(app.waitForReplies(statusPath(request), asked + 1)); // at once, not after 5 s
            QCOMPARE(page->state(), PaymentVerificationScreen::State::Waiting);
        }
        // The client closes; an hour later the staff approve; the client starts again.
        clock.advance(3600s);
        // By now the window is long over, at 3660 s against 900 s, yet opening the request again
        // must still ask the server and show the code.
        const QString code = m_server->approvePayment(request);
        AuthHelper::resetForTests();
        AuthHelper::SignIn again;
        // The same id as before, because the store finds a member's requests by it.
        again.id = m_memberId;
        again.name = QStringLiteral("ليلى سالم");
        again.role = QStringLiteral("طالب");
        QCoro::waitFor(AuthHelper::login(again));
        AppFixture app;
        auto *list = qobject_cast<PurchaseRequestsScreen *>(app.open(Routes::purchaseRequests));
        QVERIFY(list);
        QCOMPARE(list->rows().size(), 1);
        list->rows()[0]->click();
        auto *page = top<PaymentVerificationScreen>(app, Routes::checkoutVerification);
        QVERIFY(page);
        QTRY_COMPARE(page->state(), PaymentVerificationScreen::State::Success);
        QCOMPARE(page->cardCode(), std::optional(code));
        // Going back must show the list with the state the verification page has just learned, not
        // the one it was opened with.
        app.navigator()->pop();
        QTRY_COMPARE(list->rows().size(), 1);
        QCOMPARE(list->rows()[0]->accessibleDescription(), QStringLiteral("تمت الموافقة"));
        // Another member on this computer sees none of it.
        signIn();
        // signIn() has put the new member's id into m_memberId, so this looks in the new member's
        // store and not the earlier one.
        QVERIFY(PurchaseRequestStore::instance()->requests(m_memberId).isEmpty());
    }

    // A store too big to read (or unreadable in any way) is set aside: the list says the earlier
    // requests could not be read and where they are, and the next request leaves them as they were.
    void unreadableRequestsAreSetAside() {
        const QString path = PurchaseRequestStore::instance()->fileOf(m_memberId);
        // The folder may not exist yet, and the file below is written without the store's help.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        constexpr qint64 kSize = 50 * 1024 * 1024;
        // The text breaks off inside the list, so the file would be invalid JSON even if its size
        // were accepted.
        const QByteArray head = "{\"version\": 1, \"requests\": [{\"id\": 77}";
        {
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(big.write(head), head.size());
            // Extends the file far beyond the few bytes written, without having to write 50 MiB.
            QVERIFY(big.resize(kSize));
        }
        // The name of the first copy set aside for this path; number 2 is checked below to make
        // sure that no second copy is made.
        const QString copy = LocalStore::setAsideName(path, 1);
        AppFixture app;
        // Opening the list reads the store, and that is when the file is set aside.
        auto *list = qobject_cast<PurchaseRequestsScreen *>(app.open(Routes::purchaseRequests));
        QVERIFY(list);
        QVERIFY(list->setAsideNotice()->isVisible());
        QVERIFY(list->setAsideNotice()->text().contains(QDir::toNativeSeparators(copy)));
        QVERIFY(list->emptyLabel()->isVisible());

        const qint64 request = submitThroughTheUploadPage(app);
        QVERIFY(request > 0);
        QCOMPARE(PurchaseRequestStore::instance()->requests(m_memberId).size(), 1);
        // Size and opening bytes together show that the copy was kept; the 50 MiB need not be read
        // back.
        QCOMPARE(QFileInfo(copy).size(), kSize);
        QFile kept(copy);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.read(head.size()), head);
        QVERIFY(!QFileInfo::exists(LocalStore::setAsideName(path, 2)));
        app.push(Routes::purchaseRequests);
        list = top<PurchaseRequestsScreen>(app, Routes::purchaseRequests);
        QVERIFY(list);
        QCOMPARE(list->rows().size(), 1);
        // The notice stays after a new request has been stored, because the earlier ones are still
        // in the copy.
        QVERIFY(list->setAsideNotice()->isVisible());
    }

    // A request the computer cannot keep: the verification page gives its id to keep, at once.
    void requestThatCannotBeKeptGivesItsId() {
        // The store's folder cannot be made: a file stands in its place.
        QTemporaryDir dir;
        const QString blocked = dir.filePath(QStringLiteral("requests"));
        // The temporary QFile creates an empty file and closes it at the end of the statement; the
        // file itself stays and blocks the folder.
        QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
        // Set before the request is sent, so the attempt to remember it is the one that fails.
        PurchaseRequestStore::setFolder(blocked);
        AppFixture app;
        const qint64 request = submitThroughTheUploadPage(app);
        QVERIFY(request > 0);
        auto *page = qobject_cast<PaymentVerificationScreen *>(app.top());
        // The notice is found by its object name, so renaming that label in the page breaks this
        // lookup.
        auto *notice = page->findChild<QLabel *>(QStringLiteral("VerificationUnsaved"));
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->text(), PaymentVerificationScreen::unsavedText(request));
        QVERIFY(notice->text().contains(QString::number(request)));
        // The request did reach the server, yet the store has nothing of it, which is why the page
        // must show the id.
        QVERIFY(PurchaseRequestStore::instance()->requests(m_memberId).isEmpty());
    }

    // A narrow window shows every page whole: nothing is wider than the window.
    void pagesFitANarrowWindow_data() { keyboardAndNames_data(); }
    void pagesFitANarrowWindow() {
        QFETCH(QString, route);
        // With a clock that stands still the verification page neither polls nor counts down while
        // it is measured.
        ManualReviewClock clock;
        ReviewClock::setCurrent(&clock);
        AppFixture app({420, 800});
        auto *page = qobject_cast<ScaffoldPage *>(
            app.open(route, route == Routes::checkoutVerification ? PurchaseRoute::verificationArguments(1)
                                                                  : QVariantMap()));
        QVERIFY(page);
        // The pages are checked with their content in place: a chosen receipt here and loaded
        // methods below, which take more room than an empty page.
        if (auto *upload = qobject_cast<PaymentReceiptUploadScreen *>(page))
            QVERIFY(fillUpload(upload, file(QStringLiteral("r.png"), kPng)));
        if (auto *methods = qobject_cast<CheckoutPaymentMethodsScreen *>(page))
            QVERIFY(AppFixture::waitFor([methods] { return !methods->isLoading(); }));
        QVERIFY(app.waitUntilIdle());
        // Content wider than the viewport would have to be scrolled sideways. The layout may still
        // be settling, so this is waited for.
        QTRY_VERIFY(page->scrollArea()->widget()->width() <= page->scrollArea()->viewport()->width());
        // QRect::right() is left + width - 1, so a column that fills a page of 420 pixels from 0
        // ends at 419 and passes the strict comparison.
        const QRect column(page->column()->mapTo(page, QPoint(0, 0)), page->column()->size());
        QVERIFY2(column.left() >= 0 && column.right() < page->width(),
                 qPrintable(QStringLiteral("column %1..%2 in %3")
                                .arg(column.left())
                                .arg(column.right())
                                .arg(page->width())));
    }

    // Every control of the four pages is reached with Tab and has a name.
    void keyboardAndNames_data() {
        // These rows also serve pagesFitANarrowWindow(), so a route added here is checked for its
        // width as well.
        QTest::addColumn<QString>("route");
        QTest::newRow("purchase") << Routes::purchase;
        QTest::newRow("methods") << Routes::checkoutMethods;
        QTest::newRow("upload") << Routes::checkoutUpload;
        QTest::newRow("verification") << Routes::checkoutVerification;
        QTest::newRow("requests") << Routes::purchaseRequests;
    }
    void keyboardAndNames() {
        QFETCH(QString, route);
        ManualReviewClock clock;
        ReviewClock::setCurrent(&clock);
        AppFixture app;
        Page *page =
            app.open(route, route == Routes::checkoutVerification ? PurchaseRoute::verificationArguments(1)
                                                                  : QVariantMap());
        QVERIFY(page);
        if (auto *methods = qobject_cast<CheckoutPaymentMethodsScreen *>(page)) {
            QVERIFY(AppFixture::waitFor([methods] { return !methods->isLoading(); }));
            // Choosing a method enables the continue button and shows the card's details; disabled
            // or hidden controls are skipped by the check below.
            methods->choose(methods->methods().first().id());
        }
        // The send button is enabled once a receipt is chosen, so it takes part in the walk.
        if (auto *upload = qobject_cast<PaymentReceiptUploadScreen *>(page))
            QVERIFY(fillUpload(upload, file(QStringLiteral("r.png"), kPng)));
        QVERIFY(app.waitUntilIdle());
        QSet<QWidget *> visited;
        QWidget *first = nullptr;
        // Puts the focus where a user who arrives on the page would find it; the walk with Tab
        // starts there.
        page->takeArrivalFocus();
        // The walk ends when the focus returns to its first widget or is lost. The limit of 80
        // stops it if the focus circles without coming back to the start.
        for (int i = 0; i < 80; ++i) {
            QWidget *focused = QApplication::focusWidget();
            if (!focused) break;
            if (focused == first) break;
            if (!first) first = focused;
            visited.insert(focused);
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        for (QWidget *widget : page->findChildren<QWidget *>()) {
            // isVisibleTo() asks whether the widget would show within the page, so a control that
            // needs scrolling to be seen still counts.
            if (!widget->isVisibleTo(page) || !widget->isEnabled() || widget->focusPolicy() == Qt::NoFocus)
                continue;
            // Checks just the kinds of control a user operates; other widgets that accept focus,
            // such as scroll areas, are passed over.
            if (!qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QLineEdit *>(widget) &&
                !qobject_cast<QComboBox *>(widget) && !qobject_cast<QPlainTextEdit *>(widget) &&
                !qobject_cast<HoverScaleHandler *>(widget))
                continue;
            // Leaves out widgets that live in a window of their own, such as the drop-down list of
            // a combo box, which Tab on the page does not enter.
            if (widget->window() != page->window()) continue;
            QVERIFY2(visited.contains(widget), qPrintable(widget->objectName() + " is not reached with Tab"));
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(face);
            // The name is asked through the accessibility interface, which is where a screen
            // reader gets it, so a name that comes from a button's text counts too.
            QVERIFY2(!face->text(QAccessible::Name).isEmpty(),
                     qPrintable(widget->objectName() + " has no name"));
        }
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The class is declared
// in a .cpp file, so its moc output is included below it.
QTEST_MAIN(TestPurchasePages)
#include "tst_purchase_pages.moc"
