#pragma once

#include <QImage>

class QVideoFrame;

// The picture of a decoded video frame, converted on the CPU. QVideoFrame::toImage() converts on
// the GPU where it can, and with a GL context that is not the pipeline's it has been seen to stop
// the stream after the first frame (X11). The planar YUV formats the decoders give (I420, YV12,
// NV12, NV21) and the packed RGB ones are converted here; anything else falls back to toImage().
QImage frameImage(QVideoFrame frame);
