/*
 * Lays the playback controls over a lesson's picture and turns clicks, drags and step calls into
 * calls on the video and the player. State comes back through the video's changed signal and the
 * player's full-screen signal, which both lead to syncFromVideo(). Volume and speed start from
 * PlaybackMemory and are written back when changed here, where controls built later read them.
 * Visibility runs on its own loop: an interaction calls showAndRearm(), the single-shot timer
 * later calls hideLayer(), and one fade animation serves both directions.
 */
#include "features/course/player/custom_video_controls.h"

#include "core/theme/app_style.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/enter_activation.h"
#include "features/course/player/lesson_player.h"
#include "features/course/player/lesson_video.h"
#include "features/course/player/playback_memory.h"
#include "features/course/player/player_colors.h"
#include "features/course/player/player_keys.h"
#include "features/course/player/speed_sheet.h"
#include "features/course/player/video_progress_bar.h"

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace {

const QString kPlay = QStringLiteral("تشغيل");
const QString kPause = QStringLiteral("إيقاف مؤقت");
const QString kBack = QStringLiteral("رجوع 10 ثوانٍ");
const QString kForward = QStringLiteral("تقديم 10 ثوانٍ");
const QString kMute = QStringLiteral("كتم الصوت");
const QString kUnmute = QStringLiteral("إلغاء كتم الصوت");
const QString kVolume = QStringLiteral("مستوى الصوت");
const QString kSeek = QStringLiteral("موضع التشغيل");
const QString kEnterFullScreen = QStringLiteral("ملء الشاشة");
const QString kLeaveFullScreen = QStringLiteral("الخروج من ملء الشاشة");
constexpr double kVolumeStep = 0.1;

// The picture under the controls: darker at the bottom, where the bar is, and slightly at the top.
class Chrome : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        QLinearGradient shade(0, 0, 0, height());
        shade.setColorAt(0.0, QColor(0, 0, 0, 90));
        shade.setColorAt(0.25, QColor(0, 0, 0, 0));
        shade.setColorAt(0.6, QColor(0, 0, 0, 0));
        shade.setColorAt(1.0, QColor(0, 0, 0, 170));
        painter.fillRect(rect(), shade);
    }
};

// The big round play button in the middle.
class RoundButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // Replaces the style's drawing, so hover and focus have to be shown here: a darker fill under
    // the mouse and a ring only with focus. The 2 px inset leaves room for the ring, whose pen
    // reaches 1 px outside the ellipse.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(2, 2, -2, -2);
        painter.setPen(hasFocus() ? QPen(PlayerColors::focusRing(), 2) : Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, underMouse() ? 150 : 110));
        painter.drawEllipse(circle);
        const QSize icon = iconSize();
        // QRect::center() rounds down, hence the 1 taken off the half size. In a 72 px button with
        // a 44 px icon the centre is 35, less 21 gives 14, and 14 px remain on the other side too.
        const QRect target(rect().center() - QPoint(icon.width() / 2 - 1, icon.height() / 2 - 1), icon);
        painter.drawPixmap(target, this->icon().pixmap(icon, devicePixelRatioF()));
    }
};

} // namespace

CustomVideoControls::CustomVideoControls(LessonVideo *video, LessonPlayer *player,
                                         const std::optional<QString> &teacherName, QWidget *parent)
    : QWidget(parent)
    , m_video(video)
    , m_player(player) {
    setObjectName(QStringLiteral("CustomVideoControls"));
    // Time and jumps run left to right over the picture, whatever the language.
    setLayoutDirection(Qt::LeftToRight);
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);

    m_speed = PlaybackMemory::instance().speed();
    m_volume.level = PlaybackMemory::instance().volume();
    // A stored level of 0 is not copied to remembered, which then keeps its default instead of
    // recording silence.
    if (m_volume.level > 0) m_volume.remembered = m_volume.level;

    m_chrome = new Chrome(this);
    m_chrome->setObjectName(QStringLiteral("PlayerChrome"));
    m_chrome->setMouseTracking(true);
    m_fade = new QGraphicsOpacityEffect(m_chrome);
    m_fade->setOpacity(1.0);
    m_chrome->setGraphicsEffect(m_fade);
    m_fadeAnimation = new QPropertyAnimation(m_fade, "opacity", this);
    m_fadeAnimation->setDuration(kFadeMs);
    connect(m_fadeAnimation, &QPropertyAnimation::finished, this, [this] {
        // Faded out: the parts take no input (a click lands on the layer and brings them back).
        if (m_hidden) m_chrome->hide();
    });

    auto *column = new QVBoxLayout(m_chrome);
    column->setContentsMargins(20, 20, 20, 12);
    column->setSpacing(6);

    auto *top = new QHBoxLayout;
    top->addStretch(1);
    if (teacherName && !teacherName->trimmed().isEmpty()) {
        m_teacher = new QLabel(*teacherName, m_chrome);
        m_teacher->setObjectName(QStringLiteral("PlayerTeacher"));
        AppStyle::setVariant(m_teacher, "playerTeacher");
        // A name that contains markup is shown literally, not read as rich text.
        m_teacher->setTextFormat(Qt::PlainText);
        m_teacher->setLayoutDirection(Qt::RightToLeft);
        top->addWidget(m_teacher);
    }
    column->addLayout(top);
    column->addStretch(1);

    auto *centre = new QHBoxLayout;
    centre->setSpacing(40);
    centre->addStretch(1);
    m_back = makeButton(QStringLiteral("replay_10"), kBack, 36);
    m_centrePlay = new RoundButton(m_chrome);
    m_centrePlay->setObjectName(QStringLiteral("PlayerCentrePlay"));
    m_centrePlay->setFixedSize(72, 72);
    m_centrePlay->setIconSize(QSize(44, 44));
    m_centrePlay->setCursor(Qt::PointingHandCursor);
    m_centrePlay->setFocusPolicy(Qt::TabFocus);
    EnterActivation::install(m_centrePlay);
    watch(m_centrePlay);
    m_forward = makeButton(QStringLiteral("forward_10"), kForward, 36);
    centre->addWidget(m_back);
    centre->addWidget(m_centrePlay);
    centre->addWidget(m_forward);
    centre->addStretch(1);
    column->addLayout(centre);
    column->addStretch(1);

    m_progress = new VideoProgressBar(m_chrome);
    m_progress->setObjectName(QStringLiteral("PlayerProgress"));
    m_progress->setAccessibleName(kSeek);
    watch(m_progress);
    column->addWidget(m_progress);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(8);
    m_play = makeButton(QStringLiteral("play_arrow"), kPlay, 24);
    m_mute = makeButton(QStringLiteral("volume_up"), kMute, 24);
    m_volumeSlider = new QSlider(Qt::Horizontal, m_chrome);
    m_volumeSlider->setObjectName(QStringLiteral("PlayerVolume"));
    m_volumeSlider->setAccessibleName(kVolume);
    AppStyle::setVariant(m_volumeSlider, "playerVolume");
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setFixedWidth(70);
    m_volumeSlider->setFocusPolicy(Qt::TabFocus);
    m_volumeSlider->setCursor(Qt::PointingHandCursor);
    watch(m_volumeSlider);
    m_time = new QLabel(m_chrome);
    m_time->setObjectName(QStringLiteral("PlayerTime"));
    AppStyle::setVariant(m_time, "playerTime");
    m_settings = makeButton(QStringLiteral("settings"), SpeedSheet::kHeading, 24);
    m_settings->setToolTip(playerKeysHelp());
    m_fullScreen = makeButton(QStringLiteral("fullscreen"), kEnterFullScreen, 24);
    bar->addWidget(m_play);
    bar->addWidget(m_mute);
    bar->addWidget(m_volumeSlider);
    bar->addSpacing(6);
    bar->addWidget(m_time);
    bar->addStretch(1);
    bar->addWidget(m_settings);
    bar->addWidget(m_fullScreen);
    column->addLayout(bar);

    connect(m_back, &QToolButton::clicked, this, [this] { jump(-PlaybackMath::kJumpMs); });
    connect(m_forward, &QToolButton::clicked, this, [this] { jump(PlaybackMath::kJumpMs); });
    connect(m_centrePlay, &QToolButton::clicked, this, &CustomVideoControls::togglePlay);
    connect(m_play, &QToolButton::clicked, this, &CustomVideoControls::togglePlay);
    connect(m_mute, &QToolButton::clicked, this, &CustomVideoControls::toggleMute);
    // syncFromVideo() also moves the slider, and its rounding must not come back as a new volume:
    // a level of 0.375 puts the slider at 38, which equals the rounded level, so the exact level
    // is kept. Only a value that differs is taken as a new volume.
    connect(m_volumeSlider, &QSlider::valueChanged, this, [this](int value) {
        if (std::lround(m_volume.level * 100) != value) slideVolume(value / 100.0);
    });
    connect(m_settings, &QToolButton::clicked, this, [this] { openSpeedMenu(); });
    connect(m_fullScreen, &QToolButton::clicked, this, &CustomVideoControls::toggleFullScreen);
    connect(m_progress, &VideoProgressBar::seekRequested, this, [this](qint64 ms) {
        showAndRearm();
        if (m_video) m_video->seek(ms);
    });

    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideAfterMs);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        // Not while the student drags the bar or works the controls with the keyboard.
        if (m_progress->isDragging() || m_chrome->isAncestorOf(focusWidget())) {
            // The timer is single-shot and has just fired. Without a new start the controls would
            // stay up after the drag until some other interaction armed it.
            m_hideTimer.start();
            return;
        }
        if (!m_hidden && isVisible()) hideLayer();
    });

    if (m_video) {
        m_video->setVolume(m_volume.level);
        m_video->setSpeed(m_speed);
        connect(m_video, &LessonVideo::changed, this, &CustomVideoControls::syncFromVideo);
    }
    if (m_player)
        connect(m_player, &LessonPlayer::fullScreenChanged, this, &CustomVideoControls::syncFromVideo);
    syncFromVideo();
    m_hideTimer.start();
}

// Builds a button with the shared look and behaviour; placing it and connecting its click are left
// to the caller. The iconName property records which icon is drawn: syncFromVideo() compares it to
// see whether a change is due, and updateSizes() reads it to draw the same icon at another size.
QToolButton *CustomVideoControls::makeButton(const QString &icon, const QString &name, int iconSize) {
    auto *button = new QToolButton(m_chrome);
    button->setObjectName(QStringLiteral("PlayerButton_") + icon);
    button->setProperty("iconName", icon);
    button->setIcon(AppIcon::icon(icon, PlayerColors::foreground(), iconSize));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAccessibleName(name);
    button->setToolTip(name);
    button->setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click does not give it focus. The hide timer waits while focus
    // is inside the controls, so focus left behind by a click would keep them on screen.
    button->setFocusPolicy(Qt::TabFocus);
    button->setAutoRaise(true);
    AppStyle::setVariant(button, "playerButton");
    EnterActivation::install(button);
    watch(button);
    return button;
}

// Without tracking, Qt sends a widget mouse moves only while a button is down. With it,
// eventFilter() also sees plain movement over the part and keeps the controls up.
void CustomVideoControls::watch(QWidget *widget) {
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

// A countdown already running starts over with the new length; an idle timer only stores it.
void CustomVideoControls::setHideInterval(int ms) {
    m_hideTimer.setInterval(ms);
    if (m_hideTimer.isActive()) m_hideTimer.start();
}

bool CustomVideoControls::eventFilter(QObject *watched, QEvent *event) {
    // Any press or mouse movement on a part counts as an interaction.
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) showAndRearm();
    // A focused button would take the arrows to move the focus: they stay the player's jumps and
    // volume. (Space and Enter still press the button.)
    if (event->type() == QEvent::KeyPress && m_player && qobject_cast<QAbstractButton *>(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool arrow = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                           key->key() == Qt::Key_Up || key->key() == Qt::Key_Down;
        // Arrows the player refuses go on to the button. The slider and the progress bar are not
        // buttons, so their arrows are not taken here.
        if (arrow && m_player->handleKey(key)) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Rearms first, so an interaction gains a full interval even when the controls are already up.
// Clearing m_hidden before the fade matters: the finished handler reads it, and would otherwise
// hide the chrome at the end of the fade-in.
void CustomVideoControls::showAndRearm() {
    m_hideTimer.start();
    if (!m_hidden) return;
    m_hidden = false;
    m_chrome->show();
    if (m_player && m_player->isFullScreen()) m_player->unsetCursor();
    fadeTo(1.0);
}

// Only starts the fade. The chrome is hidden when the animation finishes, and its parts still take
// input until then.
void CustomVideoControls::hideLayer() {
    m_hidden = true;
    if (m_player && m_player->isFullScreen()) m_player->setCursor(Qt::BlankCursor);
    fadeTo(0.0);
}

// Starts from the opacity reached so far, so turning round midway does not flicker: a fade-out
// interrupted at 0.4 rises from 0.4 to 1.
void CustomVideoControls::fadeTo(qreal opacity) {
    m_fadeAnimation->stop();
    m_fadeAnimation->setStartValue(m_fade->opacity());
    m_fadeAnimation->setEndValue(opacity);
    m_fadeAnimation->start();
}

void CustomVideoControls::mousePressEvent(QMouseEvent *event) {
    showAndRearm();
    event->accept();
}

// In a layer 800 wide, x = 399 jumps back and x = 400 jumps forward.
void CustomVideoControls::mouseDoubleClickEvent(QMouseEvent *event) {
    // The left half goes back, the right half forward, as on the bar below.
    jump(event->position().x() < width() / 2.0 ? -PlaybackMath::kJumpMs : PlaybackMath::kJumpMs);
    event->accept();
}

void CustomVideoControls::mouseMoveEvent(QMouseEvent *event) {
    showAndRearm();
    event->accept();
}

// The chrome is in no layout of this widget, so it has to be stretched over the picture by hand.
void CustomVideoControls::resizeEvent(QResizeEvent *) {
    m_chrome->setGeometry(rect());
    updateSizes();
}

// Judged by the width of the whole window, not of this widget, which can be narrower.
bool CustomVideoControls::showsVolumeSlider() const {
    return window()->width() >= kWideFrom;
}

// The slider's visibility is set on each call, but the rest runs only when the compact state
// flips, so dragging the window edge does not redraw the icons at each step.
void CustomVideoControls::updateSizes() {
    const bool compact = !showsVolumeSlider();
    m_volumeSlider->setVisible(!compact);
    if (m_compact == compact) return;
    m_compact = compact;
    const int icon = compact ? 18 : 24;
    for (QToolButton *button : {m_play, m_mute, m_settings, m_fullScreen}) {
        button->setIconSize(QSize(icon, icon));
        button->setIcon(
            AppIcon::icon(button->property("iconName").toString(), PlayerColors::foreground(), icon));
    }
    const int jumpIcon = compact ? 28 : 36;
    for (QToolButton *button : {m_back, m_forward})
        button->setIconSize(QSize(jumpIcon, jumpIcon));
    m_centrePlay->setFixedSize(compact ? QSize(56, 56) : QSize(72, 72));
    m_centrePlay->setIconSize(compact ? QSize(34, 34) : QSize(44, 44));
    AppStyle::setFont(m_time,
                      AppTypography::styled(AppTypography::Style::bodyMedium, compact ? 11 : 13, 600));
}

void CustomVideoControls::jump(qint64 deltaMs) {
    showAndRearm();
    if (!m_video) return;
    m_video->seek(PlaybackMath::jumpTarget(m_video->position(), m_video->duration(), deltaMs));
}

void CustomVideoControls::togglePlay() {
    if (!m_video) return;
    if (m_video->isPlaying())
        m_video->pause();
    else
        m_video->play();
}

void CustomVideoControls::toggleMute() {
    m_volume.toggleMute();
    applyVolume();
}

void CustomVideoControls::slideVolume(double value) {
    m_volume.slide(value);
    applyVolume();
}

// Lands on a multiple of kVolumeStep wherever the slider was left: 0.37 plus 0.1 is 0.47, which
// rounds to 5 steps and gives 0.5.
void CustomVideoControls::stepVolume(double delta) {
    showAndRearm();
    m_volume.slide(std::round((m_volume.level + delta) / kVolumeStep) * kVolumeStep);
    applyVolume();
}

// The common end of mute, slide and step, called once m_volume has changed. It syncs by itself, so
// the icon and the slider follow even without a video.
void CustomVideoControls::applyVolume() {
    if (m_video) m_video->setVolume(m_volume.level);
    PlaybackMemory::instance().setVolume(m_volume.level);
    syncFromVideo();
}

// The controls can be destroyed while the sheet is open, so self is checked before a member is
// used again. An empty result leaves the speed as it is.
QCoro::Task<> CustomVideoControls::openSpeedMenu() {
    showAndRearm();
    QPointer<CustomVideoControls> self(this);
    const std::optional<double> chosen = co_await SpeedSheet::choose(this, m_speed);
    if (!self || !chosen) co_return;
    setSpeed(*chosen);
}

void CustomVideoControls::setSpeed(double speed) {
    m_speed = speed;
    PlaybackMemory::instance().setSpeed(speed);
    if (m_video) m_video->setSpeed(speed);
}

void CustomVideoControls::stepSpeed(int step) {
    showAndRearm();
    setSpeed(PlaybackMath::stepSpeed(m_speed, step));
}

void CustomVideoControls::toggleFullScreen() {
    if (!m_player) return;
    if (m_player->isFullScreen())
        m_player->leaveFullScreen();
    else
        m_player->enterFullScreen();
}

QString CustomVideoControls::timeText() const {
    if (!m_video) return PlaybackMath::timeText(0, 0);
    return PlaybackMath::timeText(m_video->position(), m_video->duration());
}

// Copies the state of the video, the player and m_volume into the parts. It runs on each changed
// signal, so icons, names and the time text are replaced only where they differ from what is
// shown, with iconName as the record for the icons. Without a video it stops before the progress
// bar and the time.
void CustomVideoControls::syncFromVideo() {
    const bool playing = m_video && m_video->isPlaying();
    const QString playIcon = playing ? QStringLiteral("pause") : QStringLiteral("play_arrow");
    const QString playName = playing ? kPause : kPlay;
    if (m_play->property("iconName").toString() != playIcon) {
        m_play->setProperty("iconName", playIcon);
        m_play->setIcon(AppIcon::icon(playIcon, PlayerColors::foreground(), m_play->iconSize().width()));
        m_centrePlay->setIcon(AppIcon::icon(playIcon, PlayerColors::foreground(), 48));
        for (QToolButton *button : {m_play, m_centrePlay}) {
            button->setAccessibleName(playName);
            button->setToolTip(playName);
        }
    }
    const QString muteIcon = m_volume.isMuted() ? QStringLiteral("volume_off") : QStringLiteral("volume_up");
    if (m_mute->property("iconName").toString() != muteIcon) {
        m_mute->setProperty("iconName", muteIcon);
        m_mute->setIcon(AppIcon::icon(muteIcon, PlayerColors::foreground(), m_mute->iconSize().width()));
        const QString name = m_volume.isMuted() ? kUnmute : kMute;
        m_mute->setAccessibleName(name);
        m_mute->setToolTip(name);
    }
    const int sliderValue = int(std::lround(m_volume.level * 100));
    // The slider's valueChanged handler then sees a value equal to the rounded level and does
    // nothing, which keeps the two from calling each other in a loop.
    if (m_volumeSlider->value() != sliderValue) m_volumeSlider->setValue(sliderValue);
    const bool fullScreen = m_player && m_player->isFullScreen();
    const QString screenIcon = fullScreen ? QStringLiteral("fullscreen_exit") : QStringLiteral("fullscreen");
    if (m_fullScreen->property("iconName").toString() != screenIcon) {
        m_fullScreen->setProperty("iconName", screenIcon);
        m_fullScreen->setIcon(
            AppIcon::icon(screenIcon, PlayerColors::foreground(), m_fullScreen->iconSize().width()));
        const QString name = fullScreen ? kLeaveFullScreen : kEnterFullScreen;
        m_fullScreen->setAccessibleName(name);
        m_fullScreen->setToolTip(name);
    }
    if (!m_video) return;
    const qint64 duration = std::max<qint64>(0, m_video->duration());
    // The bar counts in int while the video's times are 64-bit milliseconds, so duration and
    // position are capped at INT_MAX, about 24.8 days. A negative duration counts as 0.
    m_progress->setRange(0, int(std::min<qint64>(duration, INT_MAX)));
    // During a drag the value belongs to the student; writing the playing position would pull the
    // handle away from the pointer.
    if (!m_progress->isDragging()) m_progress->setValue(int(std::min<qint64>(m_video->position(), INT_MAX)));
    m_progress->setBuffered(m_video->bufferedEnd());
    const QString time = timeText();
    if (m_time->text() != time) {
        m_time->setText(time);
        m_time->setAccessibleName(time);
    }
}
