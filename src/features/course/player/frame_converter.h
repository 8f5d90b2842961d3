#pragma once

#include <QImage>
#include <QObject>
#include <QSize>

#include <memory>

class QVideoFrame;

// Turns a video's decoded frames into pictures at the size they are drawn at, on a worker thread,
// so the window's thread only paints. At most one frame waits while another is converted: a newer
// frame takes the waiting one's place (a late picture is dropped, never queued behind).
//
// offer() is cheap and may be called on any thread. It matters where the media back end hands its
// frames over: Qt's GStreamer sink hands each frame to the window's thread and its streaming
// thread waits for that, and work done there widens a race in the sink that can end the stream
// with "Internal data stream error" (see lesson_video.cpp).
class FrameConverter : public QObject {
    Q_OBJECT
public:
    explicit FrameConverter(QObject *parent = nullptr);
    ~FrameConverter() override;

    // The box the picture is drawn in, in device pixels (the picture keeps its shape inside it).
    // A change converts the newest frame again, so a paused picture follows the window.
    void setBounds(QSize bounds);
    QSize bounds() const;

    void offer(const QVideoFrame &frame);
    // Forgets the frames it holds (the newest one included), e.g. when the video goes.
    void clear();

    // The newest picture (null until the first) and how many have been delivered or dropped.
    const QImage &image() const { return m_image; }
    quint64 delivered() const { return m_delivered; }
    quint64 dropped() const;

Q_SIGNALS:
    // A new picture is in image(); sent on the converter's thread.
    void imageReady();

private:
    struct Shared;
    void deliver();

    std::shared_ptr<Shared> m_shared;
    QImage m_image;
    quint64 m_delivered = 0;
};
