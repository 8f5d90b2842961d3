// The courses grid at scale: builds the course page's grid (the card grid with the course painter,
// inside a page-like scroll) with N courses, and a bare QListView with N plain rows as the floor;
// types a six-letter search one key at a time; scrolls the grid to its end. Prints one JSON line.
//
//   tilvara-bench-catalogue [--courses N]

#include "core/services/thumbnails.h"
#include "core/theme/app_theme.h"
#include "core/widgets/card_grid_view.h"
#include "features/catalogue/models/course_catalogue.h"
#include "features/catalogue/widgets/course_card_painter.h"
#include "features/catalogue/widgets/course_grid_model.h"

#include "common/bench_figures.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using BenchFigures::median;
using BenchFigures::rssMib;

QList<CourseModel> makeCourses(int count) {
    static const char *const subjects[] = {"التفاضل والتكامل",    "الفيزياء العامة", "الكيمياء العضوية",
                                           "البرمجة بلغة بايثون", "هياكل البيانات",  "Linear Algebra"};
    static const char *const teachers[] = {"أحمد المدرب", "د. خالد العمري", "م. ليلى حداد"};
    static const char *const pictures[] = {":/assets/images/samples/part-mid.jpg",
                                           ":/assets/images/samples/part-final.jpg",
                                           ":/assets/images/defaults/course.jpg"};
    QList<CourseModel> courses;
    courses.reserve(count);
    for (int i = 0; i < count; ++i) {
        CourseModel::Fields f;
        f.id = i + 1;
        const QString subject = QString::fromUtf8(subjects[i % 6]);
        f.title = i % 5 < 2 ? QStringLiteral("%1 %2 (%3)").arg(subject).arg(i / 2).arg(2024 - i % 5)
                            : QStringLiteral("%1 %2").arg(subject).arg(i);
        f.teacherName = QString::fromUtf8(teachers[i % 3]);
        f.price = i % 7 == 0 ? QStringLiteral("0") : QString::number(5 + i % 10);
        f.featuredImage = QString::fromLatin1(pictures[i % 3]);
        courses.append(CourseModel(f));
    }
    return courses;
}

// A scroll like the page's, holding `content` at the page's column width.
QScrollArea *pageScroll(QWidget *content) {
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(40, 40, 40, 40);
    column->addWidget(content);
    column->addStretch(1);
    area->setWidget(body);
    area->resize(1280, 800);
    area->setLayoutDirection(Qt::RightToLeft);
    return area;
}

// Lays out and paints what is on screen, as the next frame would.
void frame(QScrollArea *area) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    area->widget()->layout()->activate();
    area->viewport()->repaint();
}

} // namespace

int main(int argc, char *argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption coursesOption(QStringLiteral("courses"), QStringLiteral("Courses in the grid."),
                                           QStringLiteral("N"), QStringLiteral("5000"));
    parser.addOption(coursesOption);
    parser.addHelpOption();
    parser.process(app);
    const int count = std::max(1, parser.value(coursesOption).toInt());
    AppTheme::apply(app);

    // The first window of a process pays for the platform, the fonts and the style: neither side
    // of the comparison should.
    {
        QListView warmUp;
        warmUp.resize(320, 200);
        warmUp.show();
        warmUp.viewport()->repaint();
        CardGridView cards(std::make_shared<CourseCardPainter>());
        cards.show();
    }

    // Floor: a bare list view with N plain rows.
    QStringList rows;
    for (int i = 0; i < count; ++i)
        rows << QStringLiteral("Course %1").arg(i);
    QElapsedTimer timer;
    timer.start();
    auto *floorModel = new QStringListModel(rows);
    auto *list = new QListView;
    list->setModel(floorModel);
    list->resize(1280, 800);
    list->show();
    list->viewport()->repaint();
    const double floorMs = timer.nsecsElapsed() / 1e6;
    delete list;
    delete floorModel;

    // The course grid with N courses, from the records to the first painted frame.
    const double rssBefore = rssMib();
    timer.restart();
    auto catalogue = std::make_unique<CourseCatalogue>(makeCourses(count));
    auto *grid = new CardGridView(std::make_shared<CourseCardPainter>());
    grid->setColumnRule([](int width) { return width > 1000 ? 3 : width > 700 ? 2 : 1; });
    grid->setGrid(3, 0.85, 30);
    auto *model = new CourseGridModel(grid);
    grid->setModel(model);
    model->setCards(catalogue->cards(QString()));
    QScrollArea *area = pageScroll(grid);
    area->show();
    frame(area);
    const double gridMs = timer.nsecsElapsed() / 1e6;

    // A six-letter search, one key at a time: filter, regroup, lay out, paint.
    const QString search = QStringLiteral("الفيزي");
    std::vector<double> keystrokes;
    for (int i = 1; i <= search.size(); ++i) {
        timer.restart();
        model->setCards(catalogue->cards(search.left(i)));
        frame(area);
        keystrokes.push_back(timer.nsecsElapsed() / 1e6);
    }
    model->setCards(catalogue->cards(QString()));
    frame(area);

    // Scroll to the end, a wheel step (120 px) per frame; pictures arrive as they decode.
    std::vector<double> scrollFrames;
    QScrollBar *bar = area->verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        timer.restart();
        bar->setValue(bar->value() + 120);
        frame(area);
        scrollFrames.push_back(timer.nsecsElapsed() / 1e6);
        QCoreApplication::processEvents(); // decoded pictures come in between frames
    }
    Thumbnails::instance()->waitForDecodes();
    QCoreApplication::processEvents();
    const double rssAfter = rssMib();

    std::printf(
        "{\"courses\":%d,\"grid_ms\":%.1f,\"floor_ms\":%.1f,\"ratio\":%.2f,\"keystroke_ms_median\":%.2f,"
        "\"keystroke_ms_max\":%.2f,\"scroll_frame_ms_median\":%.2f,\"scroll_frames\":%zu,\"rss_mib\":%.1f}\n",
        count, gridMs, floorMs, floorMs > 0 ? gridMs / floorMs : 0.0, median(keystrokes),
        keystrokes.empty() ? 0.0 : *std::max_element(keystrokes.begin(), keystrokes.end()),
        median(scrollFrames), scrollFrames.size(), rssAfter - rssBefore);
    delete area;
    return 0;
}
