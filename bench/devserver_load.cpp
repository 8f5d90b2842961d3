// Load on the stand-in server: N sequential GET /universities from this process against a
// `tilvara-devserver` child process on loopback, over one keep-alive connection (as the client
// talks to it). Reports throughput, latency percentiles, failures and the server's resident
// memory (VmRSS from /proc) as the run goes on.
//
// Targets: median latency <= 2 ms, >= 300 requests/s, no growth of the server's memory after the
// first tenth of the run beyond 1 MiB, and no failed request.
//
//   bench-devserver-load [--requests N] [--server PATH] [--no-targets] [--target NAME=LIMIT]

#include "common/bench_targets.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// -1 where there is no /proc (Windows): the figure is then left out.
qint64 residentKiB(qint64 pid) {
    // Re-read on each call, so the samples show the memory held at that moment, not a peak.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // For "VmRSS:    12345 kB", mid(6) drops the label, trimmed() the padding, and the first
        // field gives 12345. A line without a number gives 0.
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the server and reads its port from the first console line.
bool startServer(QProcess &process, const QString &program, const QString &dataDir, quint16 *port) {
    // Port 0 leaves the choice of a port to the server, so the real one has to be read back from
    // its output below.
    process.setProgram(program);
    process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataDir,
                          QStringLiteral("--seed"), QStringLiteral("demo"), QStringLiteral("--approve-delay"),
                          QStringLiteral("0")});
    // The server's stderr goes straight to this process's stderr; its stdout stays piped here,
    // since the port is read from it.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForStarted(10000)) return false;
    static const QRegularExpression listening(QStringLiteral("listening on http://[^:]+:(\\d+)/"));
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    while (timer.elapsed() < 20000) {
        // One read may end in the middle of a line, so the output is gathered and the whole of it
        // is searched each time.
        if (process.waitForReadyRead(1000)) output += process.readAllStandardOutput();
        const auto match = listening.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            *port = quint16(match.captured(1).toUInt());
            return true;
        }
        // Tested after the match, so that the last words of a server that has ended are still
        // searched. It also ends the wait at once instead of after 20 seconds.
        if (process.state() != QProcess::Running) return false;
    }
    return false;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    BenchTargets targets("bench-devserver-load", app.arguments());
    QCommandLineParser parser;
    parser.addHelpOption();
    BenchTargets::addOptions(parser);
    const QCommandLineOption requestsOption(QStringLiteral("requests"), QStringLiteral("Number of requests."),
                                            QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption serverOption(QStringLiteral("server"),
                                          QStringLiteral("Path of tilvara-devserver."),
                                          QStringLiteral("PATH"), QStringLiteral(TILVARA_DEVSERVER_PATH));
    parser.addOptions({requestsOption, serverOption});
    parser.process(app);
    // Text that is not a number becomes 0 and then 1, so the divisions by the total and the
    // percentiles have at least one request to work on.
    const int total = qMax(1, parser.value(requestsOption).toInt());

    // Declared before the process, so it is destroyed after it: the server is gone by the time its
    // data folder is removed.
    QTemporaryDir dataDir;
    QProcess server;
    quint16 port = 0;
    if (!dataDir.isValid() || !startServer(server, parser.value(serverOption), dataDir.path(), &port)) {
        std::fprintf(stderr, "cannot start %s\n", qPrintable(parser.value(serverOption)));
        return 1;
    }
    const qint64 pid = server.processId();
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/universities").arg(port));

    QNetworkAccessManager network;
    std::vector<double> latenciesMs;
    latenciesMs.reserve(size_t(total));
    int failures = 0;
    qint64 bytes = 0;
    std::vector<std::pair<int, qint64>> memory; // (requests done, KiB)
    // The sample before any request is the base of the growth over the whole run; the next one,
    // after the first tenth, is the base of the checked growth.
    memory.push_back({0, residentKiB(pid)});

    QElapsedTimer wall;
    wall.start();
    QElapsedTimer one;
    for (int i = 0; i < total; ++i) {
        one.start();
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // The loop is the timer's context, so the timer goes away with it at the end of the round
        // and cannot stop the loop of a later request.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // A quit() that comes before exec() has no effect, so a reply that has already finished
        // must not be waited for.
        if (!reply->isFinished()) loop.exec();
        const QByteArray body = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A reply that timed out has no error set yet, so being unfinished counts as a failure by
        // itself. A body that does not open a JSON array fails too.
        if (!reply->isFinished() || reply->error() != QNetworkReply::NoError || status != 200 ||
            !body.startsWith('['))
            ++failures;
        bytes += body.size();
        latenciesMs.push_back(one.nsecsElapsed() / 1e6);
        // Does nothing to a finished reply; one that timed out is stopped here, so it does not run
        // on beside the next request.
        reply->abort();
        reply->deleteLater();
        // 10000 requests give a sample every 1000, and 25 give one every 2. Below 10 requests,
        // each one is followed by a sample.
        if ((i + 1) % (total >= 10 ? total / 10 : 1) == 0) {
            QCoreApplication::processEvents(); // lets deleteLater run
            memory.push_back({i + 1, residentKiB(pid)});
        }
    }
    // Read before the server is stopped, so the shutdown does not lower the throughput.
    const double seconds = wall.nsecsElapsed() / 1e9;

    server.terminate();
    if (!server.waitForFinished(5000)) server.kill();

    std::vector<double> sorted = latenciesMs;
    std::sort(sorted.begin(), sorted.end());
    const auto percentile = [&](double p) {
        // With 10000 samples, p50 takes index 5000 of the sorted values, without interpolation.
        // The min() keeps the index inside the list.
        return sorted[std::min(sorted.size() - 1, size_t(p * sorted.size()))];
    };
    double sum = 0;
    for (double v : sorted)
        sum += v;

    std::printf("requests      %d sequential GET /universities (%lld bytes each)\n", total,
                static_cast<long long>(bytes / total));
    std::printf("failures      %d\n", failures);
    std::printf("wall time     %.2f s (%.0f requests/s)\n", seconds, total / seconds);
    std::printf("latency ms    mean %.3f  p50 %.3f  p90 %.3f  p99 %.3f  max %.3f\n", sum / total,
                percentile(0.50), percentile(0.90), percentile(0.99), sorted.back());
    std::printf("server RSS    ");
    for (const auto &[done, kib] : memory)
        std::printf("%d:%.1fMiB ", done, kib / 1024.0);
    std::printf("\n");
    const qint64 afterWarmUp = memory.size() > 1 ? memory[1].second : memory[0].second;
    std::printf("RSS growth    %.1f MiB after the first tenth, %.1f MiB over the whole run\n",
                (memory.back().second - afterWarmUp) / 1024.0,
                (memory.back().second - memory.front().second) / 1024.0);
    // This makes the exit code 2, even with --no-targets; a missed target gives 1.
    if (failures > 0) targets.fail(QStringLiteral("%1 request(s) failed").arg(failures));
    targets.check(QStringLiteral("latency_p50_ms"), percentile(0.50), 2.0);
    // The one figure here where more is better, hence the reversed bound.
    targets.check(QStringLiteral("requests_per_s"), total / seconds, 300, BenchTargets::Bound::AtLeast);
    targets.check(QStringLiteral("rss_growth_after_first_tenth_mib"),
                  (memory.back().second - afterWarmUp) / 1024.0, 1.0);
    return targets.exitCode();
}
