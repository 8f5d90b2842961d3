#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <coroutine>
#include <memory>

class FrameConverter;
class QAudioOutput;
class QMediaPlayer;
class QVideoFrame;
class QVideoSink;

// One lesson's video: a media player with its sound output and a sink that keeps the newest
// decoded picture for the player widget to paint. Each lesson gets its own and releases it whole
// (decoder, buffers and connection) when it is deleted.
class LessonVideo : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Opening, Ready, Failed };

    explicit LessonVideo(QObject *parent = nullptr);
    ~LessonVideo() override;

    // Starts opening `url`. It is Ready once the player knows the video and can play it, Failed
    // when it cannot (or has not within `timeout`); stateChanged() tells which.
    void open(const QUrl &url, std::chrono::milliseconds timeout);
    State state() const { return m_state; }
    bool isPrepared() const { return m_state == State::Ready; }
    QUrl url() const { return m_url; }
    // Why opening failed or the video stopped, in the player's own (English) words.
    QString errorText() const { return m_error; }

    bool isPlaying() const;
    qint64 position() const;
    qint64 duration() const;
    // How far the video is loaded ahead of the position, as the progress bar shows it.
    qint64 bufferedEnd() const;
    void play();
    void pause();
    void seek(qint64 ms);
    double volume() const;
    void setVolume(double volume);
    double speed() const;
    void setSpeed(double speed);

    // The newest picture (null until the first), made at the size set here: the box it is drawn
    // in, in device pixels (until then, the frame's own size). How many pictures have come, and
    // how many frames were dropped because a newer one came before they could be shown.
    const QImage &frame() const;
    void setPictureBounds(QSize bounds);
    quint64 framesShown() const;
    quint64 framesDropped() const;

Q_SIGNALS:
    void stateChanged();
    // Position, duration, playing state, buffering or volume changed.
    void changed();
    // A new picture was decoded.
    void frameChanged();

private:
    void finishOpening(State state, const QString &error = {});

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_audio = nullptr;
    QVideoSink *m_sink = nullptr;
    FrameConverter *m_converter = nullptr;
    QTimer m_openTimeout;
    QTimer m_durationGrace;
    static constexpr int kDurationGraceMs = 2000;
    State m_state = State::Idle;
    QUrl m_url;
    QString m_error;
    qint64 m_pendingSeek = -1; // asked before the stream could seek
    qint64 m_failedAt = -1;    // where a stream that broke was, as the player may forget it
};

// Waits until a video's opening has ended:
//     switch (co_await VideoOpened(video)) { ... }
// Gone means the video was deleted first (by its owner, perhaps a closing page): the waiter must
// then touch neither the video nor its owner.
class VideoOpened {
public:
    enum class Outcome { Ready, Failed, Gone };

    explicit VideoOpened(LessonVideo *video)
        : m_video(video) {}
    bool await_ready() const noexcept { return !m_video || m_video->state() != LessonVideo::State::Opening; }
    void await_suspend(std::coroutine_handle<> waiter);
    Outcome await_resume() const noexcept {
        if (!m_video || *m_gone) return Outcome::Gone;
        return m_video->isPrepared() ? Outcome::Ready : Outcome::Failed;
    }

private:
    QPointer<LessonVideo> m_video;
    std::shared_ptr<bool> m_gone = std::make_shared<bool>(false);
};
