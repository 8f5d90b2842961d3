// Video frames to pictures: colour bars in each colour matrix and range, scaled to the drawn size
// on the way, and the converter that keeps at most one frame waiting.

#include "features/course/player/frame_converter.h"
#include "features/course/player/frame_image.h"

#include <QSignalSpy>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QtTest>

#include <array>
#include <cmath>

namespace {

using Space = QVideoFrameFormat::ColorSpace;
using Range = QVideoFrameFormat::ColorRange;

// 75 % bars, as a test signal has them: white, yellow, cyan, green, magenta, red, blue, black.
const std::array<QRgb, 8> kBars = {qRgb(191, 191, 191), qRgb(191, 191, 0), qRgb(0, 191, 191), qRgb(0, 191, 0),
                                   qRgb(191, 0, 191),   qRgb(191, 0, 0),   qRgb(0, 0, 191),   qRgb(0, 0, 0)};
constexpr int kBarWidth = 16;
constexpr int kHeight = 16;

struct Yuv {
    int y, u, v;
};

// The encoder's side of the matrix, from the standard's coefficients.
Yuv toYuv(QRgb rgb, Space space, Range range) {
    const double kr = space == QVideoFrameFormat::ColorSpace_BT709 ? 0.2126 : 0.299;
    const double kb = space == QVideoFrameFormat::ColorSpace_BT709 ? 0.0722 : 0.114;
    const double r = qRed(rgb) / 255.0, g = qGreen(rgb) / 255.0, b = qBlue(rgb) / 255.0;
    const double y = kr * r + (1 - kr - kb) * g + kb * b;
    const double pb = (b - y) / (2 * (1 - kb));
    const double pr = (r - y) / (2 * (1 - kr));
    const auto byte = [](double v) { return int(std::clamp(std::lround(v), 0L, 255L)); };
    if (range == QVideoFrameFormat::ColorRange_Full)
        return {byte(255 * y), byte(128 + 255 * pb), byte(128 + 255 * pr)};
    return {byte(16 + 219 * y), byte(128 + 224 * pb), byte(128 + 224 * pr)};
}

// A frame of the bars side by side (or one colour all over), in the given pixel format.
QVideoFrame barsFrame(QVideoFrameFormat::PixelFormat pixelFormat, Space space, Range range,
                      const std::vector<QRgb> &bars = {kBars.begin(), kBars.end()}) {
    const QSize size(kBarWidth * int(bars.size()), kHeight);
    QVideoFrameFormat format(size, pixelFormat);
    format.setColorSpace(space);
    format.setColorRange(range);
    QVideoFrame frame(format);
    if (!frame.map(QVideoFrame::WriteOnly)) return {};
    const bool nv = pixelFormat == QVideoFrameFormat::Format_NV12;
    for (int row = 0; row < size.height(); ++row) {
        for (int col = 0; col < size.width(); ++col) {
            const Yuv yuv = toYuv(bars[col / kBarWidth], space, range);
            frame.bits(0)[row * frame.bytesPerLine(0) + col] = uchar(yuv.y);
            if (row % 2 || col % 2) continue;
            if (nv) {
                uchar *uv = frame.bits(1) + (row / 2) * frame.bytesPerLine(1) + col;
                uv[0] = uchar(yuv.u);
                uv[1] = uchar(yuv.v);
            } else {
                frame.bits(1)[(row / 2) * frame.bytesPerLine(1) + col / 2] = uchar(yuv.u);
                frame.bits(2)[(row / 2) * frame.bytesPerLine(2) + col / 2] = uchar(yuv.v);
            }
        }
    }
    frame.unmap();
    return frame;
}

// libyuv's tables are 6-bit fixed point: its BT.709 limited-range table is off by up to 9 (the blue
// of yellow); a wrong matrix or range is off by 11 or more (white, black) and up to ~40.
bool near(QRgb got, QRgb want, int tolerance = 10) {
    return std::abs(qRed(got) - qRed(want)) <= tolerance &&
           std::abs(qGreen(got) - qGreen(want)) <= tolerance &&
           std::abs(qBlue(got) - qBlue(want)) <= tolerance;
}

QString rgbText(QRgb rgb) {
    return QStringLiteral("(%1, %2, %3)").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}

} // namespace

class TestFrameImage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void colourBars_data() {
        QTest::addColumn<int>("pixelFormat");
        QTest::addColumn<int>("space");
        QTest::addColumn<int>("range");
        QTest::addColumn<QSize>("size");
        const QSize own;
        const QSize half(kBarWidth * 4, kHeight / 2);
        const QSize twice(kBarWidth * 16, kHeight * 2);
        struct Row {
            const char *name;
            QVideoFrameFormat::PixelFormat format;
            Space space;
            Range range;
            QSize size;
        };
        const Row rows[] = {
            {"I420 BT.601 limited", QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::ColorSpace_BT601,
             QVideoFrameFormat::ColorRange_Video, own},
            {"I420 BT.601 full", QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::ColorSpace_BT601,
             QVideoFrameFormat::ColorRange_Full, own},
            {"I420 BT.709 limited", QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::ColorSpace_BT709,
             QVideoFrameFormat::ColorRange_Video, own},
            {"I420 BT.709 full", QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::ColorSpace_BT709,
             QVideoFrameFormat::ColorRange_Full, own},
            {"NV12 BT.601 limited", QVideoFrameFormat::Format_NV12, QVideoFrameFormat::ColorSpace_BT601,
             QVideoFrameFormat::ColorRange_Video, own},
            {"NV12 BT.709 full", QVideoFrameFormat::Format_NV12, QVideoFrameFormat::ColorSpace_BT709,
             QVideoFrameFormat::ColorRange_Full, own},
            {"I420 BT.709 limited, scaled down", QVideoFrameFormat::Format_YUV420P,
             QVideoFrameFormat::ColorSpace_BT709, QVideoFrameFormat::ColorRange_Video, half},
            {"NV12 BT.601 full, scaled up", QVideoFrameFormat::Format_NV12,
             QVideoFrameFormat::ColorSpace_BT601, QVideoFrameFormat::ColorRange_Full, twice},
        };
        for (const Row &row : rows)
            QTest::newRow(row.name) << int(row.format) << int(row.space) << int(row.range) << row.size;
    }

    // Each bar comes back as the colour it was encoded from: the right matrix and range are read
    // from the frame's format (a BT.601 decode of BT.709 bars is off by up to ~30 per channel).
    void colourBars() {
        QFETCH(int, pixelFormat);
        QFETCH(int, space);
        QFETCH(int, range);
        QFETCH(QSize, size);
        const QVideoFrame frame =
            barsFrame(QVideoFrameFormat::PixelFormat(pixelFormat), Space(space), Range(range));
        QVERIFY(frame.isValid());
        const QImage image = frameImage(frame, size);
        const QSize expected = size.isEmpty() ? frame.size() : size;
        QCOMPARE(image.size(), expected);
        const int barWidth = expected.width() / int(kBars.size());
        for (int bar = 0; bar < int(kBars.size()); ++bar) {
            const QRgb got = image.pixel(bar * barWidth + barWidth / 2, expected.height() / 2);
            QVERIFY2(near(got, kBars[bar]), qPrintable(QStringLiteral("bar %1: %2, expected %3")
                                                           .arg(bar)
                                                           .arg(rgbText(got), rgbText(kBars[bar]))));
        }
    }

    // A frame that does not name its matrix: BT.709 from 720 lines up (HD), BT.601 below.
    void unnamedMatrixFollowsTheFrameHeight() {
        for (const int height : {480, 720}) {
            QVideoFrameFormat format(QSize(64, height), QVideoFrameFormat::Format_YUV420P);
            format.setColorRange(QVideoFrameFormat::ColorRange_Video);
            QVideoFrame frame(format);
            QVERIFY(frame.map(QVideoFrame::WriteOnly));
            const Space assumed =
                height >= 720 ? QVideoFrameFormat::ColorSpace_BT709 : QVideoFrameFormat::ColorSpace_BT601;
            const Yuv yuv = toYuv(kBars[5], assumed, QVideoFrameFormat::ColorRange_Video);
            std::fill_n(frame.bits(0), frame.bytesPerLine(0) * height, uchar(yuv.y));
            std::fill_n(frame.bits(1), frame.bytesPerLine(1) * height / 2, uchar(yuv.u));
            std::fill_n(frame.bits(2), frame.bytesPerLine(2) * height / 2, uchar(yuv.v));
            frame.unmap();
            const QImage image = frameImage(frame, QSize(32, height / 2));
            QVERIFY2(near(image.pixel(16, height / 4), kBars[5]),
                     qPrintable(rgbText(image.pixel(16, height / 4))));
        }
    }

    void fittedSizeKeepsTheShape() {
        QCOMPARE(fittedFrameSize(QSize(1920, 1080), QSize(900, 600)), QSize(900, 506));
        QCOMPARE(fittedFrameSize(QSize(640, 360), QSize(1280, 800)), QSize(1280, 720));
        QCOMPARE(fittedFrameSize(QSize(1920, 1080), QSize()), QSize(1920, 1080));
    }

    // Frames offered faster than they are shown: the newest is shown, every other one is either
    // shown or dropped (none waits in a queue), and a new box converts the newest frame again.
    void converterShowsTheNewestAndDropsTheRest() {
        FrameConverter converter;
        converter.setBounds(QSize(64, 8));
        constexpr int kOffered = 40;
        for (int i = 0; i < kOffered; ++i) {
            const QRgb colour = kBars[i % kBars.size()];
            converter.offer(barsFrame(QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::ColorSpace_BT601,
                                      QVideoFrameFormat::ColorRange_Video, {colour, colour}));
        }
        const QRgb last = kBars[(kOffered - 1) % kBars.size()];
        QTRY_VERIFY(!converter.image().isNull() && near(converter.image().pixel(8, 2), last) &&
                    converter.delivered() + converter.dropped() == kOffered);
        QVERIFY(converter.delivered() < kOffered / 2);
        QCOMPARE(converter.image().size(), QSize(16, 8));

        converter.setBounds(QSize(128, 64));
        QTRY_COMPARE(converter.image().size(), QSize(128, 64));
        QVERIFY(near(converter.image().pixel(64, 32), last));
    }

    // The converter may go while a frame is being converted: nothing arrives afterwards.
    void converterGoneMidConversion() {
        auto converter = std::make_unique<FrameConverter>();
        for (int i = 0; i < 5; ++i)
            converter->offer(barsFrame(QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::ColorSpace_BT601,
                                       QVideoFrameFormat::ColorRange_Video));
        converter.reset();
        QTest::qWait(50); // let a conversion in flight end against the gone converter
    }
};

QTEST_MAIN(TestFrameImage)
#include "tst_frame_image.moc"
