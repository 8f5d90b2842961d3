#pragma once

#include <QImage>
#include <QSize>

class QVideoFrame;

// The picture of a decoded video frame at the size it is drawn at, scaled and converted on the CPU
// with libyuv's SIMD routines: the planes are scaled first (a 4:2:0 frame is half the bytes of
// its RGB picture), then converted once at the drawn size. The colour matrix and range come from
// the frame's format (BT.601 or BT.709, limited or full; a frame that does not say is taken as
// BT.709 from 720 lines up and BT.601 below, limited range, as the decoders mean it).
//
// QVideoFrame::toImage() converts on the GPU where it can, and with a GL context that is not the
// pipeline's it has been seen to stop the stream after the first frame (X11): it is only the
// fallback for formats no decoder here gives. Safe to call on any thread.
//
// `size` is the picture's size in device pixels; an empty size keeps the frame's own.
QImage frameImage(const QVideoFrame &frame, QSize size = {});

// The size a frame of `frame` pixels is drawn at inside `bounds`, keeping its shape; the frame's
// own size when bounds are empty.
QSize fittedFrameSize(QSize frame, QSize bounds);
