#include "core/api/http_client.h"
#include "core/api/network_access.h"
#include "core/services/image_loader.h"
#include "core/services/thumbnails.h"
#include "core/test_control.h"
#include "core/test_environment.h"

#include <QAbstractNetworkCache>
#include <QCoroTask>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <vector>

class TestImageLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { TestEnvironment::init(); }

    void init() {
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        const QString uploads = QDir(m_server->dataDir()).filePath(QStringLiteral("uploads"));
        QVERIFY(QDir().mkpath(uploads));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(0x00, 0x46, 0x78));
        QVERIFY(picture.save(QDir(uploads).filePath(QStringLiteral("pic.png"))));
        m_loader = std::make_unique<ImageLoader>(m_cacheDir.path() + QStringLiteral("/") +
                                                 QString::number(++m_round));
    }

    void cleanup() {
        m_loader.reset();
        m_server.reset();
    }

    // Many widgets asking for the same picture at once share one request, and later asks are
    // answered from memory.
    void oneRequestForManySimultaneousAsks() {
        const QString path = QStringLiteral("/uploads/pic.png");
        TestServer::Fault slow;
        slow.path = path;
        slow.delayMs = 400; // keeps the first request in flight while the others ask
        m_server->addFault(slow);
        const QUrl url(m_server->origin() + path);

        std::vector<QCoro::Task<QImage>> asks;
        for (int i = 0; i < 6; ++i)
            asks.push_back(m_loader->load(url));
        QVERIFY(m_loader->isLoading(url));
        for (auto &ask : asks) {
            const QImage image = QCoro::waitFor(ask);
            QCOMPARE(image.size(), QSize(64, 48));
        }
        QCOMPARE(m_server->requests(path).size(), size_t(1));

        QVERIFY(m_loader->cached(url).has_value());
        QCOMPARE(QCoro::waitFor(m_loader->load(url)).size(), QSize(64, 48));
        QCOMPARE(m_server->requests(path).size(), size_t(1));
    }

    // Several pictures ending in the same pass of the event loop each reach their own waiters.
    void differentPicturesAtOnce() {
        const QString uploads = QDir(m_server->dataDir()).filePath(QStringLiteral("uploads"));
        std::vector<QCoro::Task<QImage>> asks;
        for (int i = 0; i < 4; ++i) {
            QImage picture(10 + i, 10, QImage::Format_RGB32);
            picture.fill(Qt::white);
            const QString name = QStringLiteral("p%1.png").arg(i);
            QVERIFY(picture.save(QDir(uploads).filePath(name)));
            asks.push_back(m_loader->load(QUrl(m_server->origin() + QStringLiteral("/uploads/") + name)));
            asks.push_back(m_loader->load(QUrl(m_server->origin() + QStringLiteral("/uploads/") + name)));
        }
        for (size_t i = 0; i < asks.size(); ++i)
            QCOMPARE(QCoro::waitFor(asks[i]).width(), 10 + int(i / 2));
    }

    // A failure gives a null image and is not remembered: the next ask tries again.
    void failureIsNotCached() {
        const QString path = QStringLiteral("/uploads/missing.png");
        const QUrl url(m_server->origin() + path);
        QVERIFY(QCoro::waitFor(m_loader->load(url)).isNull());
        QVERIFY(!m_loader->cached(url));
        QVERIFY(QCoro::waitFor(m_loader->load(url)).isNull());
        QCOMPARE(m_server->requests(path).size(), size_t(2));
    }

    void undecodableBodyIsAFailure() {
        const QString uploads = QDir(m_server->dataDir()).filePath(QStringLiteral("uploads"));
        QFile bogus(QDir(uploads).filePath(QStringLiteral("bogus.png")));
        QVERIFY(bogus.open(QIODevice::WriteOnly));
        bogus.write("not a picture at all");
        bogus.close();
        QVERIFY(
            QCoro::waitFor(m_loader->load(QUrl(m_server->origin() + QStringLiteral("/uploads/bogus.png"))))
                .isNull());
    }

    void onlyWebAddressesAreFetched_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("local file") << "file:///etc/hostname";
        QTest::newRow("resource") << "qrc:/assets/icons/error_outline.svg";
        QTest::newRow("no scheme") << "uploads/pic.png";
        QTest::newRow("empty") << "";
    }

    void onlyWebAddressesAreFetched() {
        QFETCH(QString, address);
        QVERIFY(QCoro::waitFor(m_loader->load(QUrl(address))).isNull());
    }

    // Pictures and API calls share the thread's one network manager (one pool of connections);
    // only pictures go into its disk cache. Another thread has a manager of its own.
    void oneNetworkManagerPerThread() {
        HttpClient api;
        QCOMPARE(&api.manager(), &NetworkAccess::manager());
        QNetworkAccessManager &shared = NetworkAccess::manager();
        QVERIFY(shared.cache());

        const QUrl picture(m_server->origin() + QStringLiteral("/uploads/pic.png"));
        QVERIFY(!QCoro::waitFor(m_loader->load(picture)).isNull());
        QVERIFY(shared.cache()->metaData(picture).isValid());
        const QString uploads = QDir(m_server->dataDir()).filePath(QStringLiteral("uploads"));
        QVERIFY(QFile::copy(QDir(uploads).filePath(QStringLiteral("pic.png")),
                            QDir(uploads).filePath(QStringLiteral("api.png"))));
        const QUrl notPicture(m_server->origin() + QStringLiteral("/uploads/api.png"));
        const HttpResult result = QCoro::waitFor(
            HttpTransfer::send(shared, HttpTransfer::sameOriginRequest(notPicture), "GET", {}, nullptr, {}));
        QCOMPARE(result.status, 200);
        QVERIFY(!shared.cache()->metaData(notPicture).isValid());

        QNetworkAccessManager *other = nullptr;
        std::unique_ptr<QThread> worker(QThread::create([&other] { other = &NetworkAccess::manager(); }));
        worker->start();
        QVERIFY(worker->wait(10000));
        QVERIFY(other && other != &shared);
    }

    // A painted card's picture: decoded at the size it is shown (not the picture's own), kept in
    // memory, and fetched again by a later visit from the disk cache, not the server.
    void thumbnailsDecodeAtTheShownSize() {
        const QString uploads = QDir(m_server->dataDir()).filePath(QStringLiteral("uploads"));
        QImage big(1200, 800, QImage::Format_RGB32);
        big.fill(QColor(0x76, 0x4B, 0xA2));
        QVERIFY(big.save(QDir(uploads).filePath(QStringLiteral("big.jpg"))));
        const QString path = QStringLiteral("/uploads/big.jpg");

        auto thumbnails = std::make_unique<Thumbnails>(m_loader.get());
        QSignalSpy ready(thumbnails.get(), &Thumbnails::ready);
        QCOMPARE(thumbnails->get(path, 150).state, Thumbnails::State::Loading);
        QCOMPARE(thumbnails->get(path, 150).state, Thumbnails::State::Loading); // one load, not two
        QVERIFY(ready.wait(10000));
        const Thumbnails::Lookup shown = thumbnails->get(path, 150);
        QCOMPARE(shown.state, Thumbnails::State::Ready);
        QVERIFY2(std::min(shown.image.width(), shown.image.height()) < 400, "decoded at full size");
        QVERIFY(std::min(shown.image.width(), shown.image.height()) >= 150);
        QVERIFY(thumbnails->usedBytes() < 1200LL * 800 * 4);
        QCOMPARE(m_server->requests(path).size(), size_t(1));

        // A new session's memory is empty; the picture comes from the disk cache. An upload is sent
        // without a lifetime, so the copy is checked with its tag (the server answers 304, no body).
        auto later = std::make_unique<Thumbnails>(m_loader.get());
        QSignalSpy laterReady(later.get(), &Thumbnails::ready);
        later->get(path, 150);
        QVERIFY(laterReady.wait(10000));
        QCOMPARE(later->get(path, 150).state, Thumbnails::State::Ready);
        const auto requests = m_server->requests(path);
        QCOMPARE(requests.size(), size_t(2));
        QVERIFY(requests[1]["headers"].dump().find("if-none-match") != std::string::npos);

        // A picture that cannot be had fails, and is not asked for again at once.
        QCOMPARE(later->get(QStringLiteral("/uploads/missing.png"), 100).state, Thumbnails::State::Loading);
        QVERIFY(laterReady.wait(10000));
        QCOMPARE(later->get(QStringLiteral("/uploads/missing.png"), 100).state, Thumbnails::State::Failed);
        QCOMPARE(later->get(QString(), 100).state, Thumbnails::State::Failed);
    }

private:
    QTemporaryDir m_cacheDir;
    int m_round = 0;
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<ImageLoader> m_loader;
};

QTEST_GUILESS_MAIN(TestImageLoader)
#include "tst_image_loader.moc"
