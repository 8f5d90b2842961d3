// The reference for the start-up benchmark: a bare Qt Widgets window with one label.
#include "app/first_frame_probe.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    new FirstFrameProbe(&app);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Hello")));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
