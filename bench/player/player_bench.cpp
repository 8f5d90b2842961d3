// The lesson player: how long a student waits between clicking a lesson row and seeing the new
// lesson's first picture, and whether memory comes back when lessons change. Drives the real
// learning page offscreen against the stand-in server on loopback, with its demo videos.
//
//   tilvara-bench-player [--switches N] [--memory-switches M]
//
// Prints one JSON line: switch_ms_median, switch_ms_max (over N switches, default 20), first_frame_ms
// (opening the page to the first picture), rss_mib_start (after the first switch, once the first
// lesson is released) and rss_mib_after_50_switches (after M switches, default 50, likewise).

#include "app/injection_container.h"
#include "app/my_app.h"
#include "core/api/server_config.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/theme/app_theme.h"
#include "dev_server.h"
#include "features/course/course_routes.h"
#include "features/course/pages/course_learning_screen.h"
#include "features/course/player/lesson_video.h"
#include "features/course/widgets/learning_content_panel.h"

#include "common/bench_figures.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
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
        if (!condition()) QThread::usleep(200);
    }
    return true;
}

// Four lessons of the demo videos (20, 45 and 75 s), so every switch opens another stream.
CourseRoute::LearningArguments course(const QString &origin) {
    const auto lesson = [&](qint64 id, const char *file) {
        return CourseLessonModel(id, QStringLiteral("الدرس %1").arg(id),
                                 origin + QStringLiteral("uploads/seed/") + QString::fromLatin1(file));
    };
    CourseRoute::LearningArguments arguments;
    arguments.title = QStringLiteral("التفاضل والتكامل");
    arguments.teacherName = QStringLiteral("أحمد المدرب");
    arguments.curriculum = {CourseUnitModel(QStringLiteral("الوحدة الأولى"),
                                            {lesson(1, "lesson-1.mp4"), lesson(2, "lesson-2.mp4"),
                                             lesson(3, "lesson-3.mp4"), lesson(4, "sample-lesson.mp4")})};
    return arguments;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption switchesOption(QStringLiteral("switches"), QStringLiteral("Timed switches."),
                                      QStringLiteral("N"), QStringLiteral("20"));
    QCommandLineOption memoryOption(QStringLiteral("memory-switches"),
                                    QStringLiteral("Switches before the second memory reading."),
                                    QStringLiteral("M"), QStringLiteral("50"));
    parser.addOptions({switchesOption, memoryOption});
    parser.process(app);
    const int timed = std::max(1, parser.value(switchesOption).toInt());
    const int total = std::max(timed, parser.value(memoryOption).toInt());

    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir data;
    DevServer server;
    DevServerOptions options;
    options.dataDir = data.path();
    options.seed = DevServerOptions::Seed::Demo;
    options.passwordIterations = 1000;
    if (!server.start(options)) {
        std::fprintf(stderr, "bench-player: the stand-in server did not start: %s\n",
                     qPrintable(server.errorString()));
        return 1;
    }
    ServerConfig::setBaseUrl(server.baseUrl().toString());
    Navigator::setAnimationsEnabled(false);
    QApplication::setLayoutDirection(Qt::RightToLeft);
    initInjection();
    AppTheme::loadFonts();
    AppTheme::apply(app);

    MyApp root;
    root.resize(1280, 800);
    root.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    root.navigator()->pushAndRemoveAll(Routes::courseLearning,
                                       CourseRoute::learning(course(server.baseUrl().toString())));
    CourseLearningScreen *page = nullptr;
    const auto shown = [&page] {
        return page && !page->isVideoLoading() && page->video() && page->video()->framesShown() > 0;
    };
    if (!waitUntil([&] {
            page = qobject_cast<CourseLearningScreen *>(root.navigator()->top());
            return shown();
        })) {
        std::fprintf(stderr, "bench-player: the first lesson never showed a picture\n");
        return 1;
    }
    const double firstFrameMs = clock.nsecsElapsed() / 1e6;
    double rssStart = 0;

    std::vector<double> switches;
    const QList<LearningLessonRow *> &rows = page->panel()->rows();
    for (int i = 1; i <= total; ++i) {
        LessonVideo *previous = page->video();
        LearningLessonRow *row = rows.at(i % rows.size());
        clock.restart();
        row->click();
        if (!waitUntil([&] { return shown() && page->video() != previous; })) {
            std::fprintf(stderr, "bench-player: switch %d never showed a picture\n", i);
            return 1;
        }
        if (i <= timed) switches.push_back(clock.nsecsElapsed() / 1e6);
        if (i == 1) {
            // After the first switch has settled (the first lesson released, the caches warm).
            waitUntil([] { return false; }, 500);
            rssStart = rssMib();
        }
    }
    // The lessons put aside go 150 ms after the next is ready.
    waitUntil([] { return false; }, 500);
    const double rssAfter = rssMib();

    std::printf("{\"switch_ms_median\":%.1f,\"switch_ms_max\":%.1f,\"first_frame_ms\":%.1f,"
                "\"rss_mib_start\":%.1f,\"rss_mib_after_%d_switches\":%.1f}\n",
                median(switches), *std::max_element(switches.begin(), switches.end()), firstFrameMs, rssStart,
                total, rssAfter);
    return 0;
}
