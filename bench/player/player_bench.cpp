// The lesson player, driven through the real learning page against the stand-in server on
// loopback (on a thread of its own, as in the demo run):
//
//   switch        how long a student waits between clicking a lesson row and the new lesson's first
//                 picture, and whether memory comes back as lessons change (the demo videos);
//   lesson_open   opening the page to the first painted picture, median of --opens openings;
//   page_memory   resident memory before opening the page and after 5 open/close cycles at 1080p;
//   playback      a generated 30 s H.264 clip at 1080p and at 720p played in the page at a 1280×720
//                 window, then by the reference player (gst-launch-1.0 playbin, scaling to the same
//                 picture size) on the same file from the same server: CPU seconds per second of
//                 video for both, their ratio, pictures shown per second, peak resident memory;
//   soak          (--soak) --soak-plays plays of --soak-seconds at 1080p: how many end in the
//                 page's error, and how many the page recovered from by reopening.
//
//   tilvara-bench-player [--switches N] [--memory-switches M] [--opens K] [--no-playback]
//                        [--soak [--soak-plays P] [--soak-seconds S]] [--no-targets]
//                        [--target NAME=LIMIT]
//
// Prints one JSON line per scenario; the targets beside the figures go to stderr, and the exit
// code is 1 when a median missed its target (2 when a scenario could not run).

#include "app/injection_container.h"
#include "app/my_app.h"
#include "core/api/server_config.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_theme.h"
#include "dev_server.h"
#include "features/course/course_routes.h"
#include "features/course/pages/course_learning_screen.h"
#include "features/course/player/frame_image.h"
#include "features/course/player/lesson_player.h"
#include "features/course/player/lesson_video.h"
#include "features/course/widgets/learning_content_panel.h"

#include "common/bench_figures.h"
#include "common/bench_targets.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using BenchFigures::median;
using BenchFigures::rssMib;

bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // No event loop runs here (exec()), so objects given to deleteLater() (a closed page)
        // would wait for ever: release them as the window's event loop would.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!condition()) QThread::usleep(200);
    }
    return true;
}

void settle(int ms) {
    waitUntil([] { return false; }, ms);
}

void printLine(const QJsonObject &figures) {
    std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double rssMibOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The stand-in server on a thread of its own, as the demo run has it: serving the video's bytes
// never waits for the window's thread, nor the window for it.
class ServerThread {
public:
    bool start(const QString &dataDir) {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        bool started = false;
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                m_server = new DevServer;
                DevServerOptions options;
                options.dataDir = dataDir;
                options.seed = DevServerOptions::Seed::Demo;
                options.passwordIterations = 1000;
                started = m_server->start(options);
                m_error = m_server->errorString();
                m_origin = m_server->baseUrl().toString();
            },
            Qt::BlockingQueuedConnection);
        return started;
    }
    ~ServerThread() {
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString origin() const { return m_origin; }
    QString error() const { return m_error; }

private:
    QThread m_thread;
    QObject m_context;
    DevServer *m_server = nullptr;
    QString m_origin;
    QString m_error;
};

CourseLessonModel lessonAt(qint64 id, const QString &address) {
    return CourseLessonModel(id, QStringLiteral("الدرس %1").arg(id), address);
}

CourseRoute::LearningArguments courseOf(const QList<CourseLessonModel> &lessons) {
    CourseRoute::LearningArguments arguments;
    arguments.title = QStringLiteral("التفاضل والتكامل");
    arguments.teacherName = QStringLiteral("أحمد المدرب");
    arguments.curriculum = {CourseUnitModel(QStringLiteral("الوحدة الأولى"), lessons)};
    return arguments;
}

// Four lessons of the demo videos (20, 45, 75 and 10 s), so every switch opens another stream.
CourseRoute::LearningArguments demoCourse(const QString &origin) {
    const auto seed = [&](qint64 id, const char *file) {
        return lessonAt(id, origin + QStringLiteral("uploads/seed/") + QString::fromLatin1(file));
    };
    return courseOf({seed(1, "lesson-1.mp4"), seed(2, "lesson-2.mp4"), seed(3, "lesson-3.mp4"),
                     seed(4, "sample-lesson.mp4")});
}

// A clip of moving colour bars in H.264 (High profile, as lecture recordings are), made once with
// GStreamer's x264 encoder and kept in the temporary folder for the next runs.
QString makeClip(int height, int seconds) {
    const int width = height * 16 / 9;
    const QString folder = QDir::temp().filePath(QStringLiteral("tilvara-bench-player"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/bars-%1p-%2s.mp4").arg(height).arg(seconds);
    if (QFileInfo(file).size() > 0) return file;
    const QString partial = file + QStringLiteral(".part");
    const int kbits = height >= 1080 ? 4000 : 2500;
    const QString pipeline =
        QStringLiteral(
            "videotestsrc pattern=smpte horizontal-speed=4 num-buffers=%1 ! "
            "video/x-raw,format=I420,width=%2,height=%3,framerate=30/1 ! "
            "x264enc bitrate=%4 speed-preset=veryfast key-int-max=60 ! video/x-h264,profile=high ! "
            "mp4mux faststart=true ! filesink location=%5")
            .arg(seconds * 30)
            .arg(width)
            .arg(height)
            .arg(kbits)
            .arg(partial);
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    encoder.start(QStringLiteral("gst-launch-1.0"),
                  QProcess::splitCommand(QString(QStringLiteral("-q ") + pipeline)));
    if (!encoder.waitForFinished(600000) || encoder.exitCode() != 0 || !QFile::rename(partial, file)) {
        QFile::remove(partial);
        return {};
    }
    return file;
}

// Copies a clip among the server's uploads (one flat folder) and gives its address.
QString serve(const QString &clip, const QString &dataDir, const QString &origin) {
    const QString name = QStringLiteral("bench-") + QFileInfo(clip).fileName();
    const QString folder = dataDir + QStringLiteral("/uploads");
    QDir().mkpath(folder);
    if (!QFile::exists(folder + u'/' + name)) QFile::copy(clip, folder + u'/' + name);
    return origin + QStringLiteral("uploads/") + name;
}

class Bench {
public:
    Bench(MyApp &root, BenchTargets &targets, QString origin)
        : m_root(root)
        , m_targets(targets)
        , m_origin(std::move(origin)) {}

    CourseLearningScreen *page() const {
        return qobject_cast<CourseLearningScreen *>(m_root.navigator()->top());
    }

    // The page's picture is on screen: the lesson is ready and its player painted a frame.
    bool pictureShown() const {
        CourseLearningScreen *p = page();
        return p && !p->isVideoLoading() && p->video() && p->player() && p->player()->framesPainted() > 0;
    }

    bool errorShown() const {
        CourseLearningScreen *p = page();
        return p && !p->isVideoLoading() && !p->video();
    }

    // Opens the learning page on `course` and waits for its first painted picture; ms, or -1.
    double open(const CourseRoute::LearningArguments &course) {
        QElapsedTimer clock;
        clock.start();
        m_root.navigator()->push(Routes::courseLearning, CourseRoute::learning(course));
        if (!waitUntil([&] { return pictureShown() || errorShown(); }) || errorShown()) return -1;
        return clock.nsecsElapsed() / 1e6;
    }

    // Back to the sign-in page, the learning page gone and its memory handed back.
    void closeAll() {
        QPointer<CourseLearningScreen> was = page();
        m_root.navigator()->pushAndRemoveAll(Routes::login);
        if (!waitUntil([&] { return !was; }, 5000))
            std::fprintf(stderr, "bench-player: the learning page was not released\n");
        settle(1000);
    }

    void switches(int timed, int total) {
        m_root.resize(1280, 800);
        QElapsedTimer clock;
        clock.start();
        m_root.navigator()->pushAndRemoveAll(Routes::courseLearning,
                                             CourseRoute::learning(demoCourse(m_origin)));
        if (!waitUntil([&] { return pictureShown(); }))
            return m_targets.fail(QStringLiteral("switch: no first picture"));
        const double firstFrameMs = clock.nsecsElapsed() / 1e6;
        double rssStart = 0;
        std::vector<double> samples;
        CourseLearningScreen *p = page();
        const QList<LearningLessonRow *> &rows = p->panel()->rows();
        for (int i = 1; i <= total; ++i) {
            LessonVideo *previous = p->video();
            clock.restart();
            rows.at(i % rows.size())->click();
            if (!waitUntil([&] { return pictureShown() && p->video() != previous; }))
                return m_targets.fail(QStringLiteral("switch %1: no picture").arg(i));
            if (i <= timed) samples.push_back(clock.nsecsElapsed() / 1e6);
            if (i == 1) {
                settle(500); // the first lesson released, the caches warm
                rssStart = rssMib();
            }
        }
        settle(500); // the lessons put aside go 150 ms after the next is ready
        const double rssAfter = rssMib();
        const double switchMedian = median(samples);
        m_targets.check(QStringLiteral("switch_ms_median"), switchMedian, 300);
        m_targets.check(QStringLiteral("switch_rss_growth_mib"), rssAfter - rssStart, 15);
        printLine({{"scenario", "switch"},
                   {"switch_ms_median", round1(switchMedian)},
                   {"switch_ms_max", round1(*std::max_element(samples.begin(), samples.end()))},
                   {"first_frame_ms", round1(firstFrameMs)},
                   {"rss_mib_start", round1(rssStart)},
                   {QStringLiteral("rss_mib_after_%1_switches").arg(total), round1(rssAfter)}});
    }

    void lessonOpen(int opens) {
        closeAll();
        const CourseRoute::LearningArguments course =
            courseOf({lessonAt(1, m_origin + QStringLiteral("uploads/seed/lesson-1.mp4"))});
        std::vector<double> samples;
        for (int i = 0; i < opens; ++i) {
            const double ms = open(course);
            if (ms < 0) return m_targets.fail(QStringLiteral("lesson_open: no picture"));
            samples.push_back(ms);
            closeAll();
        }
        const double openMedian = median(samples);
        m_targets.check(QStringLiteral("lesson_open_ms_median"), openMedian, 300);
        printLine({{"scenario", "lesson_open"},
                   {"opens", opens},
                   {"open_ms_median", round1(openMedian)},
                   {"open_ms_min", round1(*std::min_element(samples.begin(), samples.end()))},
                   {"open_ms_max", round1(*std::max_element(samples.begin(), samples.end()))}});
    }

    void pageMemory(const QString &address, double rssCold) {
        closeAll();
        const double before = rssMib();
        const CourseRoute::LearningArguments course = courseOf({lessonAt(1, address)});
        double peak = 0;
        for (int i = 0; i < 5; ++i) {
            if (open(course) < 0) return m_targets.fail(QStringLiteral("page_memory: no picture"));
            settle(2000);
            peak = std::max(peak, rssMib());
            closeAll();
        }
        const double after = rssMib();
        m_targets.check(QStringLiteral("page_memory_growth_mib"), after - before, 10);
        printLine({{"scenario", "page_memory"},
                   {"cycles", 5},
                   {"rss_mib_before_any_player", round1(rssCold)},
                   {"rss_mib_before", round1(before)},
                   {"rss_mib_open_peak", round1(peak)},
                   {"rss_mib_after", round1(after)},
                   {"growth_mib", round1(after - before)}});
    }

    struct Cost {
        double cpuPerSecond = 0;
        double seconds = 0;
        double framesPerSecond = 0;
        double rssPeak = 0;
        QSize picture;
        quint64 dropped = 0;
        bool ok = false;
    };

    Cost playOurs(const QString &address) {
        closeAll();
        m_root.resize(1280, 720);
        settle(300);
        Cost cost;
        const double cpuStart = cpuSeconds(RUSAGE_SELF);
        if (open(courseOf({lessonAt(1, address)})) < 0) return cost;
        CourseLearningScreen *p = page();
        QPointer<LessonVideo> video = p->video();
        QPointer<LessonPlayer> player = p->player();
        qint64 reached = 0;
        QElapsedTimer sample;
        sample.start();
        waitUntil(
            [&] {
                if (!video || !player) return true;
                reached = std::max(reached, video->position());
                if (sample.elapsed() >= 200) {
                    cost.rssPeak = std::max(cost.rssPeak, rssMib());
                    sample.restart();
                }
                const qint64 duration = video->duration();
                return duration > 0 && (reached >= duration - 700 || (!video->isPlaying() && reached > 1000));
            },
            120000);
        if (!video || !player) return cost;
        cost.seconds = video->duration() / 1000.0;
        cost.cpuPerSecond = (cpuSeconds(RUSAGE_SELF) - cpuStart) / cost.seconds;
        cost.framesPerSecond = player->framesPainted() / (reached / 1000.0);
        cost.picture = fittedFrameSize(video->frame().size(), player->size());
        cost.dropped = video->framesDropped();
        cost.ok = true;
        closeAll();
        return cost;
    }

    // The reference: GStreamer's own playbin on the same address, decoding with the same plugins
    // and scaling to the same picture size, shown in a window under X (ximagesink) or, with no
    // display, converted for one and thrown away.
    Cost playReference(const QString &address, QSize picture) {
        Cost cost;
        const bool x11 = QGuiApplication::platformName() == u"xcb";
        const QString sink = QStringLiteral("videoscale ! videoconvert ! video/x-raw,width=%1,height=%2%3")
                                 .arg(picture.width())
                                 .arg(picture.height())
                                 .arg(x11 ? QStringLiteral(" ! ximagesink")
                                          : QStringLiteral(",format=BGRx ! fakesink sync=true"));
        QProcess player;
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.setStandardOutputFile(QProcess::nullDevice());
        const double cpuStart = cpuSeconds(RUSAGE_CHILDREN);
        player.start(QStringLiteral("gst-launch-1.0"),
                     {QStringLiteral("-q"), QStringLiteral("playbin"), QStringLiteral("uri=") + address,
                      QStringLiteral("video-sink=") + sink, QStringLiteral("audio-sink=fakesink")});
        if (!player.waitForStarted()) return cost;
        const qint64 pid = player.processId();
        waitUntil(
            [&] {
                if (player.state() == QProcess::NotRunning) return true;
                cost.rssPeak = std::max(cost.rssPeak, rssMibOf(pid));
                settle(200);
                return player.state() == QProcess::NotRunning;
            },
            120000);
        if (player.state() != QProcess::NotRunning || player.exitCode() != 0) {
            player.kill();
            player.waitForFinished();
            return cost;
        }
        cost.ok = true;
        cost.cpuPerSecond = cpuSeconds(RUSAGE_CHILDREN) - cpuStart;
        return cost;
    }

    void playback(const QString &label, const QString &address) {
        const Cost ours = playOurs(address);
        if (!ours.ok) return m_targets.fail(QStringLiteral("playback %1: the page did not play").arg(label));
        Cost reference = playReference(address, ours.picture);
        if (!reference.ok)
            return m_targets.fail(QStringLiteral("playback %1: the reference did not play").arg(label));
        reference.cpuPerSecond /= ours.seconds;
        const double ratio = ours.cpuPerSecond / reference.cpuPerSecond;
        m_targets.check(QStringLiteral("playback_%1_cpu_ratio").arg(label), ratio, 1.3);
        m_targets.check(QStringLiteral("playback_%1_frames_per_s").arg(label), ours.framesPerSecond, 29,
                        BenchTargets::Bound::AtLeast);
        m_targets.check(QStringLiteral("playback_%1_rss_over_reference_mib").arg(label),
                        ours.rssPeak - reference.rssPeak, 40);
        printLine({{"scenario", "playback"},
                   {"clip", label},
                   {"window", "1280x720"},
                   {"picture", QStringLiteral("%1x%2").arg(ours.picture.width()).arg(ours.picture.height())},
                   {"platform", QGuiApplication::platformName()},
                   {"seconds", round1(ours.seconds)},
                   {"cpu_s_per_s", round3(ours.cpuPerSecond)},
                   {"reference_cpu_s_per_s", round3(reference.cpuPerSecond)},
                   {"cpu_ratio", round3(ratio)},
                   {"frames_per_s", round1(ours.framesPerSecond)},
                   {"frames_dropped", qint64(ours.dropped)},
                   {"rss_mib", round1(ours.rssPeak)},
                   {"reference_rss_mib", round1(reference.rssPeak)}});
    }

    // Plays of a long clip to near its end; a play fails when the page shows its error.
    void soak(const QString &address, int plays, int seconds) {
        int failures = 0;
        int recoveriesBefore = recoveries();
        for (int i = 0; i < plays; ++i) {
            closeAll();
            if (open(courseOf({lessonAt(1, address)})) < 0) {
                ++failures;
                continue;
            }
            const bool ended = waitUntil(
                [&] {
                    if (errorShown()) return true;
                    CourseLearningScreen *p = page();
                    LessonVideo *video = p ? p->video() : nullptr;
                    return video && video->position() >= qint64(seconds) * 1000 - 1000;
                },
                (seconds + 60) * 1000);
            if (!ended || errorShown()) ++failures;
            std::fprintf(stderr, "bench-player: soak play %d of %d: %s\n", i + 1, plays,
                         ended && !errorShown() ? "played" : "FAILED");
        }
        closeAll();
        m_targets.check(QStringLiteral("soak_failures"), failures, 0);
        printLine({{"scenario", "soak"},
                   {"plays", plays},
                   {"seconds", seconds},
                   {"failures", failures},
                   {"recovered_by_reopening", recoveries() - recoveriesBefore}});
    }

    static int &recoveryCount() {
        static int count = 0;
        return count;
    }
    static int recoveries() { return recoveryCount(); }

private:
    static double round1(double v) { return std::round(v * 10) / 10; }
    static double round3(double v) { return std::round(v * 1000) / 1000; }

    MyApp &m_root;
    BenchTargets &m_targets;
    QString m_origin;
};

QtMessageHandler previousHandler = nullptr;

// Counts the page's reopenings after a broken stream (its log line), and passes every message on.
void countRecoveries(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (message.startsWith(QStringLiteral("Video reopened"))) ++Bench::recoveryCount();
    if (previousHandler) previousHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption switchesOption(QStringLiteral("switches"), QStringLiteral("Timed switches."),
                                            QStringLiteral("N"), QStringLiteral("20"));
    const QCommandLineOption memoryOption(QStringLiteral("memory-switches"),
                                          QStringLiteral("Switches before the second memory reading."),
                                          QStringLiteral("M"), QStringLiteral("50"));
    const QCommandLineOption opensOption(QStringLiteral("opens"),
                                         QStringLiteral("Timed openings of the page."), QStringLiteral("K"),
                                         QStringLiteral("7"));
    const QCommandLineOption noPlaybackOption(
        QStringLiteral("no-playback"),
        QStringLiteral("Leave out the 1080p/720p playback against the reference."));
    const QCommandLineOption soakOption(QStringLiteral("soak"), QStringLiteral("Also run the 1080p soak."));
    const QCommandLineOption soakPlaysOption(QStringLiteral("soak-plays"),
                                             QStringLiteral("Plays of the soak."), QStringLiteral("P"),
                                             QStringLiteral("10"));
    const QCommandLineOption soakSecondsOption(QStringLiteral("soak-seconds"),
                                               QStringLiteral("Seconds of each soak play."),
                                               QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption noTargetsOption(QStringLiteral("no-targets"),
                                             QStringLiteral("Never fail on a target."));
    const QCommandLineOption targetOption(
        QStringLiteral("target"), QStringLiteral("Replace a target's limit."), QStringLiteral("NAME=LIMIT"));
    parser.addOptions({switchesOption, memoryOption, opensOption, noPlaybackOption, soakOption,
                       soakPlaysOption, soakSecondsOption, noTargetsOption, targetOption});
    parser.process(app);
    BenchTargets targets("bench-player", QCoreApplication::arguments());
    const int timed = std::max(1, parser.value(switchesOption).toInt());
    const int total = std::max(timed, parser.value(memoryOption).toInt());
    previousHandler = qInstallMessageHandler(countRecoveries);

    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir data;
    ServerThread server;
    if (!server.start(data.path())) {
        std::fprintf(stderr, "bench-player: the stand-in server did not start: %s\n",
                     qPrintable(server.error()));
        return 2;
    }
    ServerConfig::setBaseUrl(server.origin());
    Navigator::setAnimationsEnabled(false);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    initInjection();
    AppTheme::loadFonts();
    AppTheme::apply(app);

    MyApp root;
    root.resize(1280, 800);
    root.show();
    QCoreApplication::processEvents();
    const double rssCold = rssMib();

    Bench bench(root, targets, server.origin());
    bench.switches(timed, total);
    bench.lessonOpen(std::max(1, parser.value(opensOption).toInt()));
    const QString clip1080 = makeClip(1080, 30);
    if (clip1080.isEmpty()) {
        targets.fail(QStringLiteral("could not make the 1080p clip (gst-launch-1.0 with x264enc)"));
        return targets.exitCode();
    }
    const QString address1080 = serve(clip1080, data.path(), server.origin());
    bench.pageMemory(address1080, rssCold);
    if (!parser.isSet(noPlaybackOption)) {
        const QString clip720 = makeClip(720, 30);
        bench.playback(QStringLiteral("1080p"), address1080);
        if (!clip720.isEmpty())
            bench.playback(QStringLiteral("720p"), serve(clip720, data.path(), server.origin()));
        else
            targets.fail(QStringLiteral("could not make the 720p clip"));
    }
    if (parser.isSet(soakOption)) {
        const int seconds = std::max(5, parser.value(soakSecondsOption).toInt());
        const QString soakClip = makeClip(1080, seconds);
        if (soakClip.isEmpty())
            targets.fail(QStringLiteral("could not make the soak clip"));
        else
            bench.soak(serve(soakClip, data.path(), server.origin()),
                       std::max(1, parser.value(soakPlaysOption).toInt()), seconds);
    }
    return targets.exitCode();
}
