// The floor of the start-up benchmark: a bare Qt Widgets window whose first frame shows what the
// splash's first frame must show, a diagonal gradient with the logo at rest, watched by the same
// probe as the client.
#include "app/first_frame_probe.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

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

    // The logo as drawn, on white: what the probe compares the screen with.
    QImage logoOnWhite(const QSize &size) const {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        drawLogo(painter, image.rect());
        return image;
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        QLinearGradient background(rect().topLeft(), rect().bottomRight());
        background.setColorAt(0, QColor(0xF8, 0xFA, 0xFC));
        background.setColorAt(1, QColor(0xE2, 0xEA, 0xF8));
        painter.fillRect(rect(), background);
        drawLogo(painter, logoRect());
    }

private:
    void drawLogo(QPainter &painter, const QRect &target) const {
        painter.save();
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        circle.addEllipse(QRectF(target));
        painter.setClipPath(circle);
        painter.fillRect(target, Qt::white);
        painter.drawImage(QRectF(target), m_logo);
        painter.restore();
    }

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
        &window, [page]() -> std::optional<QRect> { return page->logoRect(); },
        [page](const QSize &size) { return page->logoOnWhite(size); }, &app);
    window.show();
    return app.exec();
}
