#pragma once

#include "features/course/player/playback_math.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

class LessonPlayer;
class LessonVideo;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QSlider;
class QToolButton;
class VideoProgressBar;

// The controls drawn over a lesson's video, left to right whatever the language: the teacher's
// name in the top right corner, 10-second jumps (buttons, and double clicks on either half of the
// picture), play and pause, a seek bar with the loaded part, mute and volume, the time, the speed
// sheet and full screen. They fade out 3 seconds after the last click, mouse movement, jump or
// speed-sheet opening, and come back on a click or when the mouse moves over the video.
class CustomVideoControls : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHideAfterMs = 3000;
    static constexpr int kFadeMs = 300;
    // Below this window width the volume slider is left out and the bar is drawn smaller.
    static constexpr int kWideFrom = 500;

    CustomVideoControls(LessonVideo *video, LessonPlayer *player, const std::optional<QString> &teacherName,
                        QWidget *parent = nullptr);

    // Tests: how long the controls wait before fading out.
    void setHideInterval(int ms);
    bool isHiddenLayer() const { return m_hidden; }

    // What the buttons and keys do.
    void showAndRearm();
    void jump(qint64 deltaMs);
    void togglePlay();
    void toggleMute();
    void slideVolume(double value);
    void stepVolume(double delta);
    QCoro::Task<> openSpeedMenu();
    void setSpeed(double speed);
    void stepSpeed(int step);
    void toggleFullScreen();

    double speed() const { return m_speed; }
    const PlaybackMath::Volume &volume() const { return m_volume; }
    QString timeText() const;
    bool showsVolumeSlider() const;

    QToolButton *playButton() const { return m_play; }
    QToolButton *centrePlayButton() const { return m_centrePlay; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    QToolButton *muteButton() const { return m_mute; }
    QToolButton *settingsButton() const { return m_settings; }
    QToolButton *fullScreenButton() const { return m_fullScreen; }
    QSlider *volumeSlider() const { return m_volumeSlider; }
    VideoProgressBar *progressBar() const { return m_progress; }
    QLabel *teacherLabel() const { return m_teacher; }
    QLabel *timeLabel() const { return m_time; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *makeButton(const QString &icon, const QString &name, int iconSize);
    void watch(QWidget *widget);
    void hideLayer();
    void fadeTo(qreal opacity);
    void syncFromVideo();
    void applyVolume();
    void updateSizes();

    QPointer<LessonVideo> m_video;
    QPointer<LessonPlayer> m_player;
    bool m_hidden = false;
    double m_speed = 1.0;
    PlaybackMath::Volume m_volume;
    std::optional<bool> m_compact; // none until the first sizing
    QTimer m_hideTimer;

    QWidget *m_chrome = nullptr;
    QGraphicsOpacityEffect *m_fade = nullptr;
    QPropertyAnimation *m_fadeAnimation = nullptr;
    QLabel *m_teacher = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_centrePlay = nullptr;
    QToolButton *m_forward = nullptr;
    VideoProgressBar *m_progress = nullptr;
    QToolButton *m_play = nullptr;
    QToolButton *m_mute = nullptr;
    QSlider *m_volumeSlider = nullptr;
    QLabel *m_time = nullptr;
    QToolButton *m_settings = nullptr;
    QToolButton *m_fullScreen = nullptr;
};
