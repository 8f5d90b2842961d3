#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

// Start-up work that the window's first frame can do without waits for that frame: the first
// keychain answer, for one, loads the platform's secret service and opens a D-Bus connection
// (10-15 ms on the window's thread). The gate is open unless the program closes it at its start,
// so tests and tools never wait on it.
class FirstFrameGate : public QObject {
    Q_OBJECT
public:
    // Without a first frame (a window started minimised), the gate opens after this long.
    static constexpr int kLongestWaitMs = 1000;

    static FirstFrameGate *instance();
    static bool isOpen();

    // Closed from here on, until `window` (named once it exists) has painted its first frame.
    static void close();
    static void openOnFirstPaint(QObject *window);
    static void open();

    // Resumes at once while the gate is open, else once it opens.
    static QCoro::Task<> passed();

Q_SIGNALS:
    void opened();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FirstFrameGate() = default;

    bool m_open = true;
    QPointer<QObject> m_window;
    QTimer m_fallback;
};
