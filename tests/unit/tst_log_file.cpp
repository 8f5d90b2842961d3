/*
 * Checks that the log file keeps secrets out, masks them in single lines, and rotates by size. The
 * session test runs the real repositories against a local test server with all debug output on,
 * then searches the written log for each secret it used. One server and one temporary folder serve
 * the whole class, while each test that writes a log installs it in its own subfolder. A log is
 * uninstalled before it is read.
 */
#include "core/api/dio_consumer.h"
#include "core/api/http_client.h"
#include "core/api/server_config.h"
#include "core/cache/auth_helper.h"
#include "core/di/service_locator.h"
#include "core/errors/failure_text.h"
#include "core/utils/log_file.h"
#include "features/auth/repositories/auth_repository.h"
#include "features/catalogue/repositories/courses_repository.h"

#include "core/task_outcome.h"
#include "core/test_control.h"
#include "core/test_environment.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestLogFile : public QObject {
    Q_OBJECT

    std::unique_ptr<TestServer> m_server;
    QTemporaryDir m_dir;

    static QByteArray contents(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // The server has to run before init() asks for its address. A QVERIFY that fails here makes
    // QTest skip the tests, so none of them runs without a server.
    void initTestCase() {
        TestEnvironment::init();
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        QVERIFY(m_dir.isValid());
    }
    void init() {
        TestEnvironment::resetState();
        ServerConfig::setBaseUrl(m_server->baseUrl().toString());
    }
    // Runs after a test that returned early as well, so neither the log nor the debug filter leaks
    // into the next one. Tests that got through have already uninstalled the log, so uninstall()
    // must bear a second call.
    void cleanup() {
        LogFile::uninstall();
        QLoggingCategory::setFilterRules(QString());
    }
    void cleanupTestCase() { sl().reset(); }

    // A member registers, confirms the code, signs in (once with a wrong password), checks and
    // uses a card code, and buys a card; every debug message of the program and of Qt is on.
    // None of the secrets that passed reaches the log.
    void aSessionLeavesNoSecretInTheLog() {
        const QString folder = m_dir.filePath(QStringLiteral("session"));
        const QString path = LogFile::install(folder, false);
        QVERIFY(!path.isEmpty());
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));

        auto api = std::make_shared<DioConsumer>(std::make_shared<HttpClient>());
        // The lambda returns the captured pointer, so code that looks up ApiConsumer gets the very
        // consumer that both repositories hold.
        sl().reset();
        sl().registerLazySingleton<ApiConsumer>([api] { return api; });
        AuthRepository auth(api);
        CoursesRepository courses(api);

        const QString phone = QStringLiteral("0795550001");
        const QString password = QStringLiteral("Log-Secret-9931");
        // failureOf() gives a null pointer on success, so the negated checks demand success and
        // the plain one, for the wrong password, demands a failure.
        QVERIFY(!TaskOutcome::failureOf(auth.register_(QStringLiteral("سجل"), phone, password)));
        const QString otp = m_server->lastCode(phone);
        QVERIFY(!TaskOutcome::failureOf(auth.verifyRegisterOtp(phone, otp)));
        QVERIFY(TaskOutcome::failureOf(auth.login(phone, QStringLiteral("Wrong-Secret-4417"))));
        QVERIFY(!TaskOutcome::failureOf(auth.login(phone, password)));
        QVERIFY(AuthHelper::token());
        const QString token = *AuthHelper::token();

        const QString card = m_server->createCoupon({}, 1);
        // A refused code may be an answer or a failure; either way it is not logged.
        (void)TaskOutcome::failureOf(courses.validateCoupon(1, QStringLiteral("ZZ-REFUSED-7781")));
        QVERIFY(!TaskOutcome::failureOf(courses.validateCoupon(1, card)));
        QVERIFY(!TaskOutcome::failureOf(courses.enrollCourse(
            {1, card, QStringLiteral("سجل"), QStringLiteral("س"), phone, {}, {}, true})));

        const QString receipt = m_dir.filePath(QStringLiteral("receipt.png"));
        QImage(40, 40, QImage::Format_RGB32).save(receipt);
        qint64 requestId = 0;
        // Captures nothing, because a coroutine lambda's captures live in the closure and not in
        // the coroutine's frame. The image path is copied into the frame; the repository and the
        // id are references and must outlive the task. The id leaves through its reference since
        // failureOf() reports only an exception.
        const auto buy = [](CoursesRepository &repo, QString image, qint64 &id) -> QCoro::Task<> {
            const QList<PaymentMethodModel> methods = co_await repo.getPaymentMethods();
            if (methods.isEmpty()) throw std::runtime_error("no payment method");
            PurchaseRequest request;
            request.paymentMethodId = methods.first().id();
            request.amount = QStringLiteral("5.0");
            request.couponType = QStringLiteral("بطاقة");
            request.senderName = QStringLiteral("سجل");
            request.senderNumber = QStringLiteral("0795550001");
            request.imagePath = image;
            id = co_await repo.submitPurchaseRequest(request);
        };
        const std::exception_ptr purchase = TaskOutcome::failureOf(buy(courses, receipt, requestId));
        if (purchase) QFAIL(qPrintable(failureText(purchase)));
        const QString bought = m_server->approvePayment(requestId);
        QVERIFY(!bought.isEmpty());
        // The only client call made once the bought card's code exists; without it, the search for
        // that code below would prove little.
        QVERIFY(!TaskOutcome::failureOf(courses.getPurchaseRequestStatus(requestId)));

        LogFile::uninstall();
        const QByteArray log = contents(path);
        // Guards against an empty pass: contents() returns nothing for a file it cannot open, and
        // no secret would be found in that.
        QVERIFY2(log.contains(" debug "), "the log holds the session's messages");
        // Each secret is searched for in its plain UTF-8 form. An empty one would count as found,
        // so a code or token that came back empty fails here. The phone number and the names are
        // not in the list.
        for (const QString &secret : {password, QStringLiteral("Wrong-Secret-4417"), otp, token, card,
                                      QStringLiteral("ZZ-REFUSED-7781"), bought})
            QVERIFY2(!log.contains(secret.toUtf8()),
                     qPrintable(QStringLiteral("found in the log: ") + secret));
    }

    void secretsAreMaskedOnTheWay_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("logged");
        QTest::newRow("bearer header") << "Authorization: Bearer abc.def-123"
                                       << "Authorization: Bearer ***";
        // The value holds an escaped quote, so masking has to run on to the real closing quote;
        // stopping at the first one would leave `w d` in the log. The value's own quotes go with
        // it, and the phone stays.
        QTest::newRow("json password") << "{\"phone\":\"079\",\"password\":\"p\\\"w d\"}"
                                       << "{\"phone\":\"079\",\"password\":***}";
        QTest::newRow("json code") << "{\"code\": \"123456\", \"x\": 1}"
                                   << "{\"code\": ***, \"x\": 1}";
        QTest::newRow("card code") << "{\"coupon_code\":\"TLV-1\"}"
                                   << "{\"coupon_code\":***}";
        // The masked value ends at the ampersand, so the next parameter survives.
        QTest::newRow("query token") << "?token=abc&page=2"
                                     << "?token=***&page=2";
        QTest::newRow("plain text stays") << "Download error: Receive timed out"
                                          << "Download error: Receive timed out";
    }
    void secretsAreMaskedOnTheWay() {
        QFETCH(QString, line);
        QFETCH(QString, logged);
        QCOMPARE(LogFile::redacted(line), logged);
    }

    // Files of about a megabyte, three old ones kept; every file readable by its owner only.
    void rotatesAndStaysPrivate() {
        const QString folder = m_dir.filePath(QStringLiteral("rotation"));
        const QString path = LogFile::install(folder, false);
        QVERIFY(!path.isEmpty());
        // With time, level, category and number, a line takes about 1044 bytes, so 4600 of them
        // make some 4.8 million. That fills four files of about a megabyte and starts a fifth,
        // which forces the oldest out.
        const QString line(1000, u'x');
        for (int i = 0; i < 4600; ++i)
            qInfo().noquote() << i << line;
        LogFile::uninstall();
        const QDir dir(folder);
        QCOMPARE(dir.entryList(QDir::Files, QDir::Name),
                 QStringList({"tilvara.1.log", "tilvara.2.log", "tilvara.3.log", "tilvara.log"}));
        for (const QString &name : dir.entryList(QDir::Files)) {
            const QFileInfo info(dir.filePath(name));
            // The margin of 2000 bytes lets a file pass the limit by one line of about 1044 bytes,
            // but not by two.
            QVERIFY2(info.size() <= LogFile::kMaxBytes + 2000, qPrintable(name));
            QCOMPARE(info.permissions() &
                         (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                     QFile::Permissions());
        }
        // The newest lines are in the current file, the oldest are gone.
        QVERIFY(contents(dir.filePath(QStringLiteral("tilvara.log"))).contains("4599 xxx"));
        QVERIFY(!contents(dir.filePath(QStringLiteral("tilvara.3.log"))).contains(" info : 0 xxx"));
        // Time, level and category on every line.
        const QByteArray first = contents(path).split('\n').first();
        // The pattern is anchored at both ends, so a first line that lost its beginning at a file
        // change fails too. It ends in bare x characters because the lines were written with
        // noquote().
        QVERIFY2(
            QRegularExpression(
                QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} info default: \\d+ x+$"))
                .match(QString::fromUtf8(first))
                .hasMatch(),
            first.constData());
    }
};

QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_log_file.moc"
