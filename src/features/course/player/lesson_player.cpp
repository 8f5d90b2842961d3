/*
 * Ties a LessonVideo to its picture, its controls and the keyboard. Each frameChanged signal
 * schedules a repaint, and paintEvent draws the newest frame, while resizes travel the other way
 * and tell the video how large to make its pictures. Keys are mapped to a PlayerKey and passed to
 * the controls or to the full screen switch. Entering full screen reparents this same widget to
 * the window and leaving reverses that, so playback goes on, with m_home and m_windowStateBefore
 * holding the way back.
 */
#include "features/course/player/lesson_player.h"

#include "core/widgets/overlay_host.h"
#include "features/course/player/custom_video_controls.h"
#include "features/course/player/frame_image.h"
#include "features/course/player/lesson_video.h"
#include "features/course/player/player_colors.h"
#include "features/course/player/player_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QTextEdit>

LessonPlayer::LessonPlayer(LessonVideo *video, const std::optional<QString> &teacherName, QWidget *parent)
    : QWidget(parent)
    , m_video(video) {
    setObjectName(QStringLiteral("LessonPlayer"));
    setAccessibleName(QStringLiteral("مشغل الفيديو"));
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the widget before painting, so paintEvent has to cover the exposed area
    // itself, bars included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Built before any resize can arrive, because resizeEvent uses m_controls without a null
    // check.
    m_controls = new CustomVideoControls(video, this, teacherName, this);
    // LessonVideo::play() does nothing unless the video is Ready, so its opening must have ended
    // before the player is built.
    if (m_video) {
        connect(m_video, &LessonVideo::frameChanged, this, qOverload<>(&QWidget::update));
        m_video->setPictureBounds(size() * devicePixelRatioF());
        // The player starts the video itself, without looping.
        m_video->play();
    }
}

LessonPlayer::~LessonPlayer() {
    if (m_fullScreen) {
        // Without this the window would stay full screen after the player is gone. The filter goes
        // first, so the resize that follows no longer reaches a player being destroyed.
        if (QWidget *top = window(); top && top != this) {
            top->removeEventFilter(this);
            top->setWindowState(m_windowStateBefore);
        }
    }
}

QSize LessonPlayer::sizeHint() const {
    return {640, 360};
}

void LessonPlayer::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    if (!m_video || m_video->frame().isNull()) {
        painter.fillRect(rect(), PlayerColors::background());
        return;
    }
    // The picture is made at the size it is drawn at: a plain copy, with black bars around it.
    // Only while the window is being resized does a picture of the previous size get scaled.
    const QImage &frame = m_video->frame();
    const qreal ratio = devicePixelRatioF();
    const QSize fitted = fittedFrameSize(frame.size(), size() * ratio);
    // A difference of one pixel comes from rounding and still counts as the right size: a 1279x720
    // frame fitted to 1280x720 is drawn unscaled and stays sharp.
    const bool exact =
        qAbs(fitted.width() - frame.width()) <= 1 && qAbs(fitted.height() - frame.height()) <= 1;
    // Frame sizes are in device pixels but the painter works in logical ones, so 1920 pixels at a
    // ratio of 2 become 960 wide.
    QRectF target(QPointF(), QSizeF(exact ? frame.size() : fitted) / ratio);
    target.moveTopLeft(
        QPointF(qRound((width() - target.width()) / 2), qRound((height() - target.height()) / 2)));
    const QRegion bars = QRegion(event->rect()).subtracted(target.toAlignedRect());
    for (const QRect &bar : bars)
        painter.fillRect(bar, PlayerColors::background());
    if (!exact) painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, frame);
    // Hovering controls also cause repaints, so only a changed frame number counts as a new
    // picture.
    if (m_video->framesShown() != m_paintedFrame) {
        m_paintedFrame = m_video->framesShown();
        ++m_framesPainted;
    }
}

void LessonPlayer::resizeEvent(QResizeEvent *) {
    m_controls->setGeometry(rect());
    if (m_video) m_video->setPictureBounds(size() * devicePixelRatioF());
}

void LessonPlayer::keyPressEvent(QKeyEvent *event) {
    // Keys that are not taken go to the base class, which ignores them so that they reach the
    // parent.
    if (!handleKey(event)) QWidget::keyPressEvent(event);
}

bool LessonPlayer::handleKey(QKeyEvent *event) {
    // A text field keeps its keys (none lives in the player today; a future one must still type).
    QWidget *focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus)) return false;
    const PlayerKey key = playerKeyFor(*event);
    switch (key) {
    case PlayerKey::None:
        return false;
    case PlayerKey::PlayPause:
        m_controls->showAndRearm();
        m_controls->togglePlay();
        break;
    case PlayerKey::Back:
        m_controls->jump(-10'000);
        break;
    case PlayerKey::Forward:
        m_controls->jump(10'000);
        break;
    case PlayerKey::VolumeUp:
        m_controls->stepVolume(0.1);
        break;
    case PlayerKey::VolumeDown:
        m_controls->stepVolume(-0.1);
        break;
    case PlayerKey::Mute:
        m_controls->showAndRearm();
        m_controls->toggleMute();
        break;
    case PlayerKey::FullScreen:
        if (m_fullScreen)
            leaveFullScreen();
        else
            enterFullScreen();
        break;
    case PlayerKey::LeaveFullScreen:
        // Outside full screen the key is left unhandled, so a parent can still use it.
        if (!m_fullScreen) return false;
        leaveFullScreen();
        break;
    case PlayerKey::Faster:
        m_controls->stepSpeed(1);
        break;
    case PlayerKey::Slower:
        m_controls->stepSpeed(-1);
        break;
    }
    event->accept();
    return true;
}

void LessonPlayer::enterFullScreen() {
    if (m_fullScreen || !parentWidget()) return;
    QWidget *top = window();
    m_home = parentWidget();
    // Saved before the change, so a maximized window comes back maximized, and one already full
    // screen stays so after leaving.
    m_windowStateBefore = top->windowState();
    m_fullScreen = true;
    // Lifted over the whole window (the page underneath keeps its state), under the overlays so
    // that the speed sheet still opens above it.
    setParent(top);
    setGeometry(top->rect());
    // setParent() hides a widget, so it must be shown again.
    show();
    raise();
    OverlayHost::of(top)->raise();
    // Installed before the state changes, so the resize that follows is already caught by
    // eventFilter.
    top->installEventFilter(this);
    top->setWindowState(m_windowStateBefore | Qt::WindowFullScreen);
    setFocus(Qt::OtherFocusReason);
    Q_EMIT fullScreenChanged(true);
}

void LessonPlayer::leaveFullScreen() {
    if (!m_fullScreen) return;
    QWidget *top = window();
    // Filter and flag are cleared before the window shrinks, so that resize no longer sets the
    // player's geometry.
    top->removeEventFilter(this);
    m_fullScreen = false;
    unsetCursor();
    top->setWindowState(m_windowStateBefore);
    // Null if the old parent was deleted during full screen.
    if (m_home) {
        setParent(m_home);
        if (auto *stack = qobject_cast<QStackedLayout *>(m_home->layout())) {
            // Reparenting took the player out of its layout. Adding it to a stack does not bring
            // it to the front, hence setCurrentWidget().
            stack->addWidget(this);
            stack->setCurrentWidget(this);
        } else if (m_home->layout()) {
            m_home->layout()->addWidget(this);
        }
        show();
    }
    setFocus(Qt::OtherFocusReason);
    Q_EMIT fullScreenChanged(false);
}

bool LessonPlayer::eventFilter(QObject *watched, QEvent *event) {
    // No layout manages the player in full screen, so it follows the window's size here. The event
    // is passed on, so the window still handles it.
    if (m_fullScreen && watched == window() && event->type() == QEvent::Resize) setGeometry(window()->rect());
    return QWidget::eventFilter(watched, event);
}
