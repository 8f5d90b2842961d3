// Start-up: the client against a bare Qt Widgets window whose first frame shows the logo
// (bare_window.cpp), run alternately. Each program reads back what reached the screen after
// every frame (first_frame_probe.h: the X server's copy under Xvfb, the backing store offscreen)
// and tells its first frame and its first frame with the logo; this side times both from the
// process's start. Prints the medians as one JSON line and checks them against the targets:
// the client's first frame within 1.2x the bare window's, and never blank (every run's first
// frame shows the page's background and the logo).
//   bench-startup [--runs N] [--platform offscreen|xcb] [--client PATH] [--bare PATH]
//                 [--keep-frames DIR] [--no-targets] [--target NAME=LIMIT]
#include "common/bench_figures.h"
#include "common/bench_targets.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

struct Run {
    double firstMs = -1;
    double logoMs = -1;
    double firstLogoShare = 0; // of the logo's ink in the first frame
    bool firstHasBackground = false;
    bool blank() const { return !firstHasBackground || firstLogoShare < 0.25; }
};

std::optional<Run> runOnce(const QString &program, const QStringList &arguments, QProcessEnvironment env,
                           const QString &framesDir) {
    if (!framesDir.isEmpty()) env.insert(QStringLiteral("TILVARA_BENCH_FRAMES"), framesDir);
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    Run run;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable()) {
        if (process.canReadLine() || process.waitForReadyRead(15000)) {
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            const QList<QByteArray> words = process.readLine().trimmed().split(' ');
            if (words.value(0) == "first-frame") {
                run.firstMs = ms;
                run.firstLogoShare = words.value(1).toDouble();
                run.firstHasBackground = words.value(2) == "1";
            } else if (words.value(0) == "logo-frame") {
                run.logoMs = ms;
                process.waitForFinished(10000);
                break;
            }
        } else if (process.state() == QProcess::NotRunning) {
            break;
        }
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (run.firstMs < 0 || run.logoMs < 0) {
        std::fprintf(stderr, "%s did not report its frames: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return std::nullopt;
    }
    return run;
}

double round1(double v) {
    return std::round(v * 10) / 10;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    BenchTargets targets("bench-startup", app.arguments());
    QCommandLineParser parser;
    parser.addHelpOption();
    const QString dir = QCoreApplication::applicationDirPath();
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs of each, default 11."),
                                  QStringLiteral("n"), QStringLiteral("11"));
    const QCommandLineOption client(QStringLiteral("client"), QStringLiteral("Client executable."),
                                    QStringLiteral("path"), dir + QStringLiteral("/tilvara"));
    const QCommandLineOption bare(QStringLiteral("bare"), QStringLiteral("Bare window executable."),
                                  QStringLiteral("path"), dir + QStringLiteral("/bench-bare-window"));
    const QCommandLineOption keep(QStringLiteral("keep-frames"),
                                  QStringLiteral("Keep the last run's frames here (client/, bare/)."),
                                  QStringLiteral("dir"));
    const QCommandLineOption platform(
        QStringLiteral("platform"),
        QStringLiteral("Qt platform: offscreen (default) or the environment's (xcb)."),
        QStringLiteral("name"), QStringLiteral("offscreen"));
    BenchTargets::addOptions(parser);
    parser.addOptions({runs, client, bare, keep, platform});
    parser.process(app);

    // A fresh home so the client starts signed out, as on a first run; the light theme, which the
    // probe reads the logo against.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (parser.value(platform) == QLatin1String("offscreen"))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    env.insert(QStringLiteral("TILVARA_THEME"), QStringLiteral("light"));
    QString clientFrames, bareFrames;
    if (parser.isSet(keep)) {
        clientFrames = parser.value(keep) + QStringLiteral("/client");
        bareFrames = parser.value(keep) + QStringLiteral("/bare");
        QDir().mkpath(clientFrames);
        QDir().mkpath(bareFrames);
    }
    const QStringList clientArguments{QStringLiteral("--bench-first-frame")};

    const int n = std::max(3, parser.value(runs).toInt());
    std::vector<double> clientFirst, clientLogo, bareFirst, bareLogo;
    int blankFirstFrames = 0;
    // One warm-up of each so both start from a warm file cache.
    if (!runOnce(parser.value(bare), {}, env, {}) ||
        !runOnce(parser.value(client), clientArguments, env, {})) {
        targets.fail(QStringLiteral("a program did not start"));
        return targets.exitCode();
    }
    for (int i = 0; i < n; ++i) {
        const auto b = runOnce(parser.value(bare), {}, env, bareFrames);
        const auto c = runOnce(parser.value(client), clientArguments, env, clientFrames);
        if (!b || !c) {
            targets.fail(QStringLiteral("a run did not show its logo"));
            return targets.exitCode();
        }
        bareFirst.push_back(b->firstMs);
        bareLogo.push_back(b->logoMs);
        clientFirst.push_back(c->firstMs);
        clientLogo.push_back(c->logoMs);
        if (c->blank()) ++blankFirstFrames;
        if (b->blank()) targets.fail(QStringLiteral("the bare window's first frame has no logo"));
    }
    using BenchFigures::median;
    const double cFirst = median(clientFirst), bFirst = median(bareFirst);
    const double cLogo = median(clientLogo), bLogo = median(bareLogo);
    const double firstRatio = std::round(cFirst / bFirst * 100) / 100;
    const double logoRatio = std::round(cLogo / bLogo * 100) / 100;
    const QJsonObject line{{"scenario", "startup"},
                           {"platform", parser.value(platform)},
                           {"runs", n},
                           {"client_first_frame_ms", round1(cFirst)},
                           {"bare_first_frame_ms", round1(bFirst)},
                           {"first_frame_ratio", firstRatio},
                           {"client_logo_frame_ms", round1(cLogo)},
                           {"bare_logo_frame_ms", round1(bLogo)},
                           {"logo_frame_ratio", logoRatio},
                           {"blank_first_frames", blankFirstFrames}};
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    targets.check(QStringLiteral("first_frame_ratio"), firstRatio, 1.2);
    targets.check(QStringLiteral("logo_frame_ratio"), logoRatio, 1.2);
    targets.check(QStringLiteral("blank_first_frames"), blankFirstFrames, 0);
    return targets.exitCode();
}
