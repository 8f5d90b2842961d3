#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <optional>

// Start-up measurement, for the start-up benchmark only. After each paint it asks `logoShown`
// whether the widget just painted drew the logo wholly inside its window, and where (window
// coordinates); the first time it did, it prints "logo-frame" and keeps that part of the frame.
// Once `inPlace` says the page has stopped moving, it prints "slide-done", saves the kept part to
// the file named by TILVARA_BENCH_FRAME (when set) for the benchmark to check, and quits.
class FirstFrameProbe : public QObject {
public:
    using LogoShown = std::function<std::optional<QRect>(QWidget *painted)>;
    using InPlace = std::function<bool(QWidget *painted)>;

    FirstFrameProbe(LogoShown logoShown, InPlace inPlace, QObject *parent = nullptr)
        : QObject(parent)
        , m_logoShown(std::move(logoShown))
        , m_inPlace(std::move(inPlace)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && !m_done) {
            QWidget *widget = static_cast<QWidget *>(watched);
            // Judged once this paint has been handled.
            QTimer::singleShot(0, this, [this, widget = QPointer<QWidget>(widget)] {
                if (widget) afterPaint(widget);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void afterPaint(QWidget *widget) {
        if (m_done) return;
        if (m_logo.isNull()) {
            const std::optional<QRect> logo = m_logoShown(widget);
            if (!logo) return;
            report("logo-frame");
            m_logo = widget->window()->grab(*logo).toImage();
        }
        if (!m_inPlace(widget)) return;
        m_done = true;
        report("slide-done");
        if (const QString path = qEnvironmentVariable("TILVARA_BENCH_FRAME"); !path.isEmpty())
            m_logo.save(path);
        QCoreApplication::exit(0);
    }

    static void report(const char *what) {
        std::puts(what);
        std::fflush(stdout);
    }

    LogoShown m_logoShown;
    InPlace m_inPlace;
    QImage m_logo;
    bool m_done = false;
};
