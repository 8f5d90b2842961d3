// The card order's rules, the receipt check, the review window and the remembered requests.

#include "core/api/server_config.h"
#include "core/test_environment.h"
#include "core/utils/picture_budget.h"
#include "features/purchase/models/card_order.h"
#include "features/purchase/models/delivery_order.h"
#include "features/purchase/models/receipt_file.h"
#include "features/purchase/models/review_window.h"
#include "features/purchase/services/purchase_request_store.h"
#include "features/purchase/services/review_clock.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The explicit length takes the eight signature bytes as they stand, without the literal's
// terminating zero.
const QByteArray kPngHead("\x89PNG\r\n\x1a\n", 8);
const QByteArray kJpegHead("\xFF\xD8\xFF\xE0", 4);

// A real picture in `format`, decodable by its header as an upload check reads it.
QByteArray picture(const char *format, QSize size = QSize(4, 3),
                   QImage::Format pixels = QImage::Format_RGB32) {
    QImage image(size, pixels);
    // A new QImage holds uninitialised memory. Filling it makes the bytes repeatable and lets even
    // the largest pictures here compress to a small file.
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The same picture followed by zeros up to `total` bytes (a picture's reader ignores them).
QByteArray padded(QByteArray bytes, qint64 total) {
    // `total` must be at least the picture's own size, because this only ever adds bytes and never
    // shortens the picture.
    bytes.append(QByteArray(total - bytes.size(), '\0'));
    return bytes;
}

// Returns the full path, or a null string when the file can't be opened or takes fewer bytes than
// given. The QFile closes on return, so the content is on disk before the caller checks it.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return QString();
    return path;
}

// Sets neither `courseId` nor `state`. The request tests rely on this: an entry remembered as
// built here must read back as UnderReview.
PurchaseRequestStore::Entry entry(qint64 id, const QDateTime &at) {
    PurchaseRequestStore::Entry e;
    e.id = id;
    e.submittedAt = at;
    e.couponType = QStringLiteral("بطاقة VIP");
    e.amount = QStringLiteral("20");
    e.methodName = QStringLiteral("زين كاش");
    return e;
}

} // namespace

// The tests share process-wide state: the server address and the request store's folder. `init`
// sets the address again before each run, and each test that uses the store points it at its own
// temporary folder first.
class TestPurchaseRecords : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { TestEnvironment::init(); }
    // Qt Test runs this before every test function and every data row. The remembered requests
    // depend on the server address, so a test that changes it needs no restoring step of its own.
    void init() {
        TestEnvironment::resetState();
        ServerConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:8080/"));
    }

    // A whole number gains ".0", while a text that already has a fraction keeps it: "10.0" doesn't
    // become "10.0.0". Text that gives no finite number becomes "0.0" instead of an error.
    void amountIsSentWithAFraction_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("sent");
        QTest::newRow("five") << "5"
                              << "5.0";
        QTest::newRow("vip") << "20"
                             << "20.0";
        QTest::newRow("already a real") << "10.0"
                                        << "10.0";
        QTest::newRow("fraction") << "7.25"
                                  << "7.25";
        QTest::newRow("spaces around") << " 10 "
                                       << "10.0";
        QTest::newRow("not a number") << "عشرون"
                                      << "0.0";
        QTest::newRow("empty") << ""
                               << "0.0";
        QTest::newRow("not finite") << "inf"
                                    << "0.0";
        // A double keeps the sign of zero, so "-0" could come out as "-0.0". The sent text must
        // carry no sign.
        QTest::newRow("negative zero") << "-0"
                                       << "0.0";
    }
    void amountIsSentWithAFraction() {
        QFETCH(QString, amount);
        QFETCH(QString, sent);
        QCOMPARE(decimalAmountText(amount), sent);
    }

    // What counts is a space between two words once the outer spaces are gone. Two spaces in a row
    // still separate two words, but a tab does not.
    void fullNameNeedsTwoWords_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("full");
        QTest::newRow("one word") << "أحمد" << false;
        QTest::newRow("one word in spaces") << "  أحمد  " << false;
        QTest::newRow("two words") << "أحمد علي" << true;
        QTest::newRow("two spaces between") << "أحمد  علي" << true;
        QTest::newRow("a tab is no space") << "أحمد\tعلي" << false;
    }
    void fullNameNeedsTwoWords() {
        QFETCH(QString, name);
        QFETCH(bool, full);
        QCOMPARE(isFullName(name), full);
    }

    void categoriesAndTheirAmounts() {
        QCOMPARE(CardOrder::categories().first().name, QStringLiteral("بطاقة 5 دنانير"));
        QCOMPARE(CardOrder::amountOf(QStringLiteral("بطاقة VIP")), std::optional(QStringLiteral("20")));
        // A name outside the category list gives no amount at all, which a caller can tell apart
        // from an amount of zero.
        QCOMPARE(CardOrder::amountOf(QStringLiteral("بطاقة ذهبية")), std::nullopt);
        QCOMPARE(CardOrder::governorates().size(), 12);
        CardOrder spaces;
        spaces.studentName = QStringLiteral(" ");
        spaces.phone = QStringLiteral(" ");
        // A single space passes as contact data, so the check is for empty text and does no
        // trimming. Clearing the phone alone is then enough to fail it.
        QVERIFY(spaces.hasContact());
        spaces.phone.clear();
        QVERIFY(!spaces.hasContact());
    }

    // The delivery chat: the support number in international form without "+", the order
    // percent-encoded whole (Arabic, spaces, "&" and "#" cannot cut it short).
    void deliveryChatAddress_data() {
        QTest::addColumn<QString>("support");
        QTest::addColumn<QString>("number"); // empty: no usable number, no address
        // A local number loses its leading 0 and gains 962: "0790000000" becomes "962790000000".
        // Numbers that start with "+" or "00" already carry a country code, so only that prefix is
        // dropped.
        QTest::newRow("local") << "0790000000"
                               << "962790000000";
        QTest::newRow("international with +") << "+962 79 000 0000"
                                              << "962790000000";
        QTest::newRow("international with 00") << "00962790000000"
                                               << "962790000000";
        QTest::newRow("punctuated") << "(079) 000-0000"
                                    << "962790000000";
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("٠٧٩٠٠٠٠٠٠٠") << "962790000000";
        QTest::newRow("another country") << "+44 20 7946 0958"
                                         << "442079460958";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("words") << QStringLiteral("غير متوفر") << "";
        // The address contains a complete number, yet it is refused: digits are not picked out of
        // surrounding text.
        QTest::newRow("an address") << "https://wa.me/962790000000"
                                    << "";
        QTest::newRow("too short") << "12345"
                                   << "";
        // Sixteen digits, one more than the fifteen an international number may have.
        QTest::newRow("too long") << "+1234567890123456"
                                  << "";
        // A plus sign counts only at the start. Inside the number it makes the whole text unusable
        // instead of being skipped like a space or a dash.
        QTest::newRow("a plus inside") << "0790+000000"
                                       << "";
    }
    void deliveryChatAddress() {
        QFETCH(QString, support);
        QFETCH(QString, number);
        CardOrder order;
        order.couponType = QStringLiteral("بطاقة VIP");
        order.amount = QStringLiteral("20");
        order.studentName = QStringLiteral("ليلى سالم");
        order.phone = QStringLiteral("0791234567");
        order.governorate = QStringLiteral("إربد");
        // The address holds the characters that have a meaning of their own in a URL, so an
        // encoding that leaves one of them bare fails the checks below.
        order.address = QStringLiteral("شارع الجامعة #5 & طابق 2 + مكتب");
        const std::optional<QUrl> url = DeliveryOrder::chatAddress(support, order);
        // An unusable support number must give no URL at all. Returning here also keeps these rows
        // away from the dereferences below.
        if (number.isEmpty()) {
            QVERIFY(!url);
            return;
        }
        QVERIFY(url && url->isValid());
        // The fully encoded form is what gets sent. A default `toString` may show some characters
        // decoded and hide a missing escape.
        const QString address = url->toString(QUrl::FullyEncoded);
        const QString prefix = QStringLiteral("https://wa.me/") + number + QStringLiteral("?text=");
        QVERIFY2(address.startsWith(prefix), qPrintable(address));
        const QString text = address.mid(prefix.size());
        // A bare "&" would start another parameter, "#" would start the fragment, and "+" is often
        // read back as a space. "#5 & " must therefore appear as "%235%20%26%20".
        for (const QChar c : text)
            QVERIFY2(c.unicode() < 128 && !QStringLiteral(" &#+?").contains(c), qPrintable(text));
        // Decoding must give back the exact message, which shows that nothing was cut off or
        // encoded twice.
        const QString message = QUrl::fromPercentEncoding(text.toLatin1());
        QCOMPARE(message, DeliveryOrder::messageText(order));
        QCOMPARE(url->query(QUrl::FullyDecoded), QStringLiteral("text=") + message);
        // The quantity line is expected although this order sets no quantity.
        for (const QString &part :
             {order.couponType, order.studentName, order.phone, order.address, QStringLiteral("الكمية: 1")})
            QVERIFY2(message.contains(part), qPrintable(part));
    }

    // The window lasts 900 seconds. Sent 839 seconds ago, a request has 900 - 839 = 61 left, shown
    // as "01:01". The result stays within 0 and 900 at both ends.
    void reviewWindow_data() {
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QString>("shown");
        QTest::newRow("just sent") << 0 << 900 << "15:00";
        QTest::newRow("one second") << 1 << 899 << "14:59";
        QTest::newRow("one minute one second left") << 839 << 61 << "01:01";
        QTest::newRow("last second") << 899 << 1 << "00:01";
        QTest::newRow("over") << 900 << 0 << "00:00";
        QTest::newRow("long over") << 86400 << 0 << "00:00";
        // A negative age puts the sending time 120 seconds in the future. The remaining time is
        // held at 900 instead of growing to 1020.
        QTest::newRow("clock set back") << -120 << 900 << "15:00";
    }
    void reviewWindow() {
        QFETCH(int, secondsAgo);
        QFETCH(int, remaining);
        QFETCH(QString, shown);
        // One reading of the time serves both arguments, so a second passing in between can't
        // change the result.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const int left = ReviewWindow::remainingAt(now.addSecs(-secondsAgo), now);
        QCOMPARE(left, remaining);
        QCOMPARE(ReviewWindow::format(left), shown);
    }

    // An empty `problem` means the receipt is accepted. The rows pair names with contents that
    // don't match, to show that the bytes decide and not the extension.
    void receiptIsCheckedByItsBytes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        QTest::newRow("png") << "r.png" << picture("PNG") << QString();
        QTest::newRow("jpeg named .png") << "r.png" << picture("JPEG") << QString();
        // The size limit is inclusive: exactly `kMaxBytes` passes, and the row with one byte more
        // is refused.
        QTest::newRow("png of exactly 5 MB")
            << "r.png" << padded(picture("PNG"), ReceiptFile::kMaxBytes) << QString();
        // The right first bytes are not enough. The header after them must be readable as a
        // picture too.
        QTest::newRow("png signature and nothing else")
            << "r.png" << kPngHead + QByteArray(100, 'x') << ReceiptFile::kNotAPicture;
        QTest::newRow("jpeg signature and nothing else")
            << "r.jpg" << kJpegHead + QByteArray(100, 'x') << ReceiptFile::kNotAPicture;
        QTest::newRow("text named .png")
            << "r.png" << QByteArray("<?php echo 'hello'; ?>") << ReceiptFile::kNotAPicture;
        // Name and content agree here, but a GIF is still no accepted format. The explicit length
        // is needed because the bytes contain zeros.
        QTest::newRow("gif") << "r.gif" << QByteArray("GIF89a\x01\x00\x01\x00", 10)
                             << ReceiptFile::kNotAPicture;
        // An empty file can be opened, so it is reported as not a picture and not as unreadable.
        QTest::newRow("empty") << "r.jpg" << QByteArray() << ReceiptFile::kNotAPicture;
        QTest::newRow("6 MB png") << "big.png" << padded(picture("PNG"), 6 * 1024 * 1024)
                                  << ReceiptFile::kTooLarge;
        QTest::newRow("one byte over")
            << "big.png" << padded(picture("PNG"), ReceiptFile::kMaxBytes + 1) << ReceiptFile::kTooLarge;
        // A small file announcing more pixels than may be decoded (6000 x 4001, one bit each).
        QTest::newRow("too many pixels")
            << "wide.png" << picture("PNG", QSize(6000, 4001), QImage::Format_Mono)
            << PictureBudget::kTooManyPixels;
        // 6000 x 4000 is 24,000,000 pixels, the largest count these rows accept; one more line of
        // 6000 is too many. At one bit each that is about 3 MB before compression, so the byte
        // limit doesn't interfere.
        QTest::newRow("6000 x 4000 is allowed")
            << "photo.png" << picture("PNG", QSize(6000, 4000), QImage::Format_Mono) << QString();
    }
    void receiptIsCheckedByItsBytes() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString path = writeFile(dir, name, bytes);
        QVERIFY(!path.isEmpty());
        const ReceiptFile::Checked checked = ReceiptFile::check(path);
        QCOMPARE(checked.problem, problem);
        // Exactly one of the two is set: a file when there is no problem, or a problem and no
        // file.
        QCOMPARE(checked.file.has_value(), problem.isEmpty());
        // The checked file carries the bare name, without the temporary folder's path.
        if (checked.file) QCOMPARE(checked.file->fileName(), name);
    }

    // A missing file, a folder and an empty path all give the same answer, so a caller needs only
    // one message for them.
    void receiptThatIsNoFile() {
        QTemporaryDir dir;
        QCOMPARE(ReceiptFile::check(dir.filePath(QStringLiteral("gone.png"))).problem,
                 ReceiptFile::kUnreadable);
        QCOMPARE(ReceiptFile::check(dir.path()).problem, ReceiptFile::kUnreadable);
        QCOMPARE(ReceiptFile::check(QString()).problem, ReceiptFile::kUnreadable);
    }

    // Requests are kept per member and per server, newest first, and found again from the disk alone.
    void rememberedRequests() {
        QTemporaryDir dir;
        PurchaseRequestStore::setFolder(dir.path());
        PurchaseRequestStore *store = PurchaseRequestStore::instance();
        // The spy must exist before the first `remember`, or the count of three below would miss
        // signals.
        QSignalSpy changed(store, &PurchaseRequestStore::changed);
        // A fixed time with milliseconds written out makes the comparison after reading back
        // exact.
        const QDateTime t0 =
            QDateTime::fromString(QStringLiteral("2026-12-16T08:00:00.000Z"), Qt::ISODateWithMs);
        store->remember(QStringLiteral("7"), entry(11, t0));
        PurchaseRequestStore::Entry later = entry(12, t0.addSecs(60));
        // Differs from the helper's default, so the comparison of whole entries below would notice
        // if this field were not stored.
        later.courseId = 5;
        store->remember(QStringLiteral("7"), later);
        store->remember(QStringLiteral("8"), entry(13, t0));
        // One signal for each remembered request, whichever member it belongs to.
        QCOMPARE(changed.count(), 3);

        QList<PurchaseRequestStore::Entry> mine = store->requests(QStringLiteral("7"));
        QCOMPARE(mine.size(), 2);
        QCOMPARE(mine[0], later); // newest first, every field read back
        QCOMPARE(mine[1].id, 11);
        QCOMPARE(mine[1].submittedAt, t0);
        QCOMPARE(store->requests(QStringLiteral("8")).size(), 1);
        // An empty member id has no requests, and it doesn't fall back to another member's list.
        QVERIFY(store->requests(QString()).isEmpty());

        store->setState(QStringLiteral("7"), 11, PurchaseRequestStore::State::Approved);
        store->setState(QStringLiteral("7"), 99, PurchaseRequestStore::State::Rejected); // unknown: nothing
        QCOMPARE(store->find(QStringLiteral("7"), 11)->state, PurchaseRequestStore::State::Approved);
        // Changing request 11 must leave its neighbour in the same list as it was.
        QCOMPARE(store->find(QStringLiteral("7"), 12)->state, PurchaseRequestStore::State::UnderReview);
        QVERIFY(!store->find(QStringLiteral("7"), 99));

        // The same server on another port (the demo server's next start) keeps the list; another
        // server's requests are another list.
        ServerConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:9090/"));
        QCOMPARE(store->requests(QStringLiteral("7")).size(), 2);
        ServerConfig::setBaseUrl(QStringLiteral("https://api.example.test/"));
        QVERIFY(store->requests(QStringLiteral("7")).isEmpty());
    }

    // The member id only ever names a file through a digest, and a damaged file is set aside, not lost.
    void filesStayInTheirFolder() {
        QTemporaryDir dir;
        // This folder doesn't exist yet, so the store has to create it. Being one level down, it
        // also lets the test see files that land beside it.
        const QString folder = dir.filePath(QStringLiteral("requests"));
        PurchaseRequestStore::setFolder(folder);
        PurchaseRequestStore *store = PurchaseRequestStore::instance();
        store->remember(QStringLiteral("../../escape"), entry(1, QDateTime::currentDateTimeUtc()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
        const QStringList files = QDir(folder).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(!files[0].contains(QStringLiteral("escape")));

        // Each damaged copy is set aside under the next free number; an earlier copy is never replaced.
        QFile damaged(QDir(folder).filePath(files[0]));
        // The first is JSON that breaks off midway, the second no JSON at all. Both must be
        // treated alike.
        const QList<QByteArray> damages{"{\"requests\": [", "not json at all"};
        for (int n = 1; n <= damages.size(); ++n) {
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(damages[n - 1]);
            // Closing writes out the buffered bytes, so the store reads the damaged content and
            // not an empty file.
            damaged.close();
            // Damaged content reads as an empty list, and the next `remember` starts a new list
            // with just its own entry.
            QVERIFY(store->requests(QStringLiteral("../../escape")).isEmpty());
            store->remember(QStringLiteral("../../escape"), entry(n + 1, QDateTime::currentDateTimeUtc()));
            QCOMPARE(store->requests(QStringLiteral("../../escape")).size(), 1);
            // Checks the earlier copies again in each round. After the second, ".unreadable-1"
            // must still hold the first damage while ".unreadable-2" holds the second.
            for (int k = 1; k <= n; ++k) {
                QFile copy(damaged.fileName() + QStringLiteral(".unreadable-%1").arg(k));
                QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(copy.fileName()));
                QCOMPARE(copy.readAll(), damages[k - 1]);
            }
        }
    }

    // Timers due together fire in the order they were made; a timer fires as often as it falls due.
    void manualClockFiresInOrder() {
        // Time moves only through `advance`, so the test needs no real waiting and no event loop.
        ManualReviewClock clock(QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
        QObject owner;
        QStringList fired;
        ReviewTimer *seconds = clock.createTimer(&owner);
        ReviewTimer *fives = clock.createTimer(&owner);
        QObject::connect(seconds, &ReviewTimer::timeout, &owner, [&] { fired << QStringLiteral("s"); });
        QObject::connect(fives, &ReviewTimer::timeout, &owner, [&] {
            fired << QStringLiteral("f");
            // Stops the timer from inside its own signal, while the clock is still advancing, so
            // `advance` must cope with a timer that ends during its firing.
            if (fired.count(QStringLiteral("f")) == 2) fives->stop();
        });
        seconds->start(1s);
        fives->start(5s);
        clock.advance(4999ms);
        // One millisecond before the fifth second: "s" has fired at 1, 2, 3 and 4, and "f" not
        // yet.
        QCOMPARE(fired.size(), 4);
        clock.advance(10s);
        // Both timers are due at 5 seconds. The one created first goes first, so positions 4 and 5
        // hold "s" and then "f".
        QCOMPARE(fired.mid(4, 2), (QStringList{"s", "f"}));
        QCOMPARE(fired.count(QStringLiteral("f")), 2);
        // The clock now stands at 14.999 seconds: "s" fired once for each full second, 14 times,
        // within two calls of `advance`.
        QCOMPARE(fired.count(QStringLiteral("s")), 14);
        QCOMPARE(clock.now(), QDateTime::fromSecsSinceEpoch(14, Qt::UTC).addMSecs(999));
        // The five-second timer stopped itself at 10 seconds, which leaves only the one-second
        // timer.
        QCOMPARE(clock.activeTimers(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPurchaseRecords)
#include "tst_purchase_records.moc"
