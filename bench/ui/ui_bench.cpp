// Drives the real window offscreen against the stand-in server and prints one JSON line per
// scenario (see bench/README.md):
//   tilvara-bench-ui [--sizes 2000,20000] [--runs 10] [--trips 6] [--steps 40] [--smoke] [--trace MS]
//                    [--no-targets] [--target NAME=LIMIT]
// First at demo scale (the demo seed), then with the large seed for each notification count; each
// in a child process of its own with a fresh server and data, so one's memory does not colour the
// next.
#include "app/my_app.h"
#include "app/startup.h"
#include "core/api/server_config.h"
#include "core/routes/navigator.h"
#include "core/routes/page.h"
#include "core/routes/route_names.h"
#include "core/services/notification_service.h"
#include "core/widgets/card_grid_view.h"
#include "core/widgets/custom_button.h"
#include "core/widgets/custom_text_field.h"
#include "features/auth/pages/login_screen.h"
#include "features/home/pages/home_screen.h"
#include "features/library/pages/library_screen.h"
#include "features/notifications/widgets/notification_overlay.h"
#include "features/shell/pages/scaffold_page.h"
#include "features/shell/widgets/custom_header.h"
#include "features/shell/widgets/header_bell.h"
#include "features/shell/widgets/header_logo.h"

#include "common/bench_figures.h"
#include "common/bench_targets.h"
#include "common/bench_ui.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Only the parent process acts on `smoke`: it turns it into small counts and hands those to its
// children as plain arguments. A child takes `notifications` from --child and `mode` from --mode.
struct Settings {
    int notifications = 2000;
    int runs = 10;
    int trips = 6;
    int steps = 40;
    bool smoke = false;
    // demo: the demo seed (sign-in, the library, round trips, the panel at demo scale); large: the
    // large seed with `notifications` (the panel and the library scroll); panel: the panel only.
    QString mode = QStringLiteral("demo");
};

// Standard output carries nothing but these lines, because the parent parses what a child prints
// there as JSON. The flush matters in a child, whose output is a pipe: fail() leaves through
// _Exit, which would drop lines still buffered.
void emitLine(const QJsonObject &line) {
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// Leaves at once, without running destructors, so it can be called from any depth of a scenario.
// In a child the exit code 1 is what makes the parent give up on the whole bench.
[[noreturn]] void fail(const QString &why) {
    std::fprintf(stderr, "tilvara-bench-ui: %s\n", qPrintable(why));
    std::fflush(stderr);
    std::_Exit(1);
}

// Resident memory as the user's system sees it: what the process holds, freed heap that glibc
// keeps for later included (the client never trims it while a user navigates).
double rssMib() {
    return BenchFigures::rssMib();
}

// The same after giving freed heap back to the system: what is still in use. Reported beside the
// figure above, never in its place; it also lowers what rssMib() reads afterwards, so it is read
// after it.
double rssTrimmedMib() {
#if defined(__GLIBC__)
    // Specific to glibc, hence the guard; elsewhere this function reads the same figure as
    // rssMib().
    malloc_trim(0);
#endif
    return BenchFigures::rssMib();
}

using BenchFigures::median;
using BenchUi::PaintProbe;
using BenchUi::settle;
using BenchUi::StandInServer;
using BenchUi::waitFor;

// Two decimals for the JSON figures: 12.3456 becomes 1234.56, rounds to 1235 and comes back as
// 12.35.
double round2(double value) {
    return std::round(value * 100) / 100;
}

// --trace: slow events and the longest gaps are told on stderr.
bool &tracing() {
    // Handed out by reference so that BusyApplication::setTrace can switch it on and
    // FreezeWatch::stopMs, which has no link to the application object, can read it.
    static bool on = false;
    return on;
}

const QElapsedTimer &sinceStart() {
    // Starts on the first call, not with the process, so the times told on stderr count from the
    // first use of this clock. They serve to line up slow events with the gaps around them.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock;
}

// The longest time the window's thread went without serving its event loop: a 1 ms timer whose
// late ticks are the freezes.
class FreezeWatch : public QObject {
public:
    FreezeWatch() {
        // Lateness is what is measured here, so the timer itself must add as little of it as
        // possible.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            // Ticks at 10 ms and 47 ms make a gap of 37 ms. An idle loop therefore reads about 1
            // ms, the interval itself, and not 0.
            if (now - m_last > m_longest) {
                m_longest = now - m_last;
                m_longestEnd = sinceStart().nsecsElapsed();
            }
            m_last = now;
        });
    }
    void start() {
        m_clock.start();
        // Zero is the moment of this call, so the wait from here to the first tick counts as a gap
        // too. Work done right after start(), before the loop runs again, is caught that way.
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    double stopMs() {
        m_timer.stop();
        if (tracing())
            std::fprintf(stderr, "longest gap: %.1f ms, from %.1f ms\n", double(m_longest) / 1e6,
                         double(m_longestEnd - m_longest) / 1e6);
        // The stretch since the last tick counts as well: with a longest gap of 12 ms, a last tick
        // at 300 ms and a stop at 340 ms, the result is 40. Without it a freeze still going on
        // when the watch is stopped would be missed. The trace line above tells only gaps between
        // ticks.
        return double(std::max(m_longest, m_clock.nsecsElapsed() - m_last)) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_longestEnd = 0;
};

// The application, counting the time the window's thread spends handling events while armed
// (outermost deliveries only): the work a step costs, without the idle waits between frames.
class BusyApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override {
        // Other threads' events (the network's, the decoders') come here too: not the window's.
        if (QThread::currentThread() != thread()) return QApplication::notify(receiver, event);
        // A nested delivery runs inside an outer one whose timer already covers it: 5 ms spent
        // within an 8 ms event must add 8, not 13. The depth is raised even when nothing is
        // measured, so that events nested in such a delivery are not taken for outermost ones if
        // arm() is called meanwhile.
        if (m_depth > 0 || (!m_armed && m_traceNs <= 0)) {
            ++m_depth;
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        // The event may delete its receiver (a deferred delete): what the trace tells is read first.
        const QEvent::Type type = event->type();
        const QPointer<QObject> alive(m_traceNs > 0 ? receiver : nullptr);
        // Must be read before the delivery, since the receiver may be gone afterwards. The class
        // name belongs to the class's meta-object and not to the instance, so the pointer outlives
        // the receiver.
        const char *className = receiver->metaObject()->className();
        QElapsedTimer timer;
        timer.start();
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 spent = timer.nsecsElapsed();
        if (m_armed) m_busyNs += spent;
        if (m_traceNs > 0 && spent >= m_traceNs) {
            // The guarded pointer turns null when the receiver was destroyed during the delivery.
            // A network reply is told by the path of its URL, which says which request was slow.
            QString name = QStringLiteral("(deleted)");
            if (alive)
                name = qobject_cast<QNetworkReply *>(alive)
                           ? qobject_cast<QNetworkReply *>(alive)->url().path()
                           : alive->objectName();
            std::fprintf(stderr, "slow event at %.1f ms: %.2f ms, %s to %s \"%s\"\n",
                         double(sinceStart().nsecsElapsed()) / 1e6, double(spent) / 1e6,
                         eventName(type).constData(), className, qPrintable(name));
        }
        return handled;
    }
    // Every outermost event of at least `ms` is told on stderr (0: none).
    void setTrace(double ms) {
        // Kept in nanoseconds to compare directly with the timer: 2.5 ms becomes 2,500,000. With 0
        // and the application not armed, notify() takes its short way and starts no timer.
        m_traceNs = qint64(ms * 1e6);
        tracing() = m_traceNs > 0;
    }
    // Starts the sum again from zero, so anything given to addMs() must come after this call.
    void arm() {
        m_busyNs = 0;
        m_armed = true;
    }
    double disarmMs() {
        m_armed = false;
        return double(m_busyNs) / 1e6;
    }
    // For work the bench calls directly: it does not pass through notify() as an event and would
    // be missing from the sum.
    void addMs(double ms) { m_busyNs += qint64(ms * 1e6); }

private:
    static QByteArray eventName(QEvent::Type type) {
        const QMetaEnum names = QMetaEnum::fromType<QEvent::Type>();
        // The key is null for a value the enum does not name, such as an event type registered at
        // run time; its number is shown then.
        const char *name = names.valueToKey(type);
        return name ? QByteArray(name) : QByteArray::number(int(type));
    }

    bool m_armed = false;
    qint64 m_traceNs = 0;
    // How many deliveries the window's thread is inside right now. Notifications on other threads
    // return before touching it or the sum, so neither needs a lock.
    int m_depth = 0;
    qint64 m_busyNs = 0;
};

BusyApplication *busyApp() {
    // The unchecked cast holds because main() creates the application as a BusyApplication.
    return static_cast<BusyApplication *>(QCoreApplication::instance());
}

Navigator *navigator() {
    return Navigator::root();
}

// Null both when there is no navigator yet and when the top page is of another type, so a wait can
// poll it while pages change.
template <typename T> T *topAs() {
    return navigator() ? qobject_cast<T *>(navigator()->top()) : nullptr;
}

// Shown, not sliding, and nothing waiting in the queue.
bool arrived(Page *page) {
    // A page still sliding in has an offset, so position (0, 0) stands for the end of the move. A
    // null page counts as not arrived.
    return page && page->isVisible() && page->pos() == QPoint(0, 0);
}

CustomHeader *headerOfTop() {
    auto *page = topAs<ScaffoldPage>();
    return page ? page->header() : nullptr;
}

void click(QWidget *widget) {
    if (!widget) fail(QStringLiteral("nothing to click"));
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// The bell is part of being ready because panelOpen() clicks it next.
bool homeReady() {
    auto *home = topAs<HomeScreen>();
    return arrived(home) && !home->isLoading() && headerOfTop() && headerOfTop()->bell();
}

// Requires at least one row, so a page whose data has not reached the grid is not taken for ready.
// It follows that a library with no entries never becomes ready and the wait for it fails. Each
// pointer is tested before the next step uses it.
bool libraryReady() {
    auto *library = topAs<LibraryScreen>();
    return arrived(library) && !library->isLoading() && library->grid() && library->grid()->model() &&
           library->grid()->model()->rowCount() > 0;
}

void signIn(Settings &settings) {
    navigator()->pushAndRemoveAll(Routes::login);
    if (!waitFor([] { return arrived(topAs<LoginScreen>()); })) fail(QStringLiteral("no sign-in page"));
    auto *login = topAs<LoginScreen>();
    login->phoneField()->setText(QStringLiteral("0790000001"));
    login->passwordField()->setText(QStringLiteral("Student@123"));
    // Lets the sign-in page's own pending work finish first, so it is not counted as a freeze of
    // the sign-in.
    settle(300);
    FreezeWatch watch;
    watch.start();
    click(login->signInButton());
    if (!waitFor(homeReady)) fail(QStringLiteral("sign-in did not reach the home page"));
    // The watch is still running here: work that follows once the home page is ready belongs to
    // the figure. The other modes sign in the same way but only to get to the home page, and
    // report nothing.
    settle(300);
    if (settings.mode == QLatin1String("demo"))
        emitLine({{"scenario", "signin_home"}, {"longest_freeze_ms", round2(watch.stopMs())}});
}

// The caller owns the watch and stops it; null means an opening that is not timed. It starts only
// after the header is found, directly before the click.
void openLibrary(FreezeWatch *watch) {
    CustomHeader *header = headerOfTop();
    if (!header) fail(QStringLiteral("no header"));
    if (watch) watch->start();
    click(header->entryButton(QStringLiteral("library")));
    if (!waitFor(libraryReady)) fail(QStringLiteral("the library did not open"));
}

void goHome() {
    CustomHeader *header = headerOfTop();
    if (!header) fail(QStringLiteral("no header"));
    click(header->logo());
    if (!waitFor(homeReady)) fail(QStringLiteral("the home page did not come back"));
}

// The first trip is timed for its freeze and also serves as the warm-up for memory: the baseline
// is read after it, so what a first visit loads once is not counted as growth. With 210 MiB after
// the first trip and 214.5 after the last, the growth is 4.5. The stack depth tells whether the
// trips pile up pages.
void roundTrips(const Settings &settings) {
    FreezeWatch watch;
    openLibrary(&watch);
    settle(300);
    const double freeze = watch.stopMs();
    emitLine({{"scenario", "library_open"}, {"longest_freeze_ms", round2(freeze)}});
    goHome();
    settle(500);
    const double first = rssMib();
    const double firstTrimmed = rssTrimmedMib();
    for (int i = 0; i < settings.trips; ++i) {
        openLibrary(nullptr);
        goHome();
    }
    settle(800);
    const double last = rssMib();
    const double lastTrimmed = rssTrimmedMib();
    emitLine({{"scenario", "home_roundtrips"},
              {"trips", settings.trips},
              {"rss_first_mib", round2(first)},
              {"rss_mib", round2(last)},
              {"home_roundtrips_rss_growth_mib", round2(last - first)},
              {"rss_trimmed_first_mib", round2(firstTrimmed)},
              {"rss_trimmed_mib", round2(lastTrimmed)},
              {"rss_trimmed_growth_mib", round2(lastTrimmed - firstTrimmed)},
              {"stack_depth", navigator()->depth()}});
}

// Opens and closes the panel `runs` times from the page on top. Each opening gives the time to the
// first paint, the work done until then, and the longest freeze, which also covers what follows
// the paint.
void panelOpen(const Settings &settings) {
    const double before = rssMib();
    QElapsedTimer clock;
    // The panel's first frame with its rows: the list's own area painted.
    PaintProbe probe([](QObject *object) {
        auto *widget = qobject_cast<QWidget *>(object);
        return widget && qobject_cast<NotificationListView *>(widget->parentWidget()) != nullptr;
    });
    std::vector<double> times, busy;
    double longestFreeze = 0;
    qsizetype shownRows = 0;
    for (int i = 0; i < settings.runs; ++i) {
        CustomHeader *header = headerOfTop();
        if (!header || !header->bell()) fail(QStringLiteral("no bell"));
        FreezeWatch watch;
        // Leftovers of closing the previous panel are handled before any clock runs.
        settle(100);
        clock.start();
        // The probe, the watch and the busy count are all armed before the click, because the
        // click itself may already do part of the work. The clock starts first since the probe
        // reads its time from it.
        probe.arm(&clock);
        watch.start();
        busyApp()->arm();
        click(header->bell());
        if (!waitFor([&] { return probe.paintedAtMs() >= 0; }))
            fail(QStringLiteral("the panel did not paint"));
        // Taken before the settling below, so the entrance and the refetch stay out of the busy
        // time while the freeze watch still sees them.
        busy.push_back(busyApp()->disarmMs());
        times.push_back(probe.paintedAtMs());
        settle(400); // the entrance and the refetch
        longestFreeze = std::max(longestFreeze, watch.stopMs());
        auto *panel =
            qApp->activeWindow() ? qApp->activeWindow()->findChild<NotificationOverlay *>() : nullptr;
        // No window need be active, or the active one may not hold the panel; the navigator's
        // window is searched then.
        if (!panel) panel = navigator()->window()->findChild<NotificationOverlay *>();
        if (!panel) fail(QStringLiteral("no panel"));
        shownRows = panel->model()->rowCount();
        QTest::keyClick(panel, Qt::Key_Escape);
        // Waits until the overlay is gone from the object tree, not merely hidden. Otherwise the
        // next opening's search could find this old panel.
        if (!waitFor([&] { return !navigator()->window()->findChild<NotificationOverlay *>(); }))
            fail(QStringLiteral("the panel did not close"));
    }
    const double after = rssMib();
    // `items` is worked out from the settings: 3 at demo scale and the seed's count plus 3
    // otherwise, so 2000 gives 2003. checkTargets() tells the demo line from the others by this
    // number. The untrimmed memory was read above because the trimmed reading lowers it.
    emitLine({{"scenario", "panel_open"},
              {"items", settings.mode == QLatin1String("demo") ? 3 : settings.notifications + 3},
              {"ms_median", round2(median(times))},
              {"ms_max", round2(*std::max_element(times.begin(), times.end()))},
              {"busy_ms_median", round2(median(busy))},
              {"longest_freeze_ms", round2(longestFreeze)},
              {"rows_laid_out", int(shownRows)},
              {"unread", NotificationService::instance().unreadCount()},
              {"rss_mib", round2(after)},
              {"rss_growth_mib", round2(after - before)},
              {"rss_trimmed_mib", round2(rssTrimmedMib())}});
}

void libraryScroll(const Settings &settings) {
    openLibrary(nullptr);
    auto *library = topAs<LibraryScreen>();
    QAbstractItemModel *model = library->grid()->model();
    int row = -1;
    // The folder is looked up by its title, as its row is not fixed here. The loop runs to the
    // end, so the last of several equal titles would win.
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString() == QStringLiteral("مكتبة الاختبار الشامل")) row = r;
    if (row < 0) fail(QStringLiteral("the large library folder is missing"));
    library->openChild(row);
    // libraryReady() alone would already be true for the page being left, which is also a
    // LibraryScreen. Only a different page on top shows that the folder has opened.
    if (!waitFor([&] { return libraryReady() && topAs<LibraryScreen>() != library; }))
        fail(QStringLiteral("the large folder did not open"));
    library = topAs<LibraryScreen>();
    settle(500);
    QScrollBar *bar = library->scrollArea()->verticalScrollBar();
    std::vector<double> steps, busy;
    QElapsedTimer clock;
    PaintProbe probe(
        [viewport = library->grid()->viewport()](QObject *object) { return object == viewport; });
    // Ends early at the bottom of the grid. With a maximum of 1500, steps of 200 reach 1400 after
    // seven moves and the eighth is clamped to 1500, so 8 steps are reported whatever was asked
    // for.
    for (int i = 0; i < settings.steps && bar->value() < bar->maximum(); ++i) {
        clock.start();
        probe.arm(&clock);
        bar->setValue(bar->value() + 200); // moves the pixels, then asks for the uncovered strip
        // Armed only after the move: events sent synchronously inside setValue() would otherwise
        // be counted by notify() and again through the clock reading added next.
        busyApp()->arm();
        busyApp()->addMs(double(clock.nsecsElapsed()) / 1e6);
        if (!waitFor([&] { return probe.paintedAtMs() >= 0; }, 5000))
            fail(QStringLiteral("the grid did not paint"));
        busy.push_back(busyApp()->disarmMs());
        steps.push_back(probe.paintedAtMs());
        settle(20);
    }
    // The step figure and its maximum come from the busy times, the work alone. The time to the
    // paint, which includes idle waiting, is reported apart from them.
    emitLine({{"scenario", "library_scroll"},
              {"items", model->rowCount() > 0 ? library->grid()->model()->rowCount() : 0},
              {"steps", int(steps.size())},
              {"library_scroll_step_ms", round2(median(busy))},
              {"ms_max", round2(busy.empty() ? 0 : *std::max_element(busy.begin(), busy.end()))},
              {"to_paint_ms_median", round2(median(steps))}});
}

// One child's whole life. The server comes first, then its address, then the services, so that
// nothing starts with another address set.
int runOne(const Settings &settings) {
    StandInServer server;
    const bool demo = settings.mode == QLatin1String("demo");
    if (!server.start(QStringLiteral(TILVARA_DEVSERVER_PATH), !demo, settings.notifications))
        fail(QStringLiteral("the stand-in server did not start"));
    ServerConfig::setBaseUrl(server.url());
    Startup::initServices();
    {
        // The inner scope destroys the window before the pending work is finished, while the
        // server, declared outside, is still there.
        MyApp root;
        root.resize(1280, 800);
        root.start(Routes::login);
        root.show();
        if (!waitFor([&] { return root.isVisible(); })) fail(QStringLiteral("no window"));
        Settings copy = settings;
        signIn(copy);
        // The panel's timing waits for its rows to paint, so the list must be loaded before it is
        // first opened.
        if (!waitFor([] { return NotificationService::instance().notifications().size() > 0; }))
            fail(QStringLiteral("no notifications"));
        if (demo) roundTrips(settings);
        panelOpen(settings);
        // Comes last and starts from the home page, which panelOpen() leaves on top once its
        // overlay is closed.
        if (settings.mode == QLatin1String("large")) libraryScroll(settings);
    }
    Startup::finishPendingWork();
    return 0;
}

// The targets of bench/README.md, checked on the children's lines.
void checkTargets(const std::vector<QJsonObject> &lines, BenchTargets &targets) {
    double demoPanelRss = -1;
    for (const QJsonObject &line : lines) {
        const QString scenario = line.value(QStringLiteral("scenario")).toString();
        const auto figure = [&](const char *name) { return line.value(QLatin1String(name)).toDouble(); };
        if (scenario == QLatin1String("signin_home") || scenario == QLatin1String("library_open")) {
            targets.check(scenario + QStringLiteral(".longest_freeze_ms"), figure("longest_freeze_ms"), 50);
        } else if (scenario == QLatin1String("home_roundtrips")) {
            targets.check(QStringLiteral("home_roundtrips_rss_growth_mib"),
                          figure("home_roundtrips_rss_growth_mib"), 10);
        } else if (scenario == QLatin1String("library_scroll")) {
            targets.check(QStringLiteral("library_scroll_step_ms"), figure("library_scroll_step_ms"), 8);
        } else if (scenario == QLatin1String("panel_open")) {
            const int items = line.value(QStringLiteral("items")).toInt();
            if (items <= 3) {
                demoPanelRss = figure("rss_mib");
                continue;
            }
            // 50 ms up to a few thousand notifications, 100 ms beyond.
            targets.check(QStringLiteral("panel_open_ms_median@%1").arg(items), figure("ms_median"),
                          items <= 5000 ? 50 : 100);
            if (demoPanelRss > 0)
                targets.check(QStringLiteral("panel_rss_over_demo_mib@%1").arg(items),
                              figure("rss_mib") - demoPanelRss, 30);
        }
    }
}

} // namespace

int main(int argc, char **argv) {
    // Qt picks its platform while the application object is constructed, so this has to come
    // before it. It also overrides a platform set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    BusyApplication app(argc, argv);
    // Sends the standard locations to Qt's test directories, away from the user's own settings and
    // data. Set before the application is prepared, so that paths asked for there are already the
    // test ones.
    QStandardPaths::setTestModeEnabled(true);
    Startup::prepareApplication(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption sizes(
        QStringLiteral("sizes"), QStringLiteral("Notification counts of the large seed, default 2000,20000."),
        QStringLiteral("list"), QStringLiteral("2000,20000"));
    const QCommandLineOption runs(QStringLiteral("runs"),
                                  QStringLiteral("Panel openings per size, default 10."), QStringLiteral("n"),
                                  QStringLiteral("10"));
    const QCommandLineOption trips(QStringLiteral("trips"),
                                   QStringLiteral("Home-library round trips, default 6."),
                                   QStringLiteral("n"), QStringLiteral("6"));
    const QCommandLineOption steps(QStringLiteral("steps"),
                                   QStringLiteral("Library scroll steps, default 40."), QStringLiteral("n"),
                                   QStringLiteral("40"));
    const QCommandLineOption smoke(
        QStringLiteral("smoke"),
        QStringLiteral("Once through every scenario with little data (a test, not a measure)."));
    QCommandLineOption child(QStringLiteral("child"), QStringLiteral("Run one size here."),
                             QStringLiteral("n"));
    child.setFlags(QCommandLineOption::HiddenFromHelp);
    QCommandLineOption mode(QStringLiteral("mode"), QStringLiteral("demo, large or panel."),
                            QStringLiteral("m"), QStringLiteral("demo"));
    mode.setFlags(QCommandLineOption::HiddenFromHelp);
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QStringLiteral("Tell on stderr every event the window's thread spent at least MS on."),
        QStringLiteral("ms"), QStringLiteral("0"));
    BenchTargets::addOptions(parser);
    parser.addOptions({sizes, runs, trips, steps, smoke, child, mode, trace});
    parser.process(app);
    // The smoke run checks that the scenarios complete, no figure.
    QStringList targetArguments = app.arguments();
    if (parser.isSet(smoke)) targetArguments << QStringLiteral("--no-targets");
    BenchTargets targets("tilvara-bench-ui", targetArguments);
    app.setTrace(parser.value(trace).toDouble());

    Settings settings;
    // Text that is not a number converts to 0, which becomes 1 here. At least one run is needed:
    // panelOpen() takes the maximum of its times, and an empty list has none.
    settings.runs = std::max(1, parser.value(runs).toInt());
    settings.trips = std::max(1, parser.value(trips).toInt());
    settings.steps = std::max(1, parser.value(steps).toInt());
    if (parser.isSet(smoke)) {
        settings.smoke = true;
        settings.runs = 1;
        settings.trips = 1;
        settings.steps = 3;
    }
    // Children run this same executable, so this branch must return before the loop below or each
    // child would start children of its own.
    if (parser.isSet(child)) {
        settings.notifications = parser.value(child).toInt();
        settings.mode = parser.value(mode);
        return runOne(settings);
    }

    // Demo scale first, then each size of the large seed (the library scroll with the first).
    QStringList counts = parser.value(sizes).split(u',', Qt::SkipEmptyParts);
    if (settings.smoke) counts = {QStringLiteral("60")};
    // The default sizes make the list demo, 2000, 20000. With demo in front, position 1 is the
    // first size, which the choice of mode below relies on.
    counts.prepend(QStringLiteral("demo"));
    std::vector<QJsonObject> lines;
    for (const QString &count : counts) {
        QProcess process;
        // Errors and trace lines go straight to the terminal, while standard output stays with
        // this process to be parsed.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With the defaults, 2000 runs as large, with the library scroll, and 20000 as panel only.
        const QString runMode = count == QLatin1String("demo") ? count
                                : count == counts.value(1)     ? QStringLiteral("large")
                                                               : QStringLiteral("panel");
        QStringList arguments{
            QStringLiteral("--mode"),  runMode,
            QStringLiteral("--child"), runMode == QLatin1String("demo") ? QStringLiteral("0") : count,
            QStringLiteral("--runs"),  QString::number(settings.runs),
            QStringLiteral("--trips"), QString::number(settings.trips),
            QStringLiteral("--steps"), QString::number(settings.steps),
            QStringLiteral("--trace"), parser.value(trace)};
        process.start(QCoreApplication::applicationFilePath(), arguments);
        // Waits without a time limit. It also returns false when the child could not be started,
        // which the check below treats as a failed run.
        const bool finished = process.waitForFinished(-1);
        for (const QByteArray &text : process.readAllStandardOutput().split('\n')) {
            if (text.trimmed().isEmpty()) continue;
            std::printf("%s\n", text.constData());
            std::fflush(stdout);
            // A line that is not a JSON object becomes an empty object: it is still printed, but
            // its empty scenario matches no target.
            lines.push_back(QJsonDocument::fromJson(text).object());
        }
        // Checked after the output is passed on, so the figures a child printed before failing are
        // still shown. The first failure ends the bench without checking any target.
        if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            targets.fail(QStringLiteral("the %1 run did not complete").arg(count));
            return targets.exitCode();
        }
    }
    checkTargets(lines, targets);
    return targets.exitCode();
}
