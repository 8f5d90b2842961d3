// The one mechanism behind every local store of the user's data: a file that cannot be read is
// set aside under a new number and never written over, writes are owner-only, and two writers of
// one file only ever add to each other's content.

#include "core/cache/local_store.h"
#include "core/utils/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace {

bool isList(const Json &document) {
    return document.is_object() && document.contains("items") && document["items"].is_array();
}

QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

#ifndef Q_OS_WIN
int modeOf(const QString &path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}
#endif

// Adds `item` to the list in the store.
bool add(const LocalStore &store, int item) {
    return store.update([item](Json &document) {
        if (document.is_null()) document = Json{{"items", Json::array()}};
        document["items"].push_back(item);
        return true;
    });
}

} // namespace

class TestLocalStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_path;

    LocalStore store(qint64 maxBytes = 1024) const { return LocalStore(m_path, maxBytes, isList); }

private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
        m_path = m_dir.filePath(QStringLiteral("data/member.json"));
    }

    void readsWhatItWrote() {
        QCOMPARE(store().read().outcome, LocalStore::Read::Outcome::Missing);
        QVERIFY(add(store(), 1));
        QVERIFY(add(store(), 2));
        const LocalStore::Read read = store().read();
        QCOMPARE(read.outcome, LocalStore::Read::Outcome::Read);
        QVERIFY(read.document["items"] == Json::array({1, 2}));
    }

    // Whatever makes a file unreadable, it is set aside as it was, and the next write starts a
    // new file beside it; a later damaged file takes the next number and leaves the first copy.
    void unreadableFilesAreSetAsideNeverOverwritten_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not JSON") << QByteArray("{\"items\": [1, 2");
        QTest::newRow("another shape") << QByteArray("{\"things\": []}");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("over the size limit") << QByteArray("{\"items\": [") + QByteArray(2000, ' ') + "]}";
        QTest::newRow("invalid UTF-8") << QByteArray("{\"items\": [\"\xff\xfe\"]}");
    }
    void unreadableFilesAreSetAsideNeverOverwritten() {
        QFETCH(QByteArray, content);
        QVERIFY(PrivateFiles::makeFolder(QFileInfo(m_path).path()));
        QVERIFY(writeFile(m_path, content));

        const LocalStore::Read read = store().read();
        QCOMPARE(read.outcome, LocalStore::Read::Outcome::SetAside);
        const QString first = LocalStore::setAsideName(m_path, 1);
        QCOMPARE(read.setAsideAt, first);
        QCOMPARE(LocalStore::setAsideCopy(m_path), std::optional(first));
        QCOMPARE(contentOf(first), content);
        QVERIFY(add(store(), 7));
        QVERIFY(store().read().document["items"] == Json::array({7}));
        QCOMPARE(contentOf(first), content);

        // Damaged again: a second copy; the first stays as it was.
        QVERIFY(writeFile(m_path, "garbage"));
        QVERIFY(add(store(), 8));
        QCOMPARE(contentOf(first), content);
        QCOMPARE(contentOf(LocalStore::setAsideName(m_path, 2)), QByteArray("garbage"));
        QCOMPARE(LocalStore::setAsideCopy(m_path), std::optional(LocalStore::setAsideName(m_path, 2)));
        QVERIFY(store().read().document["items"] == Json::array({8}));
    }

    // Numbers already taken (by files or anything else) are skipped, never replaced; a folder
    // where the file should be is set aside like a damaged file.
    void takenNumbersAreSkipped() {
        QVERIFY(PrivateFiles::makeFolder(QFileInfo(m_path).path()));
        QVERIFY(writeFile(m_path, "garbage"));
        for (int n = 1; n <= 3; ++n)
            QVERIFY(QDir().mkpath(LocalStore::setAsideName(m_path, n)));
        QVERIFY(writeFile(LocalStore::setAsideName(m_path, 4), "earlier"));
        QVERIFY(add(store(), 1));
        QCOMPARE(contentOf(LocalStore::setAsideName(m_path, 5)), QByteArray("garbage"));
        QCOMPARE(contentOf(LocalStore::setAsideName(m_path, 4)), QByteArray("earlier"));

        const QString folderPath = m_dir.filePath(QStringLiteral("data/folder.json"));
        QVERIFY(QDir().mkpath(folderPath + QStringLiteral("/inside")));
        const LocalStore stuck(folderPath, 1024, isList);
        QVERIFY(stuck.update([](Json &document) {
            document = Json{{"items", Json::array()}};
            return true;
        }));
        QVERIFY(QFileInfo(LocalStore::setAsideName(folderPath, 1) + QStringLiteral("/inside")).isDir());
    }

    void aWriteThatCannotHappenSaysSo() {
        // The store's folder cannot be made: a file is in the way.
        QVERIFY(writeFile(m_dir.filePath(QStringLiteral("data")), "a file"));
        QVERIFY(!add(store(), 1));
        QCOMPARE(contentOf(m_dir.filePath(QStringLiteral("data"))), QByteArray("a file"));
    }

    // Two store objects on one file (two running copies of the program) never lose an entry:
    // each change reads what the other wrote.
    void twoWritersOnlyAdd() {
        const LocalStore a = store(1 << 20), b = store(1 << 20);
        for (int i = 0; i < 20; ++i) {
            QVERIFY(add(i % 2 ? a : b, i));
        }
        Json expected = Json::array();
        for (int i = 0; i < 20; ++i)
            expected.push_back(i);
        QVERIFY(a.read().document["items"] == expected);
    }

    void filesAndFoldersAreOwnerOnly() {
#ifdef Q_OS_WIN
        QSKIP("The user's profile folder is private to its owner on Windows");
#else
        QVERIFY(add(store(), 1));
        QCOMPARE(modeOf(m_path), 0600);
        QCOMPARE(modeOf(QFileInfo(m_path).path()), 0700);
        // A folder and a file made readable by all (by an earlier version) become owner-only.
        const QString old = m_dir.filePath(QStringLiteral("old"));
        const QString prefs = old + QStringLiteral("/prefs.ini");
        QVERIFY(QDir().mkpath(old));
        QCOMPARE(::chmod(QFile::encodeName(old).constData(), 0755), 0);
        QVERIFY(writeFile(prefs, "[General]\n"));
        QCOMPARE(::chmod(QFile::encodeName(prefs).constData(), 0644), 0);
        QVERIFY(PrivateFiles::prepareFile(prefs));
        QCOMPARE(modeOf(old), 0700);
        QCOMPARE(modeOf(prefs), 0600);
        QCOMPARE(contentOf(prefs), QByteArray("[General]\n"));
        // Missing folders are made owner-only all the way down.
        QVERIFY(PrivateFiles::prepareFile(m_dir.filePath(QStringLiteral("a/b/c.ini"))));
        QCOMPARE(modeOf(m_dir.filePath(QStringLiteral("a"))), 0700);
        QCOMPARE(modeOf(m_dir.filePath(QStringLiteral("a/b"))), 0700);
        QCOMPARE(modeOf(m_dir.filePath(QStringLiteral("a/b/c.ini"))), 0600);
#endif
    }
};

QTEST_GUILESS_MAIN(TestLocalStore)
#include "tst_local_store.moc"
