#pragma once

#include "features/course/player/lesson_video.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class CustomVideoControls;

// Plays one lesson's video: the picture at 16:9 on black, our controls over it, the keyboard
// shortcuts while it (or one of its controls) has the focus, and full screen, which lifts it over
// the whole window and puts it back where it was. It starts the video when it is built.
//
// The picture is painted by this widget from the video's newest frame rather than shown in a
// native video window, so the controls above it draw the same on every platform.
class LessonPlayer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAspect = 16.0 / 9.0;

    LessonPlayer(LessonVideo *video, const std::optional<QString> &teacherName, QWidget *parent = nullptr);
    ~LessonPlayer() override;

    LessonVideo *video() const { return m_video; }
    CustomVideoControls *controls() const { return m_controls; }

    bool isFullScreen() const { return m_fullScreen; }
    void enterFullScreen();
    void leaveFullScreen();

    // Runs a key as the player's shortcut; false when the key is not one of them.
    bool handleKey(QKeyEvent *event);

    QSize sizeHint() const override;
    // New pictures painted so far (a picture repainted under the controls counts once).
    quint64 framesPainted() const { return m_framesPainted; }

Q_SIGNALS:
    void fullScreenChanged(bool fullScreen);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<LessonVideo> m_video;
    CustomVideoControls *m_controls = nullptr;
    bool m_fullScreen = false;
    quint64 m_paintedFrame = 0;
    quint64 m_framesPainted = 0;
    // Where the player sits when not in full screen, and the window's state before.
    QPointer<QWidget> m_home;
    Qt::WindowStates m_windowStateBefore;
};
