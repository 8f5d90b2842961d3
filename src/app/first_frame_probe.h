#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdio>

// Start-up measurement: prints "first-frame" once the first paint of a window has been handled,
// then quits the application. Used only by the start-up benchmark.
class FirstFrameProbe : public QObject {
public:
    explicit FirstFrameProbe(QObject *parent = nullptr)
        : QObject(parent) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->isWindow()) {
            m_seen = true;
            // Report after this paint has been handled.
            QTimer::singleShot(0, [] {
                std::puts("first-frame");
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};
