#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

// What the benchmarks that drive the real window share: waiting on the event loop, the time of a
// widget's first paint, and the stand-in server as a child process.
namespace BenchUi {

inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Tells the time of the first paint of a widget that `match` picks, after arm().
class PaintProbe : public QObject {
public:
    explicit PaintProbe(std::function<bool(QObject *)> match)
        : m_match(std::move(match)) {
        qApp->installEventFilter(this);
    }
    void arm(const QElapsedTimer *clock) {
        m_clock = clock;
        m_at = -1;
    }
    double paintedAtMs() const { return m_at; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (m_clock && m_at < 0 && event->type() == QEvent::Paint && m_match(watched)) {
            QObject::eventFilter(watched, event);
            // Counted once this paint has been done.
            QTimer::singleShot(0, this, [this] {
                if (m_at < 0 && m_clock) m_at = double(m_clock->nsecsElapsed()) / 1e6;
            });
        }
        return false;
    }

private:
    std::function<bool(QObject *)> m_match;
    const QElapsedTimer *m_clock = nullptr;
    double m_at = -1;
};

// `tilvara-devserver` (at `program`) with a fresh data folder, on a free loopback port.
class StandInServer {
public:
    bool start(const QString &program, bool large, int notifications = 0) {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                                  m_data.path(), QStringLiteral("--seed"),
                                  large ? QStringLiteral("large") : QStringLiteral("demo"),
                                  QStringLiteral("--large-notifications"), QString::number(notifications),
                                  QStringLiteral("--password-iterations"), QStringLiteral("1000"),
                                  QStringLiteral("--approve-delay"), QStringLiteral("0")});
        if (!m_process.waitForStarted(10000)) return false;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 120000) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(1000)) {
                if (m_process.state() == QProcess::NotRunning) return false;
                continue;
            }
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            const int at = line.indexOf(QLatin1String("listening on "));
            if (at >= 0) {
                m_url = line.mid(at + 13).section(u' ', 0, 0);
                return true;
            }
        }
        return false;
    }
    ~StandInServer() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString url() const { return m_url; }

private:
    QTemporaryDir m_data;
    QProcess m_process;
    QString m_url;
};

} // namespace BenchUi
