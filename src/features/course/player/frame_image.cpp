/*
 * Turns one mapped video frame into a QImage at the requested size. frameImage() picks a path by
 * pixel format: three-plane and two-plane 4:2:0 frames are scaled as planes and then converted,
 * formats that QImage can read directly are wrapped and scaled, and the rest go through
 * QVideoFrame::toImage(). The planar paths share a scratch buffer that belongs to the calling
 * thread, so conversions on different threads don't touch each other's planes. The frame must stay
 * mapped until the picture owns its pixels. fittedFrameSize() works out the target size that a
 * caller passes in.
 */
#include "features/course/player/frame_image.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <libyuv/convert_argb.h>
#include <libyuv/scale.h>
#include <libyuv/scale_argb.h>

#include <vector>

namespace {

// Any colour space other than the three handled here is replaced by a guess from the height: an
// unmarked 1280x720 frame gets BT.709, an 854x480 one BT.601. A range not marked as full counts as
// limited.
const libyuv::YuvConstants *matrixFor(const QVideoFrameFormat &format) {
    QVideoFrameFormat::ColorSpace space = format.colorSpace();
    if (space != QVideoFrameFormat::ColorSpace_BT601 && space != QVideoFrameFormat::ColorSpace_BT709 &&
        space != QVideoFrameFormat::ColorSpace_BT2020)
        space = format.frameHeight() >= 720 ? QVideoFrameFormat::ColorSpace_BT709
                                            : QVideoFrameFormat::ColorSpace_BT601;
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    switch (space) {
    case QVideoFrameFormat::ColorSpace_BT709:
        return full ? &libyuv::kYuvF709Constants : &libyuv::kYuvH709Constants;
    case QVideoFrameFormat::ColorSpace_BT2020:
        return full ? &libyuv::kYuvV2020Constants : &libyuv::kYuv2020Constants;
    default:
        return full ? &libyuv::kYuvJPEGConstants : &libyuv::kYuvI601Constants;
    }
}

// Scratch planes for the scaled frame, one set per converting thread.
uint8_t *scratch(size_t bytes) {
    // The buffer only grows, so frames of a steady size allocate once per thread. A later call on
    // the same thread may move or overwrite it, so take all planes from one call.
    thread_local std::vector<uint8_t> buffer;
    if (buffer.size() < bytes) buffer.resize(bytes);
    return buffer.data();
}

// Rounds up, because an odd last column or row still has a chroma sample: 5 pixels need 3.
int half(int n) {
    return (n + 1) / 2;
}

QImage fromI420(const uint8_t *y, int yStride, const uint8_t *u, int uStride, const uint8_t *v, int vStride,
                QSize from, QSize to, const libyuv::YuvConstants *matrix) {
    if (from != to) {
        const int chromaW = half(to.width());
        const int chromaH = half(to.height());
        // For 641x361 the chroma planes are 321x181, so this asks for 231401 + 2 * 58101 = 347603
        // bytes.
        uint8_t *planes = scratch(size_t(to.width()) * to.height() + 2 * size_t(chromaW) * chromaH);
        uint8_t *sy = planes;
        uint8_t *su = sy + size_t(to.width()) * to.height();
        uint8_t *sv = su + size_t(chromaW) * chromaH;
        // A failure returns a null picture, which FrameConverter's worker skips, keeping the last
        // one.
        if (libyuv::I420Scale(y, yStride, u, uStride, v, vStride, from.width(), from.height(), sy, to.width(),
                              su, chromaW, sv, chromaW, to.width(), to.height(), libyuv::kFilterBox) != 0)
            return {};
        y = sy, u = su, v = sv;
        yStride = to.width(), uStride = vStride = chromaW;
    }
    QImage image(to, QImage::Format_RGB32);
    if (libyuv::I420ToARGBMatrix(y, yStride, u, uStride, v, vStride, image.bits(), int(image.bytesPerLine()),
                                 matrix, to.width(), to.height()) != 0)
        return {};
    return image;
}

QImage fromNV12(const uint8_t *y, int yStride, const uint8_t *uv, int uvStride, bool vuOrder, QSize from,
                QSize to, const libyuv::YuvConstants *matrix) {
    if (from != to) {
        // Bytes, not samples: each U and V pair takes two, so a width of 641 gives rows of 642.
        const int uvRow = 2 * half(to.width());
        uint8_t *planes = scratch(size_t(to.width()) * to.height() + size_t(uvRow) * half(to.height()));
        uint8_t *sy = planes;
        uint8_t *suv = sy + size_t(to.width()) * to.height();
        // Interleaved chroma scales the same in either order.
        if (libyuv::NV12Scale(y, yStride, uv, uvStride, from.width(), from.height(), sy, to.width(), suv,
                              uvRow, to.width(), to.height(), libyuv::kFilterBox) != 0)
            return {};
        y = sy, uv = suv;
        yStride = to.width(), uvStride = uvRow;
    }
    QImage image(to, QImage::Format_RGB32);
    // Only the conversion depends on which chroma byte comes first; the wrong choice would swap U
    // and V.
    const auto convert = vuOrder ? libyuv::NV21ToARGBMatrix : libyuv::NV12ToARGBMatrix;
    if (convert(y, yStride, uv, uvStride, image.bits(), int(image.bytesPerLine()), matrix, to.width(),
                to.height()) != 0)
        return {};
    return image;
}

QImage scaledTo(QImage image, QSize size) {
    if (image.isNull() || image.size() == size) return image;
    // ARGBScale works on four-byte pixels, so other layouts are converted first.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    QImage scaled(size, image.format());
    if (libyuv::ARGBScale(image.constBits(), int(image.bytesPerLine()), image.width(), image.height(),
                          scaled.bits(), int(scaled.bytesPerLine()), size.width(), size.height(),
                          libyuv::kFilterBox) != 0)
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled;
}

} // namespace

QSize fittedFrameSize(QSize frame, QSize bounds) {
    if (frame.isEmpty() || bounds.isEmpty()) return frame;
    QSize fitted = frame.scaled(bounds, Qt::KeepAspectRatio);
    // Integer scaling can round a thin side to zero: 4000x10 in 100x100 gives 100x0, raised here
    // to 100x2.
    return fitted.expandedTo(QSize(2, 2));
}

QImage frameImage(const QVideoFrame &source, QSize size) {
    QVideoFrame frame = source;
    const QSize from = frame.size();
    const QSize to = size.isEmpty() ? from : size;
    if (from.isEmpty()) return {};
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const QImage::Format direct = QVideoFrameFormat::imageFormatFromPixelFormat(format);
    const bool planar =
        format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12;
    const bool semiPlanar =
        format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
    // Mapping is tried last, so a format with no path here is never mapped. A failed map also
    // takes the fallback.
    if ((direct == QImage::Format_Invalid && !planar && !semiPlanar) || !frame.map(QVideoFrame::ReadOnly))
        return scaledTo(frame.toImage(), to);
    const libyuv::YuvConstants *matrix = matrixFor(frame.surfaceFormat());
    QImage image;
    if (planar) {
        // YV12 stores V before U, so planes 1 and 2 trade places.
        const bool i420 = format == QVideoFrameFormat::Format_YUV420P;
        image = fromI420(frame.bits(0), frame.bytesPerLine(0), frame.bits(i420 ? 1 : 2),
                         frame.bytesPerLine(i420 ? 1 : 2), frame.bits(i420 ? 2 : 1),
                         frame.bytesPerLine(i420 ? 2 : 1), from, to, matrix);
    } else if (semiPlanar) {
        image = fromNV12(frame.bits(0), frame.bytesPerLine(0), frame.bits(1), frame.bytesPerLine(1),
                         format == QVideoFrameFormat::Format_NV21, from, to, matrix);
    } else {
        image =
            scaledTo(QImage(frame.bits(0), from.width(), from.height(), frame.bytesPerLine(0), direct), to);
        // At an unchanged size scaledTo() returns the wrapper itself, whose pixels would be
        // invalid after unmap(). A scaled picture already has its own memory and skips the copy.
        if (image.constBits() == frame.bits(0)) image = image.copy(); // still the frame's memory
    }
    frame.unmap();
    return image;
}
