// The courses page at scale, through the page: the real window, the real "/courses" page of the
// stand-in server's department of 5,000 courses (the large seed), its search field and its grid.
//   - opening: from the courses' answer arriving to the grid's first painted frame (parsing, the
//     catalogue, the grid's model, layout and paint), against a floor: a bare QListView with as
//     many plain rows, uniform item sizes, from nothing to its first painted frame. Median of
//     --samples (at least 5) of each, alternately;
//   - typing the six-letter search "الفيزي" into the search field, one key at a time: from the key
//     to the grid's painted frame;
//   - scrolling the page a wheel step (120 px) per frame for --steps frames, pictures decoding
//     on worker threads as they come into view;
//   - resident memory growth from before the first opening to the end of the scroll, as the
//     system sees it (no trim), and after a trim beside it.
// Prints one JSON line and checks it against the targets of bench/README.md.
//
//   tilvara-bench-catalogue [--samples N] [--steps N] [--no-targets] [--target NAME=LIMIT]

#include "app/my_app.h"
#include "app/startup.h"
#include "core/api/network_access.h"
#include "core/api/server_config.h"
#include "core/di/service_locator.h"
#include "core/routes/navigator.h"
#include "core/routes/route_names.h"
#include "core/widgets/card_grid_view.h"
#include "features/catalogue/catalogue_routes.h"
#include "features/catalogue/pages/courses_screen.h"
#include "features/catalogue/widgets/course_search_bar.h"
#include "features/home/repositories/home_repository.h"

#include "common/bench_figures.h"
#include "common/bench_targets.h"
#include "common/bench_ui.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStringListModel>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using BenchFigures::median;
using BenchUi::PaintProbe;
using BenchUi::settle;
using BenchUi::waitFor;

const QString kDepartment = QStringLiteral("قسم الاختبار الشامل");

[[noreturn]] void fail(const QString &why) {
    std::fprintf(stderr, "tilvara-bench-catalogue: %s\n", qPrintable(why));
    std::fflush(stderr);
    std::_Exit(2);
}

double round2(double value) {
    return std::round(value * 100) / 100;
}

// The large seed's department: the first university's "قسم الاختبار الشامل".
QVariantMap departmentArguments() {
    auto &home = sl().get<HomeRepository>();
    const std::vector<CategoryModel> universities = QCoro::waitFor(home.getUniversities());
    if (universities.empty()) fail(QStringLiteral("no universities"));
    const qint64 university = universities.front().id();
    for (const CategoryModel &college : QCoro::waitFor(home.getColleges(university)))
        if (college.name() == kDepartment)
            return CatalogueRoute::courses(kDepartment, university, college.id());
    fail(QStringLiteral("the large department is missing (is the server on the large seed?)"));
}

CoursesScreen *coursesPage() {
    return Navigator::root() ? qobject_cast<CoursesScreen *>(Navigator::root()->top()) : nullptr;
}

bool isGridViewport(QObject *object) {
    const CoursesScreen *page = coursesPage();
    return page && page->grid() && object == page->grid()->viewport();
}

// Opens the page; the time from the courses' answer to the grid's first painted frame.
double openPage(const QVariantMap &arguments) {
    QElapsedTimer clock;
    PaintProbe probe(isGridViewport);
    const QMetaObject::Connection answered = QObject::connect(
        &NetworkAccess::manager(), &QNetworkAccessManager::finished, [&](QNetworkReply *reply) {
            if (!reply->url().path().endsWith(QLatin1String("subjects"))) return;
            clock.start();
            probe.arm(&clock);
        });
    Navigator::root()->push(Routes::courses, arguments);
    const bool painted = waitFor([&] {
        const CoursesScreen *page = coursesPage();
        return probe.paintedAtMs() >= 0 && page && !page->isLoading() &&
               page->grid()->model()->rowCount() > 0;
    });
    QObject::disconnect(answered);
    if (!painted) fail(QStringLiteral("the courses page did not show its grid"));
    return probe.paintedAtMs();
}

void closePage() {
    Navigator::root()->pop();
    if (!waitFor([] { return !coursesPage(); })) fail(QStringLiteral("the courses page did not close"));
    settle(400); // the slide out, and the page's deletion
}

// The floor: a bare list view with `rows` plain rows of one size, to its first painted frame.
double floorSample(int rows) {
    QStringList texts;
    texts.reserve(rows);
    for (int i = 0; i < rows; ++i)
        texts << QStringLiteral("Course %1").arg(i);
    QElapsedTimer clock;
    QListView *list = nullptr;
    PaintProbe probe([&list](QObject *object) { return list && object == list->viewport(); });
    clock.start();
    probe.arm(&clock);
    auto *model = new QStringListModel(texts);
    list = new QListView;
    list->setUniformItemSizes(true);
    list->setModel(model);
    list->resize(1280, 800);
    list->show();
    if (!waitFor([&] { return probe.paintedAtMs() >= 0; })) fail(QStringLiteral("the floor did not paint"));
    const double ms = probe.paintedAtMs();
    delete list;
    delete model;
    settle(50);
    return ms;
}

// One key typed into the focused field, as the keyboard sends it.
void typeKey(QWidget *field, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
}

} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Startup::prepareApplication(app);
    BenchTargets targets("tilvara-bench-catalogue", app.arguments());
    QCommandLineParser parser;
    const QCommandLineOption samplesOption(
        QStringLiteral("samples"), QStringLiteral("Openings of the page and of the floor (at least 5)."),
        QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption stepsOption(QStringLiteral("steps"), QStringLiteral("Scroll steps of 120 px."),
                                         QStringLiteral("N"), QStringLiteral("300"));
    parser.addOptions({samplesOption, stepsOption});
    BenchTargets::addOptions(parser);
    parser.addHelpOption();
    parser.process(app);
    const int samples = std::max(5, parser.value(samplesOption).toInt());
    const int steps = std::max(1, parser.value(stepsOption).toInt());

    BenchUi::StandInServer server;
    if (!server.start(QStringLiteral(TILVARA_DEVSERVER_PATH), true))
        fail(QStringLiteral("no stand-in server"));
    ServerConfig::setBaseUrl(server.url());
    Startup::initServices();
    const QVariantMap arguments = departmentArguments();

    int status = 0;
    {
        MyApp root;
        root.resize(1280, 800);
        root.start(Routes::login);
        root.show();
        if (!waitFor([&] { return root.isVisible(); })) fail(QStringLiteral("no window"));
        settle(500);

        // One opening of each first: neither side pays for its first time in the process.
        openPage(arguments);
        const int courses = coursesPage()->grid()->model()->rowCount();
        const int rows = int(coursesPage()->catalogue().cards(QString()).size());
        closePage();
        floorSample(rows);

        const double rssBefore = BenchFigures::rssMib();
        std::vector<double> pageMs, floorMs;
        for (int i = 0; i < samples; ++i) {
            floorMs.push_back(floorSample(rows));
            pageMs.push_back(openPage(arguments));
            if (i + 1 < samples) closePage();
        }

        // The search, typed into the page's field one key at a time.
        CoursesScreen *page = coursesPage();
        QLineEdit *field = page->searchBar()->field();
        field->setFocus(Qt::OtherFocusReason);
        settle(300);
        const QString search = QStringLiteral("الفيزي");
        std::vector<double> keystrokes;
        PaintProbe gridPaint(isGridViewport);
        QElapsedTimer clock;
        for (const QChar letter : search) {
            clock.start();
            gridPaint.arm(&clock);
            typeKey(field, QString(letter));
            if (!waitFor([&] { return gridPaint.paintedAtMs() >= 0; }, 5000))
                fail(QStringLiteral("the grid did not paint after a key"));
            keystrokes.push_back(gridPaint.paintedAtMs());
            settle(30);
        }
        if (page->searchBar()->field()->text() != search)
            fail(QStringLiteral("the search field did not take the keys"));
        field->clear();
        settle(300);

        // Down the page a wheel step per frame; pictures arrive as they decode.
        QScrollBar *bar = page->scrollArea()->verticalScrollBar();
        std::vector<double> scrollFrames;
        for (int i = 0; i < steps && bar->value() < bar->maximum(); ++i) {
            clock.start();
            gridPaint.arm(&clock);
            bar->setValue(bar->value() + 120);
            if (!waitFor([&] { return gridPaint.paintedAtMs() >= 0; }, 5000))
                fail(QStringLiteral("the grid did not paint while scrolling"));
            scrollFrames.push_back(gridPaint.paintedAtMs());
        }
        settle(500);
        const double rssGrowth = BenchFigures::rssMib() - rssBefore;
        malloc_trim(0);
        const double rssGrowthTrimmed = BenchFigures::rssMib() - rssBefore;

        const double page50 = median(pageMs), floor50 = median(floorMs);
        const double ratio = floor50 > 0 ? page50 / floor50 : 0;
        const double keyMax = *std::max_element(keystrokes.begin(), keystrokes.end());
        const QJsonObject line{{"scenario", "catalogue"},
                               {"courses", courses},
                               {"samples", samples},
                               {"page_ms", round2(page50)},
                               {"floor_ms", round2(floor50)},
                               {"ratio", round2(ratio)},
                               {"keystroke_ms_median", round2(median(keystrokes))},
                               {"keystroke_ms_max", round2(keyMax)},
                               {"scroll_frame_ms_median", round2(median(scrollFrames))},
                               {"scroll_frames", int(scrollFrames.size())},
                               {"rss_growth_mib", round2(rssGrowth)},
                               {"rss_growth_trimmed_mib", round2(rssGrowthTrimmed)}};
        std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
        targets.check(QStringLiteral("ratio"), ratio, 2);
        targets.check(QStringLiteral("keystroke_ms_median"), median(keystrokes), 16);
        targets.check(QStringLiteral("keystroke_ms_max"), keyMax, 33);
        targets.check(QStringLiteral("scroll_frame_ms_median"), median(scrollFrames), 16);
        targets.check(QStringLiteral("rss_growth_mib"), rssGrowth, 40);
        status = targets.exitCode();
    }
    Startup::finishPendingWork();
    return status;
}
