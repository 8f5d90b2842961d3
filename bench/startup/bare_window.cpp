// The floor of the start-up benchmark: a bare Qt Widgets window drawing what the splash draws
// first, a gradient with the logo, on a page that slides in from the window's edge as the
// client's first page does (300 ms, in-out cubic), watched by the same probe.
#include "app/first_frame_probe.h"

#include <QApplication>
#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {

class LogoPage : public QWidget {
public:
    explicit LogoPage(QWidget *parent)
        : QWidget(parent)
        , m_logo(QStringLiteral(TILVARA_LOGO_PATH)) {}

    QRect logoRect() const {
        const int side = 250;
        return {(width() - side) / 2, 200, side, side};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QLinearGradient background(rect().topLeft(), rect().bottomRight());
        background.setColorAt(0, QColor(0xE3, 0xF2, 0xFD));
        background.setColorAt(1, Qt::white);
        painter.fillRect(rect(), background);
        QPainterPath circle;
        circle.addEllipse(QRectF(logoRect()));
        painter.setClipPath(circle);
        painter.drawImage(QRectF(logoRect()), m_logo);
    }

private:
    QImage m_logo;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.resize(1280, 800);
    auto *page = new LogoPage(&window);
    page->setGeometry(window.rect());
    new FirstFrameProbe(
        [page](QWidget *painted) -> std::optional<QRect> {
            if (painted != page) return std::nullopt;
            const QRect logo = page->logoRect().translated(page->pos());
            if (!page->window()->rect().contains(logo)) return std::nullopt;
            return logo;
        },
        [page](QWidget *painted) { return painted == page && page->pos().isNull(); }, &app);

    auto *slide = new QVariantAnimation(page);
    slide->setDuration(300);
    slide->setEasingCurve(QEasingCurve::InOutCubic);
    slide->setStartValue(1.0);
    slide->setEndValue(0.0);
    QObject::connect(slide, &QVariantAnimation::valueChanged, page, [page, &window](const QVariant &value) {
        page->move(int(value.toDouble() * window.width()), 0);
    });
    page->move(window.width(), 0);
    slide->start();
    window.show();
    return app.exec();
}
