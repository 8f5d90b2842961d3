// Time from process start to the first painted frame, for the client and for a bare Qt Widgets
// window built beside it, measured alternately in one run; prints medians and their ratio.
//   bench-startup [--runs N] [--client PATH] [--bare PATH]
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
double timeToFirstFrame(const QString &program, const QStringList &arguments,
                        const QProcessEnvironment &env) {
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    while (process.state() != QProcess::NotRunning || process.bytesAvailable()) {
        if (process.canReadLine() || process.waitForReadyRead(10000)) {
            const QByteArray line = process.readLine().trimmed();
            if (line == "first-frame") {
                const double ms = double(timer.nsecsElapsed()) / 1e6;
                process.waitForFinished(10000);
                return ms;
            }
        } else if (process.state() == QProcess::NotRunning) {
            break;
        }
    }
    std::fprintf(stderr, "%s did not report a first frame: %s\n", qPrintable(program),
                 process.readAllStandardError().constData());
    return -1;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    parser.addOptions({runs, client, bare});
    parser.process(app);

    // Offscreen, with a fresh home so the client starts signed out, as on a first run.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));

    const int n = std::max(3, parser.value(runs).toInt());
    std::vector<double> clientTimes, bareTimes;
    // One warm-up of each so both start from a warm file cache.
    timeToFirstFrame(parser.value(bare), {}, env);
    timeToFirstFrame(parser.value(client), {QStringLiteral("--bench-first-frame")}, env);
    for (int i = 0; i < n; ++i) {
        bareTimes.push_back(timeToFirstFrame(parser.value(bare), {}, env));
        clientTimes.push_back(
            timeToFirstFrame(parser.value(client), {QStringLiteral("--bench-first-frame")}, env));
    }
    if (std::count(clientTimes.begin(), clientTimes.end(), -1.0) ||
        std::count(bareTimes.begin(), bareTimes.end(), -1.0))
        return 1;
    const double c = median(clientTimes), b = median(bareTimes);
    std::printf("runs: %d each\nbare Qt Widgets window: %.1f ms (median)\nTilvara client:        %.1f ms "
                "(median)\nratio: %.2fx\n",
                n, b, c, c / b);
    return 0;
}
