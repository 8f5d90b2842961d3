#include "core/updater/installer_download.h"
#include "core/updater/update_check.h"

#include "core/api/server_config.h"

#include <QTest>

using Opt = std::optional<QString>;

class TestUpdater : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void versionComparison_data()
    {
        QTest::addColumn<Opt>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("greater");
        QTest::newRow("parts compare as numbers") << Opt("1.10.0") << "1.2.0" << true;
        QTest::newRow("a fourth part does not count") << Opt("1.2.3.9") << "1.2.3" << false;
        QTest::newRow("missing part is 0") << Opt("1.2") << "1.2.3" << false;
        QTest::newRow("one part") << Opt("2") << "1.2.3" << true;
        QTest::newRow("suffix makes the part 0") << Opt("1.2.5-beta") << "1.2.0" << false;
        QTest::newRow("suffix against a lower part") << Opt("1.3.5-beta") << "1.2.9" << true;
        QTest::newRow("equal") << Opt("1.0.0") << "1.0.0" << false;
        QTest::newRow("older") << Opt("0.9.9") << "1.0.0" << false;
        QTest::newRow("absent") << Opt() << "1.0.0" << false;
        QTest::newRow("text") << Opt("Unknown") << "0.0.1" << false;
        QTest::newRow("sign is not a whole number") << Opt("+2.0.0") << "1.0.0" << false;
        QTest::newRow("huge part") << Opt("1.99999999999999999999999.0") << "1.5.0" << false;
    }
    void versionComparison()
    {
        QFETCH(Opt, a);
        QFETCH(QString, b);
        QFETCH(bool, greater);
        QCOMPARE(UpdateCheck::isVersionGreater(a, b), greater);
    }

    void offerFromFeed_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("latest");

        const QString origin = QStringLiteral("http://updates.test:8080");
        QTest::newRow("newer latest, min not newer")
            << R"({"desktop":{"min":"1.0.0","latest":"1.1.0","update_url":"https://cdn.test/i.exe"}})"
            << "1.0.0" << true << false << "https://cdn.test/i.exe" << "1.1.0";
        QTest::newRow("newer min forces")
            << R"({"desktop":{"min":"1.0.1","latest":"1.1.0","update_url":"https://cdn.test/i.exe"}})"
            << "1.0.0" << true << true << "https://cdn.test/i.exe" << "1.1.0";
        QTest::newRow("min without a newer latest shows nothing")
            << R"({"desktop":{"min":"2.0.0","latest":"1.0.0","update_url":"https://cdn.test/i.exe"}})"
            << "1.0.0" << false << false << "" << "";
        QTest::newRow("server path gets the origin")
            << R"({"desktop":{"latest":"2","update_url":"/uploads/setup.exe"}})" << "1.2.3" << true << false
            << origin + "/uploads/setup.exe" << "2";
        QTest::newRow("numbers in text form") << R"({"desktop":{"min":1,"latest":2,"update_url":"/x.exe"}})"
                                              << "1.5.0" << true << false << origin + "/x.exe" << "2";
        QTest::newRow("empty update_url") << R"({"desktop":{"latest":"9.0.0","update_url":""}})" << "1.0.0"
                                          << false << false << "" << "";
        QTest::newRow("no update_url") << R"({"desktop":{"latest":"9.0.0"}})" << "1.0.0" << false << false << ""
                                       << "";
        QTest::newRow("no desktop") << R"({"android":{"latest":"9.0.0"}})" << "1.0.0" << false << false << ""
                                    << "";
        QTest::newRow("null desktop") << R"({"desktop":null})" << "1.0.0" << false << false << "" << "";
    }
    void offerFromFeed()
    {
        QFETCH(QString, feed);
        QFETCH(QString, installed);
        QFETCH(bool, offered);
        QFETCH(bool, forced);
        QFETCH(QString, url);
        QFETCH(QString, latest);
        QVERIFY(ServerConfig::setBaseUrl(QStringLiteral("http://updates.test:8080/")));
        const auto offer = UpdateCheck::offerFrom(*json::parse(feed.toUtf8()), installed);
        QCOMPARE(offer.has_value(), offered);
        if (!offer)
            return;
        QCOMPARE(offer->forced, forced);
        QCOMPARE(offer->installerUrl, url);
        QCOMPARE(offer->latestVersion, latest);
    }

    void malformedFeedIsAFailure_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::newRow("array") << "[1,2]";
        QTest::newRow("desktop is text") << R"({"desktop":"1.2.0"})";
    }
    void malformedFeedIsAFailure()
    {
        QFETCH(QString, feed);
        QVERIFY_THROWS_EXCEPTION(DecodeError, UpdateCheck::offerFrom(*json::parse(feed.toUtf8()), "1.0.0"));
    }

    void fileNameKeepsOnlySafeCharacters_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain version unchanged") << "2.1.0" << "Tilvara_Update_2.1.0.exe";
        QTest::newRow("suffix kept") << "1.2.5-beta_2" << "Tilvara_Update_1.2.5-beta_2.exe";
        QTest::newRow("parent folder") << "../../evil" << "Tilvara_Update_._._evil.exe";
        QTest::newRow("backslashes") << "..\\..\\Startup\\x" << "Tilvara_Update_._._Startup_x.exe";
        QTest::newRow("drive and spaces") << "C:/a b" << "Tilvara_Update_C__a_b.exe";
        QTest::newRow("only dots") << "..." << "Tilvara_Update_Unknown.exe";
        QTest::newRow("empty") << "" << "Tilvara_Update_Unknown.exe";
        QTest::newRow("arabic letters") << "٢.٠" << "Tilvara_Update__._.exe";
    }
    void fileNameKeepsOnlySafeCharacters()
    {
        QFETCH(QString, version);
        QFETCH(QString, fileName);
        InstallerDownload::setTemporaryFolder(QStringLiteral("/tmp/updates"));
        const QString path = QDir::fromNativeSeparators(InstallerDownload::targetPath(version));
        QCOMPARE(path, QStringLiteral("/tmp/updates/") + fileName);
        QVERIFY(!QFileInfo(path).fileName().contains(QLatin1String("..")));
        InstallerDownload::setTemporaryFolder({});
    }

    void progressTextHasOneDecimal_data()
    {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("42.5%") << qint64(425) << qint64(1000) << "42.5%";
        QTest::newRow("start") << qint64(0) << qint64(1000) << "0.0%";
        QTest::newRow("done") << qint64(3) << qint64(3) << "100.0%";
        QTest::newRow("rounded") << qint64(1) << qint64(3) << "33.3%";
    }
    void progressTextHasOneDecimal()
    {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QCOMPARE(InstallerDownload::progressText(received, total), text);
    }

    void installerArgumentsInOrder()
    {
        QCOMPARE(InstallerDownload::installerArguments(),
                 QStringList({"/VERYSILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS",
                              "/RESTARTAPPLICATIONS", "/SP-"}));
    }
};

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
