// Draws the demo pictures and the sample document of the stand-in server into a folder
// (devserver/seed/). The output is committed; run this only when the pictures should change:
//   ninja tilvara-devserver-seedgen && QT_QPA_PLATFORM=offscreen ./tilvara-devserver-seedgen devserver/seed

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRadialGradient>
#include <QTextDocument>

#include <cmath>
#include <cstdio>

namespace {

// Paints pictures from simple shapes that, except in the logo, take their colours or positions
// from a zero-based index. Nothing is random, so the same index gives the same drawing. main
// numbers the files from one, passes one less to the drawing function and hands the returned image
// to save, while writeDocument writes its PDF itself. Both report success as a bool that main
// gathers into the exit code. The colour pairs, dark first and light second, are picked modulo 8,
// so a change in the number of rows must reach each of those expressions.
const QColor kPalette[][2] = {
    {QColor(0x1E, 0x3A, 0x8A), QColor(0x38, 0x8B, 0xF5)},
    {QColor(0x0F, 0x76, 0x6E), QColor(0x5E, 0xEA, 0xD4)},
    {QColor(0x9A, 0x34, 0x12), QColor(0xFB, 0x92, 0x3C)},
    {QColor(0x58, 0x1C, 0x87), QColor(0xC0, 0x84, 0xFC)},
    {QColor(0x16, 0x65, 0x34), QColor(0x86, 0xEF, 0xAC)},
    {QColor(0x9F, 0x12, 0x39), QColor(0xFB, 0x71, 0x85)},
    {QColor(0x1E, 0x29, 0x3B), QColor(0x94, 0xA3, 0xB8)},
    {QColor(0x85, 0x4D, 0x0E), QColor(0xFA, 0xCC, 0x15)},
};

// Runs the gradient from the dark colour at the top left to the light one at the bottom right. The
// row wraps, so 8 picks row 0 again; a negative number would index before the table.
void fillBackground(QPainter &p, const QRect &r, int palette) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, kPalette[palette % 8][0]);
    g.setColorAt(1, kPalette[palette % 8][1]);
    p.fillRect(r, g);
}

// The file name decides the encoding: a lower-case ".jpg" ending gives JPEG at quality 78,
// anything else PNG with Qt's default setting (-1).
bool save(const QImage &image, const QString &path) {
    const bool jpeg = path.endsWith(QLatin1String(".jpg"));
    if (!image.save(path, jpeg ? "JPG" : "PNG", jpeg ? 78 : -1)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QImage university(int index) {
    QImage image(320, 320, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    fillBackground(p, image.rect(), index);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    // A columned hall under a pediment.
    QPainterPath roof;
    roof.moveTo(60, 130);
    roof.lineTo(160, 70);
    roof.lineTo(260, 130);
    roof.closeSubpath();
    p.drawPath(roof);
    p.drawRect(70, 140, 180, 14);
    // The columns start at x = 80, 116, 152, 188 and 224. The last ends at 242, inside the beam
    // above, which spans 70 to 250.
    for (int i = 0; i < 5; ++i)
        p.drawRect(80 + i * 36, 160, 18, 90);
    p.drawRect(60, 255, 200, 18);
    p.setBrush(QColor(255, 255, 255, 60));
    // The faint disc moves 60 pixels right per index, from x = 40 to 220 for the four pictures,
    // which tells them apart besides the colour.
    p.drawEllipse(QPointF(40 + index * 60, 40), 30, 30);
    return image;
}

QImage college(int index) {
    QImage image(320, 320, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Shifted by three rows, so index 0 starts at row 3 and index 5 wraps round to row 0.
    fillBackground(p, image.rect(), index + 3);
    p.setPen(QPen(QColor(255, 255, 255, 220), 10, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    switch (index % 6) {
    case 0: // atom
        for (int a = 0; a < 3; ++a) {
            // Each pass needs a fresh transform; without save and restore the translations and
            // rotations would add up. An ellipse looks the same after half a turn, so 0, 60 and
            // 120 degrees spread the orbits evenly.
            p.save();
            p.translate(160, 160);
            p.rotate(a * 60);
            p.drawEllipse(QPointF(0, 0), 110, 40);
            p.restore();
        }
        break;
    case 1: // gear
        p.drawEllipse(QPointF(160, 160), 70, 70);
        // Eight teeth, 45 degrees apart. The ring's 10-pixel stroke ends at radius 75, and the
        // round caps of the teeth reach from 80 inwards to the same 75, so the two just meet.
        for (int a = 0; a < 8; ++a) {
            const double t = a * M_PI / 4;
            p.drawLine(QPointF(160 + 80 * std::cos(t), 160 + 80 * std::sin(t)),
                       QPointF(160 + 110 * std::cos(t), 160 + 110 * std::sin(t)));
        }
        break;
    case 2: // heart line
        p.drawPolyline(QPolygonF({QPointF(40, 170), QPointF(110, 170), QPointF(135, 100), QPointF(170, 240),
                                  QPointF(195, 170), QPointF(280, 170)}));
        break;
    case 3: // balance
        p.drawLine(160, 70, 160, 250);
        p.drawLine(80, 110, 240, 110);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
        // Starting at 180 and sweeping 180 draws the lower half, a pan centred under the beam's
        // end at x = 80; the next arc does the same at x = 240.
        p.drawArc(QRectF(50, 110, 60, 60), 180 * 16, 180 * 16);
        p.drawArc(QRectF(210, 110, 60, 60), 180 * 16, 180 * 16);
        p.drawLine(110, 250, 210, 250);
        break;
    case 4: // chart
        p.drawLine(60, 260, 260, 260);
        p.drawLine(60, 260, 60, 60);
        for (int i = 0; i < 4; ++i)
            p.drawLine(100 + i * 45, 250, 100 + i * 45, 220 - i * 40);
        break;
    default: // book
        p.drawRoundedRect(QRectF(70, 90, 180, 140), 10, 10);
        p.drawLine(160, 90, 160, 230);
        break;
    }
    return image;
}

QImage courseCover(int index) {
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    fillBackground(p, image.rect(), index);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(255, 255, 255, 25 + i * 8));
        // The remainders scatter the circles by index yet keep them in bounds: up to 59 pixels
        // sideways, and a centre height from 81 to 280. For index 1 and i = 2 the centre is (80 +
        // 200 + 37, 280 - 135) = (317, 145).
        p.drawEllipse(QPointF(80 + i * 100 + (index * 37) % 60, 280 - (i * 53 + index * 29) % 200),
                      30 + i * 6, 30 + i * 6);
    }
    p.setPen(QPen(QColor(255, 255, 255, 200), 6, Qt::SolidLine, Qt::RoundCap));
    QPainterPath wave;
    wave.moveTo(0, 300);
    // 640 is a multiple of 16, so the last point falls exactly on the right edge.
    for (int x = 0; x <= 640; x += 16)
        wave.lineTo(x, 300 - 40 * std::sin((x + index * 50) / 70.0));
    // drawPath also fills, and the brush of the last circle is still set; without this the wave
    // would become a filled shape.
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    return image;
}

QImage avatar(int index) {
    QImage image(200, 200, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the disc leaves the corners unpainted, so they must
    // be cleared first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QRadialGradient g(QPointF(100, 80), 140);
    // Light in the middle and dark outside, the reverse order of fillBackground.
    g.setColorAt(0, kPalette[(index + 5) % 8][1]);
    g.setColorAt(1, kPalette[(index + 5) % 8][0]);
    p.setBrush(g);
    p.drawEllipse(image.rect());
    QPainterPath circle;
    circle.addEllipse(QRectF(image.rect()));
    // Keeps the shoulders inside the disc: their flat edge at y = 180 spans x = 38 to 162, while
    // the disc there is only 40 to 160 wide.
    p.setClipPath(circle);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(QPointF(100, 78), 38, 38);
    p.drawChord(QRectF(38, 120, 124, 120), 0, 180 * 16);
    return image;
}

QImage paymentIcon(int index) {
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Steps of three rows give the three icons rows 1, 4 and 7.
    p.setBrush(kPalette[(index * 3 + 1) % 8][0]);
    p.drawRoundedRect(QRectF(4, 4, 88, 88), 20, 20);
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawRoundedRect(QRectF(18, 30, 60, 38), 6, 6);
    p.setBrush(kPalette[(index * 3 + 1) % 8][1]);
    p.drawRect(QRectF(18, 38, 60, 8));
    return image;
}

QImage logo() {
    QImage image(256, 256, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x3A, 0x8A));
    p.drawEllipse(image.rect().adjusted(8, 8, -8, -8));
    p.setBrush(QColor(0xF5, 0x9E, 0x0B));
    QPainterPath star;
    for (int i = 0; i < 8; ++i) {
        // Alternating radii of 80 and 34 make a four-pointed star. The angle starts at -90
        // degrees, which is up because y grows downwards, so the first point is (128, 32).
        const double r = i % 2 ? 34 : 80;
        const double t = i * M_PI / 4 - M_PI / 2;
        const QPointF point(128 + r * std::cos(t), 112 + r * std::sin(t));
        i ? star.lineTo(point) : star.moveTo(point);
    }
    star.closeSubpath();
    p.drawPath(star);
    p.setBrush(Qt::white);
    // Drawn after the star on purpose: the bar covers the star's lowest tip, which reaches y =
    // 192.
    p.drawRoundedRect(QRectF(64, 176, 128, 24), 8, 8);
    return image;
}

bool writeDocument(const QString &path, const QString &title, const QString &body) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    // Text is laid out in units of this resolution. The writer's much higher default would make
    // the page many times wider in those units and the text tiny.
    writer.setResolution(96);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("tilvara-devserver seed"));
    QPainter painter(&writer);
    // The painter stays inactive when the writer cannot begin, for instance because the file
    // cannot be opened.
    if (!painter.isActive()) return false;
    QTextDocument document;
    document.setDefaultTextOption(QTextOption(Qt::AlignRight));
    // Escaping keeps characters such as < and & as text. Both values go in with one arg call, so a
    // "%2" inside the title is not replaced by the body.
    document.setHtml(
        QStringLiteral("<div dir='rtl'><h2>%1</h2><p>%2</p><p dir='ltr'>Tilvara sample document</p></div>")
            .arg(title.toHtmlEscaped(), body.toHtmlEscaped()));
    // Wraps lines at the page's printable width. No further page is started, so the text has to
    // fit on one.
    document.setTextWidth(writer.width());
    document.drawContents(&painter);
    return true;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    // The &= form does not short-circuit: after a failure the remaining files are still written,
    // and the exit code becomes 1.
    bool ok = save(logo(), out.filePath(QStringLiteral("logo.png")));
    for (int i = 1; i <= 4; ++i)
        ok &= save(university(i - 1), out.filePath(QStringLiteral("university-%1.jpg").arg(i)));
    for (int i = 1; i <= 6; ++i)
        ok &= save(college(i - 1), out.filePath(QStringLiteral("college-%1.jpg").arg(i)));
    for (int i = 1; i <= 8; ++i)
        ok &= save(courseCover(i - 1), out.filePath(QStringLiteral("course-%1.jpg").arg(i)));
    for (int i = 1; i <= 3; ++i)
        ok &= save(avatar(i - 1), out.filePath(QStringLiteral("teacher-%1.png").arg(i)));
    for (int i = 1; i <= 3; ++i)
        ok &= save(paymentIcon(i - 1), out.filePath(QStringLiteral("payment-%1.png").arg(i)));
    ok &= writeDocument(out.filePath(QStringLiteral("worksheet.pdf")), QStringLiteral("ورقة عمل: التفاضل"),
                        QStringLiteral("أوجد مشتقة الدوال التالية وبيّن خطوات الحل."));
    ok &= writeDocument(out.filePath(QStringLiteral("summary.pdf")), QStringLiteral("ملخص: الفيزياء العامة"),
                        QStringLiteral("قوانين نيوتن الثلاثة مع أمثلة محلولة."));
    return ok ? 0 : 1;
}
