// Start-up: the time from process start to the first frame in which the splash's logo is drawn,
// for the client and for a bare Qt Widgets window drawing the same kind of page (bare_window.cpp),
// run alternately; and the time until the client's splash is at rest (its slide done). Every
// run's logo frame is saved by the program and checked here: the logo's area must hold pixels
// other than the background. Prints medians and ratio as one JSON line.
//   bench-startup [--runs N] [--client PATH] [--bare PATH] [--keep-frames DIR]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

struct Run {
    double logoMs = -1;
    double restMs = -1;
};

// How many pixels of the logo square's inner disc differ clearly from the background at the
// square's corner (outside the round logo). The logo zooms in from nothing, so the first frame
// that holds it may show it small: an 8x8 patch of it is enough to tell it from a blank frame.
constexpr int kLeastLogoPixels = 64;

int logoPixels(const QImage &frame) {
    if (frame.isNull() || frame.width() < 8) return 0;
    const QColor background = frame.pixelColor(1, 1);
    const QPointF centre(frame.width() / 2.0, frame.height() / 2.0);
    const double radius = std::min(frame.width(), frame.height()) / 2.0 * 0.7;
    int differs = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            if (QLineF(centre, QPointF(x, y)).length() > radius) continue;
            const QColor c = frame.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                48)
                ++differs;
        }
    return differs;
}

std::optional<Run> runOnce(const QString &program, const QStringList &arguments, QProcessEnvironment env,
                           const QString &framePath) {
    QFile::remove(framePath);
    env.insert(QStringLiteral("TILVARA_BENCH_FRAME"), framePath);
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    Run run;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable()) {
        if (process.canReadLine() || process.waitForReadyRead(10000)) {
            const QByteArray line = process.readLine().trimmed();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (line == "logo-frame") run.logoMs = ms;
            if (line == "slide-done") {
                run.restMs = ms;
                process.waitForFinished(10000);
                break;
            }
        } else if (process.state() == QProcess::NotRunning) {
            break;
        }
    }
    if (run.logoMs < 0 || run.restMs < 0) {
        std::fprintf(stderr, "%s did not report its frames: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return std::nullopt;
    }
    const int drawn = logoPixels(QImage(framePath));
    if (drawn < kLeastLogoPixels) {
        std::fprintf(stderr, "%s: the logo frame shows no logo (%d pixels of its disc drawn)\n",
                     qPrintable(program), drawn);
        return std::nullopt;
    }
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double round1(double v) {
    return std::round(v * 10) / 10;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QString dir = QCoreApplication::applicationDirPath();
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs of each, default 15."),
                                  QStringLiteral("n"), QStringLiteral("15"));
    const QCommandLineOption client(QStringLiteral("client"), QStringLiteral("Client executable."),
                                    QStringLiteral("path"), dir + QStringLiteral("/tilvara"));
    const QCommandLineOption bare(QStringLiteral("bare"), QStringLiteral("Bare window executable."),
                                  QStringLiteral("path"), dir + QStringLiteral("/bench-bare-window"));
    const QCommandLineOption keep(QStringLiteral("keep-frames"),
                                  QStringLiteral("Keep the last logo frames here."), QStringLiteral("dir"));
    const QCommandLineOption platform(
        QStringLiteral("platform"),
        QStringLiteral("Qt platform: offscreen (default) or the environment's (xcb)."),
        QStringLiteral("name"), QStringLiteral("offscreen"));
    parser.addOptions({runs, client, bare, keep, platform});
    parser.process(app);

    // A fresh home so the client starts signed out, as on a first run.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (parser.value(platform) == QLatin1String("offscreen"))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
    const QString frames = parser.isSet(keep) ? parser.value(keep) : home.path();
    QDir().mkpath(frames);
    const QString clientFrame = frames + QStringLiteral("/client-logo-frame.png");
    const QString bareFrame = frames + QStringLiteral("/bare-logo-frame.png");
    const QStringList clientArguments{QStringLiteral("--bench-first-frame")};

    const int n = std::max(3, parser.value(runs).toInt());
    std::vector<double> clientLogo, clientRest, bareLogo, bareRest;
    // One warm-up of each so both start from a warm file cache.
    if (!runOnce(parser.value(bare), {}, env, bareFrame) ||
        !runOnce(parser.value(client), clientArguments, env, clientFrame))
        return 1;
    for (int i = 0; i < n; ++i) {
        const auto b = runOnce(parser.value(bare), {}, env, bareFrame);
        const auto c = runOnce(parser.value(client), clientArguments, env, clientFrame);
        if (!b || !c) return 1;
        bareLogo.push_back(b->logoMs);
        bareRest.push_back(b->restMs);
        clientLogo.push_back(c->logoMs);
        clientRest.push_back(c->restMs);
    }
    const double c = median(clientLogo), b = median(bareLogo);
    const QJsonObject line{{"scenario", "startup"},
                           {"platform", parser.value(platform)},
                           {"runs", n},
                           {"client_logo_ms", round1(c)},
                           {"bare_logo_ms", round1(b)},
                           {"ratio", std::round(c / b * 100) / 100},
                           {"client_slide_done_ms", round1(median(clientRest))},
                           {"bare_slide_done_ms", round1(median(bareRest))}};
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    return 0;
}
