// The member's photo at start-up: a 5600×5600 PNG (a small file that announces 31 million pixels)
// against a 256×256 one. Each run is a fresh process that shows the photo as the header does (a
// 40 px circle, AppNetworkImage) from a loopback HTTP server, waits until the picture is settled
// (shown, or refused with the broken-picture placeholder) and every decode has ended, and reports
// the window thread's CPU time, the process's peak resident memory and the wall time. Runs of the
// two photos alternate; medians and ratios are printed as one JSON line, and the ratios are
// checked against their targets (bench_targets.h).
//   tilvara-bench-photo [--runs N] [--no-targets] [--target NAME=LIMIT]
#include "common/bench_targets.h"
#include "core/services/thumbnails.h"
#include "core/widgets/app_network_image.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// The sides, in pixels, of the two square pictures; the small one is the yardstick for the big
// one.
constexpr int kBigSide = 5600;
constexpr int kSmallSide = 256;
// The big photo may cost at most 5% more than the small one: 41 ms against 40 ms is 1.025 and
// passes, 43 ms is 1.075 and misses.
constexpr double kMostRatio = 1.05;

double threadCpuMs() {
    // Counts the calling thread alone, from its start. Called on the window thread, it takes in
    // the application's start-up but not the work of decoding threads.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double peakRssMib() {
    // A high-water mark that does not fall when memory is freed. Two photos shown in one process
    // would share the higher peak, which is why each run has its own process.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // KiB on Linux
}

// Answers every GET on its port with the one picture.
class PictureServer : public QTcpServer {
public:
    // It lives on the window thread, so answering the request is part of the CPU time measured
    // there, and it answers only while that thread's event loop runs.
    explicit PictureServer(QByteArray body)
        : m_body(std::move(body)) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request can arrive in pieces. They are gathered per socket, and the answer
                    // goes out only once the blank line that ends the headers is there.
                    m_requests[socket] += socket->readAll();
                    if (!m_requests[socket].contains("\r\n\r\n")) return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " +
                                  QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" +
                                  m_body);
                    // Closes only after the pending bytes have been written, so the picture is not
                    // cut short.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    QByteArray m_body;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

// One run in this process: prints {"cpuMs", "peakMib", "wallMs", "state"}.
int child(int argc, char **argv, const QString &picture) {
    // Started before the application object is made, so the wall time includes the start-up of Qt.
    QElapsedTimer wall;
    wall.start();
    QStandardPaths::setTestModeEnabled(true); // a throw-away picture cache
    QApplication app(argc, argv);
    QFile file(picture);
    if (!file.open(QIODevice::ReadOnly)) return 2;
    PictureServer server(file.readAll());
    // No port is given, so the system picks a free one; the address below asks for it.
    if (!server.listen(QHostAddress::LocalHost)) return 2;

    QWidget window;
    // The process id in the query gives the run an address of its own, so a cache keyed on the
    // address would not match an earlier run's picture.
    window.resize(400, 120);
    auto *photo = new AppNetworkImage(QStringLiteral("http://127.0.0.1:%1/uploads/photo.png?%2")
                                          .arg(server.serverPort())
                                          .arg(QCoreApplication::applicationPid()),
                                      &window);
    photo->setImageWidth(40);
    photo->setImageHeight(40);
    photo->setShape(AppNetworkImage::Shape::Circle);
    photo->move(20, 20);
    window.show();
    // Runs the event loop while it waits, which the server above needs in order to answer. Loaded
    // and refused both end the wait; after 60 seconds the run counts as unsettled.
    const bool settled =
        QTest::qWaitFor([photo] { return photo->state() != AppNetworkImage::State::Loading; }, 60000);
    // The figures are read only after this, so a decode still running when the state settled is in
    // the peak memory as well.
    Thumbnails::instance()->waitForDecodes();
    QCoreApplication::processEvents();
    window.grab(); // painted once as it is
    // Taken after the grab, so that painting the photo is part of the cost.
    const QJsonObject figures{{"cpuMs", threadCpuMs()},
                              {"peakMib", peakRssMib()},
                              {"wallMs", double(wall.nsecsElapsed()) / 1e6},
                              {"state", !settled                                           ? "loading"
                                        : photo->state() == AppNetworkImage::State::Loaded ? "loaded"
                                                                                           : "failed"}};
    std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    // A refused picture is a proper result and exits with 0. Only a picture still loading makes
    // the run fail.
    return settled ? 0 : 1;
}

// Starts this same program in its child mode and returns the figures it printed, or an empty
// object when the run failed or printed no valid JSON.
QJsonObject runChild(const QString &picture) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A platform chosen by the caller is kept; otherwise the child runs without a display.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), picture});
    // Longer than the child's own 60-second wait, so a picture that does not settle is normally
    // reported by the child's exit code rather than cut off here.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return {};
    // The figures are the last thing printed, so earlier output does not disturb them. split()
    // returns at least one item, so last() is valid even on empty output.
    const QList<QByteArray> lines = process.readAllStandardOutput().trimmed().split('\n');
    return QJsonDocument::fromJson(lines.last()).object();
}

// Seven runs give the fourth smallest value; four runs give the mean of the second and third. A
// key missing from a run counts as 0.
double medianOf(const std::vector<QJsonObject> &runs, const char *key) {
    std::vector<double> values;
    for (const QJsonObject &run : runs)
        values.push_back(run.value(QLatin1String(key)).toDouble());
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.empty() ? 0 : values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace

int main(int argc, char **argv) {
    // Must come before the application object below: the child makes a QApplication of its own,
    // and a process can hold only one.
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("Runs of each photo."),
                                        QStringLiteral("n"), QStringLiteral("7"));
    const QCommandLineOption noTargets(QStringLiteral("no-targets"),
                                       QStringLiteral("Print the targets, never fail."));
    const QCommandLineOption target(QStringLiteral("target"), QStringLiteral("NAME=LIMIT"),
                                    QStringLiteral("pair"));
    parser.addOptions({runsOption, noTargets, target});
    parser.process(app);
    BenchTargets targets("photo", app.arguments());

    // Holds both pictures until main() returns, since the children open them by path.
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.png"));
    const QString small = dir.filePath(QStringLiteral("small.png"));
    for (const auto &[path, side] : {std::pair{big, kBigSide}, std::pair{small, kSmallSide}}) {
        // In memory the big picture takes 5600 × 5600 × 4 bytes, about 120 MiB, released at the
        // end of its round, before the first child starts. One flat colour lets the PNG shrink to
        // a small file.
        QImage picture(side, side, QImage::Format_RGB32);
        picture.fill(QColor(0x2e, 0x86, 0xab));
        if (!picture.save(path)) {
            targets.fail(QStringLiteral("cannot write ") + path);
            return targets.exitCode();
        }
    }

    std::vector<QJsonObject> bigRuns, smallRuns;
    // Overwritten by each run, so the state printed and checked at the end is that of the last
    // one.
    QString bigState, smallState;
    const int runs = std::max(1, parser.value(runsOption).toInt());
    for (int i = 0; i < runs; ++i) {
        // Small and big take turns, so a machine that slows down or warms up during the bench
        // weighs on both series alike.
        for (const auto &[path, into, state] :
             {std::tuple{small, &smallRuns, &smallState}, std::tuple{big, &bigRuns, &bigState}}) {
            const QJsonObject run = runChild(path);
            // One lost run ends the bench with exit code 2, so no medians are made from incomplete
            // series.
            if (run.isEmpty()) {
                targets.fail(QStringLiteral("a run did not finish: ") + path);
                return targets.exitCode();
            }
            *state = run.value(QStringLiteral("state")).toString();
            into->push_back(run);
        }
    }

    // Big over small, so 1.0 means that the huge picture costs no more than the small one.
    const double cpuRatio = medianOf(bigRuns, "cpuMs") / medianOf(smallRuns, "cpuMs");
    const double rssRatio = medianOf(bigRuns, "peakMib") / medianOf(smallRuns, "peakMib");
    const double wallRatio = medianOf(bigRuns, "wallMs") / medianOf(smallRuns, "wallMs");
    const QJsonObject line{{"bench", "photo"},
                           {"runs", runs},
                           {"small", QJsonObject{{"side", kSmallSide},
                                                 {"state", smallState},
                                                 {"cpuMs", medianOf(smallRuns, "cpuMs")},
                                                 {"peakMib", medianOf(smallRuns, "peakMib")},
                                                 {"wallMs", medianOf(smallRuns, "wallMs")}}},
                           {"big", QJsonObject{{"side", kBigSide},
                                               {"state", bigState},
                                               {"cpuMs", medianOf(bigRuns, "cpuMs")},
                                               {"peakMib", medianOf(bigRuns, "peakMib")},
                                               {"wallMs", medianOf(bigRuns, "wallMs")}}},
                           {"cpuRatio", cpuRatio},
                           {"peakRssRatio", rssRatio},
                           {"wallRatio", wallRatio}};
    // The JSON line goes to stdout and the target lines to stderr, so the result can be read by a
    // program on its own.
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    // These names, not the JSON keys, are what --target matches: wall_ratio=1.2, for instance.
    targets.check(QStringLiteral("window_thread_cpu_ratio"), cpuRatio, kMostRatio);
    targets.check(QStringLiteral("peak_rss_ratio"), rssRatio, kMostRatio);
    targets.check(QStringLiteral("wall_ratio"), wallRatio, kMostRatio);
    // The ratios alone do not show what became of the big photo. It has to end as refused; any
    // other state gives exit code 2, even with --no-targets.
    if (bigState != QLatin1String("failed"))
        targets.fail(QStringLiteral("the big photo was not refused: ") + bigState);
    return targets.exitCode();
}
