#include "features/course/player/lesson_video.h"

#include "features/course/player/frame_converter.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QMediaTimeRange>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

LessonVideo::LessonVideo(QObject *parent)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_audio(new QAudioOutput(this))
    , m_sink(new QVideoSink(this))
    , m_converter(new FrameConverter(this)) {
    m_player->setAudioOutput(m_audio);
    m_player->setVideoSink(m_sink);
    m_openTimeout.setSingleShot(true);
    connect(&m_openTimeout, &QTimer::timeout, this, [this] {
        if (m_state == State::Opening) finishOpening(State::Failed, QStringLiteral("timed out"));
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (m_state != State::Opening) return;
        if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) {
            // Over HTTP the length may come a moment later; a lesson is ready once it is known
            // (or, for a stream that never tells, shortly after).
            if (m_player->duration() > 0)
                finishOpening(State::Ready);
            else if (!m_durationGrace.isActive())
                m_durationGrace.start();
        } else if (status == QMediaPlayer::InvalidMedia)
            finishOpening(State::Failed, m_player->errorString());
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString &text) {
        if (m_failedAt < 0) m_failedAt = position();
        m_error = text;
        // Opening failed, or the stream broke while playing: either way the video is gone.
        if (m_state == State::Opening || m_state == State::Ready) finishOpening(State::Failed, text);
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, &LessonVideo::changed);
    connect(m_player, &QMediaPlayer::seekableChanged, this, [this](bool seekable) {
        if (seekable && m_pendingSeek >= 0) seek(m_pendingSeek);
    });
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 duration) {
        if (m_state == State::Opening && duration > 0 && m_durationGrace.isActive())
            finishOpening(State::Ready);
        Q_EMIT changed();
    });
    m_durationGrace.setSingleShot(true);
    m_durationGrace.setInterval(kDurationGraceMs);
    connect(&m_durationGrace, &QTimer::timeout, this, [this] {
        if (m_state == State::Opening) finishOpening(State::Ready);
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &LessonVideo::changed);
    connect(m_player, &QMediaPlayer::bufferProgressChanged, this, &LessonVideo::changed);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &LessonVideo::changed);
    connect(m_audio, &QAudioOutput::volumeChanged, this, &LessonVideo::changed);
    // Qt's GStreamer sink hands each frame over on this (the window's) thread while its streaming
    // thread waits for it, at most 300 ms; a hand-over still running when that wait ends fails the
    // frame, and the pipeline stops with "Internal data stream error". Converting a 1080p frame
    // here made that window wide enough to be hit under load, so the hand-over only passes the
    // frame on and the conversion runs on a worker.
    connect(
        m_sink, &QVideoSink::videoFrameChanged, m_converter,
        [converter = m_converter](const QVideoFrame &frame) { converter->offer(frame); },
        Qt::DirectConnection);
    connect(m_converter, &FrameConverter::imageReady, this, &LessonVideo::frameChanged);
}

LessonVideo::~LessonVideo() {
    // Stop the pipeline before its sink and output go, so no frame arrives half torn down.
    m_player->disconnect(this);
    m_sink->disconnect(this);
    m_player->stop();
    m_player->setVideoSink(nullptr);
    m_converter->clear();
}

void LessonVideo::open(const QUrl &url, std::chrono::milliseconds timeout) {
    m_url = url;
    m_error.clear();
    m_failedAt = -1;
    m_state = State::Opening;
    m_openTimeout.start(timeout);
    m_player->setSource(url);
}

void LessonVideo::finishOpening(State state, const QString &error) {
    m_openTimeout.stop();
    m_durationGrace.stop();
    m_state = state;
    if (state == State::Failed && m_error.isEmpty()) m_error = error;
    Q_EMIT stateChanged();
    Q_EMIT changed();
}

const QImage &LessonVideo::frame() const {
    return m_converter->image();
}

void LessonVideo::setPictureBounds(QSize bounds) {
    m_converter->setBounds(bounds);
}

quint64 LessonVideo::framesShown() const {
    return m_converter->delivered();
}

quint64 LessonVideo::framesDropped() const {
    return m_converter->dropped();
}

bool LessonVideo::isPlaying() const {
    return m_player->playbackState() == QMediaPlayer::PlayingState;
}

qint64 LessonVideo::position() const {
    if (m_state == State::Failed && m_failedAt >= 0) return m_failedAt;
    return m_pendingSeek >= 0 ? m_pendingSeek : m_player->position();
}

qint64 LessonVideo::duration() const {
    return m_player->duration();
}

qint64 LessonVideo::bufferedEnd() const {
    const qint64 position = m_player->position();
    const QMediaTimeRange ranges = m_player->bufferedTimeRange();
    for (const QMediaTimeRange::Interval &interval : ranges.intervals())
        if (interval.start() <= position && position <= interval.end()) return interval.end();
    // Without ranges, the share of the stream the player holds beyond the position.
    const qint64 left = std::max<qint64>(0, m_player->duration() - position);
    return position + qint64(left * std::clamp(double(m_player->bufferProgress()), 0.0, 1.0));
}

void LessonVideo::play() {
    if (isPrepared()) m_player->play();
}

void LessonVideo::pause() {
    m_player->pause();
}

void LessonVideo::seek(qint64 ms) {
    const qint64 duration = m_player->duration();
    const qint64 target = std::max<qint64>(0, duration > 0 ? std::min(ms, duration) : ms);
    // The player takes no seek until it knows the stream can seek (a moment after the first
    // picture over HTTP): keep it until then.
    if (!m_player->isSeekable()) {
        m_pendingSeek = target;
        return;
    }
    m_pendingSeek = -1;
    m_player->setPosition(target);
}

double LessonVideo::volume() const {
    return m_audio->volume();
}

void LessonVideo::setVolume(double volume) {
    m_audio->setVolume(float(std::clamp(volume, 0.0, 1.0)));
}

double LessonVideo::speed() const {
    return m_player->playbackRate();
}

void LessonVideo::setSpeed(double speed) {
    m_player->setPlaybackRate(speed);
}

void VideoOpened::await_suspend(std::coroutine_handle<> waiter) {
    // Resumed once: by the end of the opening, or by the video's destruction.
    struct Wait {
        bool done = false;
        QMetaObject::Connection ended;
        QMetaObject::Connection destroyed;
    };
    auto wait = std::make_shared<Wait>();
    const auto resume = [waiter, wait] {
        if (wait->done) return;
        wait->done = true;
        QObject::disconnect(wait->ended);
        QObject::disconnect(wait->destroyed);
        waiter.resume();
    };
    LessonVideo *video = m_video.data();
    wait->ended = QObject::connect(video, &LessonVideo::stateChanged, video, [video, resume] {
        if (video->state() != LessonVideo::State::Opening) resume();
    });
    wait->destroyed = QObject::connect(video, &QObject::destroyed, [gone = m_gone, resume] {
        *gone = true;
        resume();
    });
}
