#include "features/course/player/frame_image.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <algorithm>

namespace {

inline uchar clamp8(int v) {
    return uchar(std::clamp(v, 0, 255));
}

// BT.601, limited range, in 8.8 fixed point.
inline QRgb yuvToRgb(int y, int u, int v) {
    const int c = (y - 16) * 298;
    const int d = u - 128;
    const int e = v - 128;
    return qRgb(clamp8((c + 409 * e + 128) >> 8), clamp8((c - 100 * d - 208 * e + 128) >> 8),
                clamp8((c + 516 * d + 128) >> 8));
}

// Y plane plus chroma: either two planes (u, v) of half size, or one interleaved plane.
QImage fromYuv420(const uchar *yPlane, int yStride, const uchar *uPlane, const uchar *vPlane,
                  int chromaStride, int chromaStep, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int row = 0; row < height; ++row) {
        const uchar *y = yPlane + row * yStride;
        const uchar *u = uPlane + (row / 2) * chromaStride;
        const uchar *v = vPlane + (row / 2) * chromaStride;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(row));
        for (int col = 0; col < width; ++col) {
            const int c = (col / 2) * chromaStep;
            out[col] = yuvToRgb(y[col], u[c], v[c]);
        }
    }
    return image;
}

} // namespace

QImage frameImage(QVideoFrame frame) {
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const QImage::Format direct = QVideoFrameFormat::imageFormatFromPixelFormat(format);
    const bool yuv = format == QVideoFrameFormat::Format_YUV420P ||
                     format == QVideoFrameFormat::Format_YV12 || format == QVideoFrameFormat::Format_NV12 ||
                     format == QVideoFrameFormat::Format_NV21;
    if ((direct == QImage::Format_Invalid && !yuv) || !frame.map(QVideoFrame::ReadOnly))
        return frame.toImage();
    const int width = frame.width();
    const int height = frame.height();
    QImage image;
    if (direct != QImage::Format_Invalid) {
        image = QImage(frame.bits(0), width, height, frame.bytesPerLine(0), direct).copy();
    } else if (format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21) {
        const uchar *uv = frame.bits(1);
        const bool nv12 = format == QVideoFrameFormat::Format_NV12;
        image = fromYuv420(frame.bits(0), frame.bytesPerLine(0), nv12 ? uv : uv + 1, nv12 ? uv + 1 : uv,
                           frame.bytesPerLine(1), 2, width, height);
    } else {
        const bool i420 = format == QVideoFrameFormat::Format_YUV420P;
        image = fromYuv420(frame.bits(0), frame.bytesPerLine(0), frame.bits(i420 ? 1 : 2),
                           frame.bits(i420 ? 2 : 1), frame.bytesPerLine(1), 1, width, height);
    }
    frame.unmap();
    return image;
}
