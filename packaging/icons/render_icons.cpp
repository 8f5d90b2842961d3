// Renders tilvara.svg to the PNG sizes and the Windows .ico the program ships. Run by
// render-icons.sh after the drawing changes; the results are committed.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

// Draws the SVG once per size, saves each picture as a PNG file and keeps the same picture encoded
// in memory, then assembles the icon file by hand from those buffers: header, directory, image
// data. Wrong usage exits with 2, while an unreadable drawing or a failed write exits with 1 at
// once, leaving the PNG files already written.
int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        qCritical("usage: render_icons SVG PNG_DIR ICO");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) return 1;
    const QList<int> sizes{16, 24, 32, 48, 64, 128, 256};
    QList<QByteArray> icoImages;
    for (int size : sizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        const QString png =
            QDir(QString::fromLocal8Bit(argv[2])).filePath(QStringLiteral("tilvara-%1.png").arg(size));
        if (!image.save(png, "PNG")) return 1;
        // An icon entry cannot state a size above 256. The directory loop repeats this test, and
        // both must agree or index would pair a size with another picture's bytes.
        if (size <= 256) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            icoImages << bytes;
        }
    }
    // ICO with PNG entries (Windows Vista and later read them at every size).
    QByteArray ico;
    // Low byte first, as the ICO format wants, whatever the machine's own byte order.
    const auto u16 = [&ico](quint16 v) { ico.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&u16](quint32 v) {
        u16(quint16(v & 0xffff));
        u16(quint16(v >> 16));
    };
    u16(0);
    u16(1);
    u16(quint16(icoImages.size()));
    // Image data starts after the 6-byte header and a 16-byte entry per picture: with seven
    // pictures, 6 + 112 = 118. Each entry then advances the offset by its picture's length, so the
    // data must be appended in the same order.
    quint32 offset = 6 + 16 * quint32(icoImages.size());
    int index = 0;
    for (int size : sizes) {
        if (size > 256) continue;
        const QByteArray &bytes = icoImages[index++];
        // Width and height have one byte each, so 256 is written as 0.
        ico.append(char(size == 256 ? 0 : size)).append(char(size == 256 ? 0 : size));
        ico.append(char(0)).append(char(0));
        u16(1);
        u16(32);
        u32(quint32(bytes.size()));
        u32(offset);
        offset += quint32(bytes.size());
    }
    for (const QByteArray &bytes : icoImages)
        ico.append(bytes);
    QFile out(QString::fromLocal8Bit(argv[3]));
    // A short write counts as a failure too.
    if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size()) return 1;
    return 0;
}
