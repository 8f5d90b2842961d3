// Text from the server is only ever text. Every free text of the stand-in server's data (names,
// titles, descriptions, messages, device and method names) starts with markup and a direction
// override; every page that shows such text must show it literally, in labels that draw plain
// text, with no override in it, and the picture the markup names must never be opened.
//
// The walk covers every registered route: a new route fails routesAreAllWalked() until it joins
// the table here (or the short list of routes that show nothing from the server). For each page
// it checks every QLabel of the window, header and footer included, so a label added later that
// shows a record's text without Qt::PlainText fails here, whatever page it is on.

#include "core/cache/auth_helper.h"
#include "core/routes/route_names.h"
#include "core/routes/route_registry.h"
#include "core/test_control.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/overlay_host.h"
#include "features/catalogue/catalogue_routes.h"
#include "features/course/course_routes.h"
#include "features/home/pages/home_screen.h"
#include "features/library/library_routes.h"
#include "features/purchase/purchase_routes.h"
#include "ui/app_fixture.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <QCoroTask>

#include <functional>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace {

const QString kMarker = QStringLiteral("tlv-markup");

enum class Account { None, Student, Instructor };

struct RouteRow {
    const char *tag;
    QString route;
    std::function<QVariantMap()> arguments;
    Account account = Account::None;
    // The page shows a record's text in a label (not only in painted cards).
    bool showsInLabels = true;
};

QList<RouteRow> routeTable() {
    const auto none = [] { return QVariantMap(); };
    return {
        {"home, student", Routes::home, none, Account::Student},
        {"universities", Routes::universities, none, Account::None, false},
        {"departments", Routes::departments, [] { return CatalogueRoute::departments(1, QString()); },
         Account::None, false},
        {"courses", Routes::courses, [] { return CatalogueRoute::courses(QString(), 1, 2); }, Account::None,
         false},
        {"course parts", Routes::courseParts, [] { return CatalogueRoute::courseParts(QString()); },
         Account::None, false},
        {"course details", Routes::courseDetails, [] { return CourseRoute::details(1); }, Account::Student},
        {"my courses", Routes::myCourses, none, Account::Student, false},
        {"library", Routes::library, [] { return LibraryRoute::root(); }, Account::None, false},
        {"profile, student", Routes::profile, none, Account::Student},
        {"my devices", Routes::myDevices, none, Account::Student},
        {"checkout methods", Routes::checkoutMethods, none, Account::Student},
        {"instructor dashboard", Routes::captainDashboard, none, Account::Instructor, false},
        {"instructor courses", Routes::captainCourses, none, Account::Instructor, false}, // a painted grid
        {"instructor announcements", Routes::captainAnnouncements, none, Account::Instructor},
        {"instructor withdraw", Routes::captainWithdraw, none, Account::Instructor, false},
        {"profile, instructor", Routes::profile, none, Account::Instructor},
    };
}

// Routes whose pages show nothing the server's data holds (forms, fixed texts, the order the
// student typed), or only what another page handed them.
const QStringList kWithoutServerText = {
    Routes::splash,
    Routes::login,
    Routes::registration,
    Routes::forgotPassword,
    Routes::otp,
    Routes::resetPassword,
    Routes::success,
    Routes::terms,
    Routes::contactUs,
    Routes::purchase,
    Routes::checkoutUpload,
    Routes::checkoutVerification,
    Routes::purchaseRequests,
    Routes::courseLearning,
};

// Reports whether a file was opened since the last look (Linux: inotify).
class OpenProbe {
public:
    explicit OpenProbe(const QString &path) {
#ifdef Q_OS_LINUX
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0) inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS);
#else
        Q_UNUSED(path);
#endif
    }
    ~OpenProbe() {
#ifdef Q_OS_LINUX
        if (m_fd >= 0) ::close(m_fd);
#endif
    }
    bool works() const {
        return m_fd >= 0;
    }
    bool openedSinceLastLook() {
        bool opened = false;
#ifdef Q_OS_LINUX
        char buffer[4096];
        while (m_fd >= 0 && ::read(m_fd, buffer, sizeof buffer) > 0)
            opened = true;
#endif
        return opened;
    }

private:
    int m_fd = -1;
};

} // namespace

class TestServerText : public QObject {
    Q_OBJECT
    std::unique_ptr<TestServer> m_server;
    QTemporaryDir m_dir;
    QString m_markup;
    std::unique_ptr<OpenProbe> m_probe;

    void signIn(Account account) {
        if (account == Account::None) return;
        const bool instructor = account == Account::Instructor;
        AuthHelper::SignIn user;
        user.id = instructor ? QStringLiteral("2") : QStringLiteral("1");
        user.name = QStringLiteral("عضو");
        user.phone = QString::fromLatin1(instructor ? TestServer::captainPhone : TestServer::studentPhone);
        user.role = instructor ? QStringLiteral("كابتن") : QStringLiteral("طالب");
        user.token = QString::fromLatin1(m_server->signIn(
            user.phone,
            QString::fromLatin1(instructor ? TestServer::captainPassword : TestServer::studentPassword)));
        QCoro::waitFor(AuthHelper::login(user));
    }

    // What the page must show: the markup as the server sent it, less the direction override.
    QString literal() const { return QString(m_markup).remove(QChar(0x202E)); }

private Q_SLOTS:
    void initTestCase() {
        AppFixture::initProcess();
        OverlayHost::setAnimationsEnabled(false);
        HomeScreen::setLoadingDuration(10);
        QVERIFY(m_dir.isValid());
        const QString picture = m_dir.filePath(QStringLiteral("probe.png"));
        QImage(8, 8, QImage::Format_RGB32).save(picture);
        m_markup = QStringLiteral("<h1 style=\"color:red\">%1</h1><a href=\"https://example.com/\">link</a>"
                                  "<img src=\"%2\">")
                       .arg(kMarker, QUrl::fromLocalFile(picture).toString()) +
                   QChar(0x202E) + QLatin1Char(' ');
        m_probe = std::make_unique<OpenProbe>(picture);
#ifdef Q_OS_LINUX
        QVERIFY(m_probe->works());
        // The probe sees a label that would draw the markup open the picture.
        QLabel rich;
        rich.setTextFormat(Qt::RichText);
        rich.setText(m_markup);
        rich.grab();
        QVERIFY(m_probe->openedSinceLastLook());
#endif
        m_server = std::make_unique<TestServer>();
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorString()));
        m_server->decorateTexts(m_markup);
    }
    void init() {
        AppFixture::initTest();
        AppSnackbar::setDisplayDuration(1);
    }

    void routesAreAllWalked() {
        AppFixture app; // registers the routes
        QStringList walked = kWithoutServerText;
        for (const RouteRow &row : routeTable())
            walked << row.route;
        for (const QString &route : RouteRegistry::instance().names())
            QVERIFY2(walked.contains(route),
                     qPrintable(route + QStringLiteral(": add it to routeTable() or kWithoutServerText")));
    }

    void markupIsShownAsText_data() {
        QTest::addColumn<int>("row");
        const QList<RouteRow> table = routeTable();
        for (int i = 0; i < table.size(); ++i)
            QTest::addRow("%s", table[i].tag) << i;
    }
    void markupIsShownAsText() {
        QFETCH(int, row);
        const RouteRow entry = routeTable().at(row);
        signIn(entry.account);
        // Signing in writes the computer's name again: decorate it too.
        if (entry.route == Routes::myDevices) m_server->decorateTexts(m_markup);
        m_probe->openedSinceLastLook();
        AppFixture app;
        QVERIFY(app.open(entry.route, entry.arguments()));
        QVERIFY(AppFixture::waitUntilIdle());
        QVERIFY(app.waitForTop(entry.route));
        app.root()->grab(); // every label laid out and drawn

        int shown = 0;
        QStringList failures;
        for (QLabel *label : app.root()->findChildren<QLabel *>()) {
            const QString text = label->text();
            if (!text.contains(kMarker)) continue;
            ++shown;
            const QString name =
                QStringLiteral("%1 \"%2\"")
                    .arg(QLatin1String(label->metaObject()->className()), label->objectName());
            if (label->textFormat() != Qt::PlainText && text.contains(QStringLiteral("<h1")))
                failures << name + QStringLiteral(": server text drawn as rich text");
            if (text.contains(QChar(0x202E)))
                failures << name + QStringLiteral(": a direction override shown");
            if (label->textFormat() == Qt::PlainText && !text.contains(literal()))
                failures << name + QStringLiteral(": not the server's text as it came: ") + text.left(200);
        }
        // Painted one-line labels draw their text as plain text by construction.
        for (ElidedLabel *label : app.root()->findChildren<ElidedLabel *>()) {
            if (!label->text().contains(kMarker)) continue;
            ++shown;
            if (label->text().contains(QChar(0x202E)))
                failures << QStringLiteral("ElidedLabel \"%1\": a direction override shown")
                                .arg(label->objectName());
        }
        for (const QString &failure : std::as_const(failures))
            qWarning().noquote() << entry.tag << failure;
        QVERIFY2(failures.isEmpty(), "labels listed above");
        if (entry.showsInLabels) QVERIFY2(shown > 0, "no label shows the server's text");
        QVERIFY2(!m_probe->openedSinceLastLook(), "the picture named by the markup was opened");
    }
};

QTEST_MAIN(TestServerText)
#include "tst_server_text.moc"
