#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <optional>

// Start-up measurement, for the start-up benchmark only. After every frame the window sends out,
// it reads back what the screen holds (QScreen::grabWindow: the X server's copy of the window
// under xcb, the backing store offscreen; never a new rendering of the widgets) and tells on
// stdout:
//   first-frame <logo> <background>   the window's first frame: the share of the logo's ink it
//                                      shows (0 to 1) and whether the page's background is there
//                                      (1: its diagonal gradient, 0: a flat or empty window);
//   logo-frame <logo>                 the first frame that shows at least kLogoShown of the
//                                      logo's ink, then the program quits.
// The logo's ink is what differs clearly from white (the logo's dark ring, book and star), counted
// in the square where the logo rests against `reference`: the logo drawn at that size on white. With
// TILVARA_BENCH_FRAMES set, both frames are saved there (first-frame.png, logo-frame.png).
// The page must be drawn in the light theme (TILVARA_THEME=light).
class FirstFrameProbe : public QObject {
public:
    // Where the logo rests, in window coordinates, once the page knows (after its first paint).
    using LogoRect = std::function<std::optional<QRect>()>;
    using Reference = std::function<QImage(const QSize &)>;

    // A logo drawn at a quarter of its area or more counts as shown.
    static constexpr double kLogoShown = 0.25;

    FirstFrameProbe(QWidget *window, LogoRect logoRect, Reference reference, QObject *parent = nullptr)
        : QObject(parent)
        , m_window(window)
        , m_logoRect(std::move(logoRect))
        , m_reference(std::move(reference)) {
        QCoreApplication::instance()->installEventFilter(this);
        // A page that never shows its logo ends the run all the same.
        QTimer::singleShot(10000, this, [this] {
            save(m_firstFrame, QStringLiteral("first-frame.png"));
            report(QStringLiteral("no-logo"));
            QCoreApplication::exit(3);
        });
    }

    static int ink(const QImage &image) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < rgb.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
            for (int x = 0; x < rgb.width(); ++x)
                if (3 * 255 - qRed(line[x]) - qGreen(line[x]) - qBlue(line[x]) > 150) ++count;
        }
        return count;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !m_done && !m_pending && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_window) {
            // Read back once the frame has been painted and sent out.
            m_pending = true;
            QTimer::singleShot(0, this, [this] { afterFrame(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void afterFrame() {
        m_pending = false;
        if (m_done || !m_window || !m_window->windowHandle()) return;
        QScreen *screen = m_window->screen();
        if (!screen) return;
        const std::optional<QRect> logo = m_logoRect();
        if (!m_firstSeen) {
            m_firstSeen = true;
            const QImage frame = screen->grabWindow(m_window->winId()).toImage();
            const double shown = logo ? logoShare(frame.copy(*logo)) : 0.0;
            const QColor start = frame.pixelColor(2, 2);
            const QColor end = frame.pixelColor(frame.width() - 3, frame.height() - 3);
            const bool gradient = !frame.isNull() && start != end;
            report(QStringLiteral("first-frame %1 %2").arg(shown, 0, 'f', 2).arg(gradient ? 1 : 0));
            m_firstFrame = frame; // saved at the end, not to slow the frames that follow
            if (shown >= kLogoShown) found(shown, frame);
            return;
        }
        if (!logo) return;
        const QImage part =
            screen->grabWindow(m_window->winId(), logo->x(), logo->y(), logo->width(), logo->height())
                .toImage();
        const double shown = logoShare(part);
        if (shown >= kLogoShown) found(shown, part);
    }

    double logoShare(const QImage &part) {
        if (m_referenceInk < 0) m_referenceInk = ink(m_reference(part.size()));
        return m_referenceInk > 0 ? double(ink(part)) / m_referenceInk : 0.0;
    }

    void found(double shown, const QImage &frame) {
        m_done = true;
        report(QStringLiteral("logo-frame %1").arg(shown, 0, 'f', 2));
        save(m_firstFrame, QStringLiteral("first-frame.png"));
        save(frame, QStringLiteral("logo-frame.png"));
        QCoreApplication::exit(0);
    }

    static void save(const QImage &frame, const QString &name) {
        const QString dir = qEnvironmentVariable("TILVARA_BENCH_FRAMES");
        if (!dir.isEmpty()) frame.save(QDir(dir).filePath(name));
    }

    static void report(const QString &line) {
        std::puts(qPrintable(line));
        std::fflush(stdout);
    }

    QPointer<QWidget> m_window;
    LogoRect m_logoRect;
    Reference m_reference;
    int m_referenceInk = -1;
    QImage m_firstFrame;
    bool m_pending = false;
    bool m_firstSeen = false;
    bool m_done = false;
};
