/*
 * Plays a course's lessons beside, or on a narrow page above, the list of its contents. A single
 * bar, player area, information band and contents panel exist, and arrange() moves them between a
 * wide and a narrow body when the width crosses the limit. playLesson() is the one path to a
 * video: the first lesson, a chosen one, a retry and a reopening after a broken stream all pass
 * through it, and m_loading marks the time it is busy preparing. Positions go to PlaybackMemory
 * under the lesson the video belongs to, from a timer, on pausing, on changing lessons and on
 * closing.
 */
#include "features/course/pages/course_learning_screen.h"

#include "config/app_config.h"
#include "core/api/server_config.h"
#include "core/routes/navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_style.h"
#include "core/theme/app_typography.h"
#include "core/utils/memory_trim.h"
#include "core/utils/owned_delay.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/enter_activation.h"
#include "core/widgets/hover_scale_handler.h"
#include "features/course/lesson_ticks.h"
#include "features/course/player/lesson_player.h"
#include "features/course/player/lesson_video.h"
#include "features/course/player/playback_math.h"
#include "features/course/player/playback_memory.h"
#include "features/course/widgets/icon_chip.h"
#include "features/course/widgets/learning_content_panel.h"
#include "features/course/widgets/player_area.h"
#include "features/course/widgets/teacher_avatar.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextEdit>
#include <QToolButton>
#include <QVariantAnimation>
#include <QtDebug>

#include <utility>

using namespace std::chrono_literals;

namespace {

// Returns a reference to one value shared by all pages of this kind, 30 seconds until
// setOpenTimeout() writes another. It is read when a video is opened, so a change affects later
// openings, not one already under way.
std::chrono::milliseconds &openTimeout() {
    static std::chrono::milliseconds timeout = 30s;
    return timeout;
}

QColor pageColour() {
    return QColor(AppColors::pageBackgroundDark);
}

// A widget on the page's dark ground, whatever the theme's style sheet gives plain widgets.
class DarkGround : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), pageColour());
    }
};

} // namespace

// The arguments are moved into m_arguments, and m_completed is then copied from there, not from
// the emptied parameter. Members are initialised in the order of their declaration, so m_arguments
// has to stay declared before m_completed.
CourseLearningScreen::CourseLearningScreen(CourseRoute::LearningArguments arguments, QWidget *parent)
    : Page(parent)
    , m_arguments(std::move(arguments))
    , m_completed(m_arguments.initialCompletedLessons) {
    setObjectName(QStringLiteral("CourseLearningScreen"));
    setWindowTitle(m_arguments.title);
    // Tells Qt not to clear the background first, which obliges paintEvent() to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_stack = new QStackedLayout(this);
    m_wideBody = new QWidget(this);
    auto *wideRow = new QHBoxLayout(m_wideBody);
    wideRow->setContentsMargins(0, 0, 0, 0);
    wideRow->setSpacing(0);
    auto *playerColumn = new QWidget(m_wideBody);
    m_wideColumn = new QVBoxLayout(playerColumn);
    m_wideColumn->setContentsMargins(0, 0, 0, 0);
    m_wideColumn->setSpacing(0);
    wideRow->addWidget(playerColumn, 1);
    // The holder, not the panel, is what the opening and closing animation resizes; its fixed
    // width runs between 0 and kWidth, and the player column takes up whatever is left.
    m_panelHolder = new QWidget(m_wideBody);
    m_panelHolder->setObjectName(QStringLiteral("LearningPanelHolder"));
    m_panelHolder->setMaximumWidth(LearningContentPanel::kWidth);
    m_panelHolder->setMinimumWidth(0);
    m_panelHolder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_panelHolder->setFixedWidth(LearningContentPanel::kWidth);
    auto *holderLayout = new QVBoxLayout(m_panelHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    wideRow->addWidget(m_panelHolder);
    m_stack->addWidget(m_wideBody);

    m_narrowBody = new QWidget(this);
    m_narrowColumn = new QVBoxLayout(m_narrowBody);
    m_narrowColumn->setContentsMargins(0, 0, 0, 0);
    m_narrowColumn->setSpacing(0);
    m_scroll = new QScrollArea(m_narrowBody);
    m_scroll->setObjectName(QStringLiteral("LearningScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus); // its rows are the Tab stops
    // Narrow, the information band sits in the scroll: the page's dark ground goes with it.
    auto *scrolled = new DarkGround;
    m_scrollColumn = new QVBoxLayout(scrolled);
    m_scrollColumn->setContentsMargins(0, 0, 0, 0);
    m_scrollColumn->setSpacing(0);
    // Stays last: arrange() inserts the information band at 0 and the panel at 1, ahead of this
    // stretch, which keeps them at the top when they are shorter than the view.
    m_scrollColumn->addStretch(1);
    m_scroll->setWidget(scrolled);

    m_narrowColumn->addStretch(0);
    m_narrowColumn->addWidget(m_scroll, 1);
    m_stack->addWidget(m_narrowBody);

    // The bar, area, band, panel and tab are created without a place in either body. arrange()
    // puts them there and dereferences each of them, so all must exist before it is called below.
    buildBar();
    m_area = new PlayerArea(this);
    connect(m_area, &PlayerArea::retryRequested, this, &CourseLearningScreen::retry);
    buildInfo();

    m_panel = new LearningContentPanel(m_arguments.curriculum, this);
    connect(m_panel, &LearningContentPanel::lessonChosen, this, &CourseLearningScreen::chooseLesson);
    connect(m_panel, &LearningContentPanel::lessonToggled, this, &CourseLearningScreen::toggleLesson);
    connect(m_panel, &LearningContentPanel::closeRequested, this, [this] { setPanelOpen(false); });
    m_panel->setCompleted(m_completed);

    m_panelAnimation = new QVariantAnimation(this);
    m_panelAnimation->setDuration(kPanelMs);
    m_panelAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_panelAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_panelHolder->setFixedWidth(value.toInt()); });
    // Hiding waits for the end of the animation, so a closing panel stays visible while it
    // narrows. The flags are read at that moment, so the tab appears only if the page is still
    // wide and the panel still closed.
    connect(m_panelAnimation, &QVariantAnimation::finished, this, [this] {
        m_panelHolder->setVisible(m_panelOpen);
        m_tab->setVisible(m_wide && !m_panelOpen);
        m_tab->raise();
    });

    m_tab = new QToolButton(this);
    m_tab->setObjectName(QStringLiteral("LearningPanelTab"));
    m_tab->setText(LearningContentPanel::kHeading);
    m_tab->setAccessibleName(QStringLiteral("فتح محتوى الكورس"));
    m_tab->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tab->setIcon(AppIcon::icon(QStringLiteral("chevron_right"), QColor(AppColors::white), 20));
    m_tab->setCursor(Qt::PointingHandCursor);
    AppStyle::setVariant(m_tab, "learningTab");
    EnterActivation::install(m_tab);
    m_tab->hide();
    connect(m_tab, &QToolButton::clicked, this, [this] { setPanelOpen(true); });

    // Saving at intervals limits what an abrupt end of the program can lose to about one interval
    // of watching. A paused video is left out because watchVideo() records the position when
    // playing stops.
    m_saveTimer.setInterval(kSaveEveryMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        if (m_video && m_video->isPlaying()) savePosition();
    });
    m_saveTimer.start();
    // Installed on the application because key presses go to the focused widget, and a full-screen
    // player is not inside this page. The destructor takes it off again.
    qApp->installEventFilter(this);

    arrange();
    refresh();
    const QList<CourseUnitModel> &units = m_arguments.curriculum;
    if (!units.isEmpty() && !units.first().lessons().isEmpty()) {
        // Once the page is on the stack: a lesson plays only on a page that is shown.
        // On the lesson last watched in this course, where it was left.
        QMetaObject::invokeMethod(
            this,
            [this] {
                const auto [unit, lesson] = startingLesson();
                playLesson(unit, lesson);
            },
            Qt::QueuedConnection);
    } else {
        // Nothing to play: say so rather than prepare for ever.
        m_loading = false;
        m_area->showNoLesson();
        refresh();
    }
}

// The position is saved first, while the video still exists. The player is deleted here by hand
// and before the page's children, among them the video it was built on; a null pointer is harmless
// to delete.
CourseLearningScreen::~CourseLearningScreen() {
    qApp->removeEventFilter(this);
    savePosition();
    // A player in full screen sits on the window, not on the page: release it with the page.
    delete m_player.data();
}

// Static, so it needs no page and applies to every one of them.
void CourseLearningScreen::setOpenTimeout(std::chrono::milliseconds timeout) {
    openTimeout() = timeout;
}

std::optional<QUrl> CourseLearningScreen::addressOf(const QString &content) {
    QUrl url;
    if (content.isEmpty()) {
        const QUrl placeholder(QString::fromUtf8(AppConfig::kLessonPlaceholderVideo));
        url = placeholder.isRelative() ? ServerConfig::baseUrl().resolved(placeholder) : placeholder;
    } else {
        // Used as the server gave it: no base address added, no header sent.
        url = QUrl(content, QUrl::StrictMode);
    }
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return url;
}

void CourseLearningScreen::buildBar() {
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("LearningBar"));
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    // The direction is read once, at construction: the back arrow points right in a right to left
    // layout.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto *backFace =
        new IconChip(rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"), kBack, 22);
    backFace->setColours(QColor(AppColors::white));
    backFace->setFont(AppTypography::styled(AppTypography::Style::button, 15, 700));
    // arrange() casts this button's child to IconChip without a check, so the face passed in here
    // has to remain one.
    m_back = new HoverScaleHandler(
        backFace,
        [this] {
            Navigator *navigator = Navigator::root();
            if (navigator && navigator->canPop() && navigator->top() == this) navigator->pop();
        },
        m_bar);
    m_back->setObjectName(QStringLiteral("LearningBack"));
    m_back->setProperty("focusBackdrop", pageColour());
    m_back->setAccessibleName(kBack);
    m_back->setToolTip(kBack);
    row->addWidget(m_back);
    m_separator = new QLabel(QStringLiteral("|"), m_bar);
    AppStyle::setTone(m_separator, AppStyle::Tone::Faint);
    row->addWidget(m_separator);
    m_title = new QLabel(m_bar);
    m_title->setObjectName(QStringLiteral("LearningTitle"));
    m_title->setTextFormat(Qt::PlainText);
    // Ignored keeps a long title from setting the page's minimum width; the label takes the width
    // that is left, and refresh() shortens the text to fit it.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    AppStyle::setTone(m_title, AppStyle::Tone::OnColor);
    AppStyle::setFont(m_title, AppTypography::styled(AppTypography::Style::h6, 17, 700));
    row->addWidget(m_title, 1);
}

void CourseLearningScreen::buildInfo() {
    m_info = new DarkGround(this);
    m_info->setObjectName(QStringLiteral("LearningInfo"));
    auto *column = new QVBoxLayout(m_info);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    m_lessonTitle = new QLabel(m_info);
    m_lessonTitle->setObjectName(QStringLiteral("LearningLessonTitle"));
    m_lessonTitle->setWordWrap(true);
    m_lessonTitle->setTextFormat(Qt::PlainText);
    AppStyle::setTone(m_lessonTitle, AppStyle::Tone::OnColor);
    AppStyle::setFont(m_lessonTitle, AppTypography::styled(AppTypography::Style::h5, 19, 800));
    column->addWidget(m_lessonTitle);
    auto *teacherRow = new QHBoxLayout;
    teacherRow->setSpacing(12);
    m_avatar = new TeacherAvatar(56, m_info);
    m_avatar->setTeacher(m_arguments.teacherName, m_arguments.teacherImage);
    teacherRow->addWidget(m_avatar);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    // A name of nothing but spaces is trimmed to empty and shown as the unknown teacher, just like
    // a missing one.
    const QString teacher = m_arguments.teacherName.value_or(QString()).trimmed();
    m_teacherName = new QLabel(teacher.isEmpty() ? kUnknownTeacher : teacher, m_info);
    m_teacherName->setObjectName(QStringLiteral("LearningTeacherName"));
    m_teacherName->setTextFormat(Qt::PlainText);
    AppStyle::setTone(m_teacherName, AppStyle::Tone::OnColor);
    AppStyle::setFont(m_teacherName, AppTypography::styled(AppTypography::Style::bodyLarge, 16, 700));
    names->addWidget(m_teacherName);
    auto *role = new QLabel(kTeacherRole, m_info);
    AppStyle::setTone(role, AppStyle::Tone::Faint);
    AppStyle::setFont(role, AppTypography::styled(AppTypography::Style::bodySmall, 13, 500));
    names->addWidget(role);
    teacherRow->addLayout(names, 1);
    column->addLayout(teacherRow);
}

// Moves the shared widgets into the body that suits the width. Adding a widget to a layout in the
// other body also gives it a new parent and takes it out of the old layout, so no removal is
// needed and the video's area is never rebuilt.
void CourseLearningScreen::arrange() {
    // Only a width strictly above kWideAbove is wide; one equal to it is narrow. A hidden page
    // that has no width yet is taken as wide.
    const bool wide = !isVisible() && width() <= 0 ? true : width() > kWideAbove;
    // Nothing moves while the mode stays the same, which keeps a resize cheap. m_arranged forces
    // the first run, when m_wide may already hold the right value although no widget has been
    // placed.
    if (m_arranged && wide == m_wide) return;
    m_arranged = true;
    m_wide = wide;
    m_panel->setWide(wide);
    static_cast<IconChip *>(m_back->child())->setText(wide ? kBack : QString());
    m_separator->setVisible(wide);
    m_bar->setFixedHeight(wide ? 64 : 56);
    if (wide) {
        m_wideColumn->addWidget(m_bar);
        m_wideColumn->addWidget(m_area, 1);
        m_wideColumn->addWidget(m_info);
        m_panelHolder->layout()->addWidget(m_panel);
        // The narrow layout fixes the area's height, which sets both its minimum and its maximum;
        // both must be released here or the player would keep that height in the wide layout.
        m_area->setMinimumHeight(0);
        m_area->setMaximumHeight(QWIDGETSIZE_MAX);
        m_stack->setCurrentWidget(m_wideBody);
        m_panelHolder->setVisible(m_panelOpen);
        m_panelHolder->setFixedWidth(m_panelOpen ? LearningContentPanel::kWidth : 0);
    } else {
        m_narrowColumn->insertWidget(0, m_bar);
        m_narrowColumn->insertWidget(1, m_area);
        m_scrollColumn->insertWidget(0, m_info);
        m_scrollColumn->insertWidget(1, m_panel);
        m_area->setFixedHeight(int(width() / LessonPlayer::kAspect));
        m_stack->setCurrentWidget(m_narrowBody);
    }
    m_avatar->setFixedSize(wide ? 56 : 48, wide ? 56 : 48);
    m_tab->setVisible(wide && !m_panelOpen);
    m_tab->raise();
}

// Shortens the title to the label's present width and leaves the full text in the tooltip and the
// accessible name. Lessons are counted from one for the reader, so index 0 reads as 1.
void CourseLearningScreen::refresh() {
    m_title->setText(QFontMetrics(m_title->font())
                         .elidedText(m_arguments.title, Qt::ElideRight, std::max(0, m_title->width())));
    m_title->setAccessibleName(m_arguments.title);
    m_title->setToolTip(m_arguments.title);
    const QList<CourseUnitModel> &units = m_arguments.curriculum;
    m_info->setVisible(!units.isEmpty());
    if (m_currentUnit >= 0 && m_currentUnit < units.size()) {
        const QList<CourseLessonModel> &lessons = units[m_currentUnit].lessons();
        if (m_currentLesson >= 0 && m_currentLesson < lessons.size())
            m_lessonTitle->setText(kLessonTitlePrefix + QString::number(m_currentLesson + 1) +
                                   QStringLiteral(": ") + lessons[m_currentLesson].title());
        else
            m_lessonTitle->setText(PlayerArea::kNoLesson);
    }
    m_panel->setCurrent(m_currentUnit, m_currentLesson);
}

void CourseLearningScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), pageColour());
}

// arrange() comes first because it decides m_wide. It returns early while the mode is unchanged,
// so the narrow area's height is set again here, or it would keep the proportions of an earlier
// width. refresh() then shortens the title anew.
void CourseLearningScreen::resizeEvent(QResizeEvent *event) {
    Page::resizeEvent(event);
    arrange();
    if (!m_wide) m_area->setFixedHeight(int(width() / LessonPlayer::kAspect));
    m_tab->adjustSize();
    // On the left edge, 120 from the top, where the closed panel was.
    m_tab->move(0, 120);
    refresh();
}

// Handles keys sent to the page itself. The event filter passes those over, so the same press is
// not offered to the player twice.
void CourseLearningScreen::keyPressEvent(QKeyEvent *event) {
    if (playerKey(this, event)) return;
    Page::keyPressEvent(event);
}

bool CourseLearningScreen::eventFilter(QObject *watched, QEvent *event) {
    // Seen before the focused control: a button or a row clicked last must not turn Space or an
    // arrow into its own press or step.
    if (event->type() == QEvent::KeyPress && watched != this &&
        playerKey(watched, static_cast<QKeyEvent *>(event)))
        return true;
    return Page::eventFilter(watched, event);
}

// Decides whether a key press belongs to the player. The receiver must lie in this page or in the
// player, which are tested separately because a full-screen player sits on the window. False lets
// the key go on to the control it was meant for, also when the player has no use for it.
bool CourseLearningScreen::playerKey(QObject *receiver, QKeyEvent *event) {
    if (!m_player || !receiver->isWidgetType() || !isVisible()) return false;
    auto *widget = static_cast<QWidget *>(receiver);
    if (widget != this && !isAncestorOf(widget) && !m_player->isAncestorOf(widget) && widget != m_player)
        return false;
    // A text field keeps its keys.
    QWidget *focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit *>(focus) || qobject_cast<QTextEdit *>(focus) ||
        qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QAbstractSpinBox *>(focus))
        return false;
    return m_player->handleKey(event);
}

// On a narrow page only the flag changes, and arrange() applies it when the page becomes wide. On
// a wide one the animation starts from the holder's current width: a panel reopened while half
// closed grows from there instead of jumping to 0 first.
void CourseLearningScreen::setPanelOpen(bool open) {
    if (open == m_panelOpen) return;
    m_panelOpen = open;
    if (!m_wide) return;
    m_panelAnimation->stop();
    m_panelAnimation->setStartValue(m_panelHolder->width());
    m_panelAnimation->setEndValue(open ? LearningContentPanel::kWidth : 0);
    m_panelHolder->show();
    m_tab->hide();
    m_panelAnimation->start();
    if (open) m_panel->setFocus(Qt::OtherFocusReason);
}

void CourseLearningScreen::savePosition() {
    // Under the lesson the video plays: while the next one prepares, the panel already shows it.
    if (!m_video || !m_video->isPrepared()) return;
    PlaybackMemory::instance().setPosition(courseKey(), m_videoLesson, m_video->position());
}

// Finds the remembered lesson by its id and returns its place in the curriculum: the second lesson
// of the third unit gives {2, 1}. Without a course id, or if the lesson is no longer in the
// curriculum, it returns {0, 0}, which the constructor has checked to exist.
std::pair<int, int> CourseLearningScreen::startingLesson() const {
    const std::optional<qint64> last = PlaybackMemory::instance().lastLesson(courseKey());
    const QList<CourseUnitModel> &units = m_arguments.curriculum;
    if (last && m_arguments.courseId) {
        for (int u = 0; u < units.size(); ++u)
            for (int l = 0; l < units[u].lessons().size(); ++l)
                if (units[u].lessons()[l].id() == *last) return {u, l};
    }
    return {0, 0};
}

void CourseLearningScreen::chooseLesson(int unit, int lesson) {
    // The playing lesson does not start again, and a lesson still preparing is not interrupted.
    if (m_loading || (unit == m_currentUnit && lesson == m_currentLesson)) return;
    playLesson(unit, lesson);
}

// Starts the current lesson again, which chooseLesson() would refuse as already chosen.
void CourseLearningScreen::retry() {
    if (m_loading) return;
    playLesson(m_currentUnit, m_currentLesson);
}

// Puts the playing lesson aside, opens the new video, waits for the outcome and then shows either
// a player or the error. Indexes outside the curriculum change nothing. Everything up to the wait
// runs within the caller's own call, so m_loading is already set when the caller continues and
// chooseLesson() and retry() turn further requests away.
QCoro::Task<> CourseLearningScreen::playLesson(int unit, int lesson) {
    QPointer<CourseLearningScreen> self(this);
    if (!stillShown(self)) co_return;
    const QList<CourseUnitModel> &units = m_arguments.curriculum;
    if (unit < 0 || unit >= units.size() || lesson < 0 || lesson >= units[unit].lessons().size()) co_return;
    savePosition(); // where the lesson being left was
    // Taken and cleared in one step, so a reopening position serves this call alone. Its absence
    // means an ordinary start, and that gives the lesson back its one automatic reopening.
    const std::optional<qint64> reopenAt = std::exchange(m_reopenAt, std::nullopt);
    if (!reopenAt) m_reopened = false;
    m_currentUnit = unit;
    m_currentLesson = lesson;
    m_loading = true;
    m_area->showLoading();
    refresh();

    // The lesson that played is put aside, silent, and released once the next one is ready.
    QPointer<LessonPlayer> oldPlayer = m_player;
    QPointer<LessonVideo> oldVideo = m_video;
    if (oldVideo) oldVideo->pause();
    if (oldPlayer) {
        if (oldPlayer->isFullScreen()) oldPlayer->leaveFullScreen();
        oldPlayer->hide();
    }
    // With no current player, playerKey() leaves all keys alone while the next lesson prepares.
    m_player = nullptr;

    const CourseLessonModel model = units[unit].lessons()[lesson];
    auto *video = new LessonVideo(this);
    // The video and the id of its lesson are set together, after the earlier position was saved:
    // savePosition() pairs the two, and a mismatch would store one lesson's position under
    // another.
    m_video = video;
    m_videoLesson = model.id();
    QString failure;
    const std::optional<QUrl> address = addressOf(model.content());
    if (!address) {
        failure = QStringLiteral("the lesson's address is not an http or https address");
    } else {
        video->open(*address, openTimeout());
        const VideoOpened::Outcome outcome = co_await VideoOpened(video);
        // Returns before any member is touched, since the page those members belong to is going
        // away.
        if (outcome == VideoOpened::Outcome::Gone) co_return; // the page is closing
        if (outcome == VideoOpened::Outcome::Failed) failure = video->errorText();
    }
    if (!stillShown(self)) co_return;

    if (failure.isEmpty()) {
        // Watched only once it has opened: a failure while opening is dealt with below, and the
        // handlers deal with what happens later.
        watchVideo(video, model.id());
        const std::optional<qint64> saved = PlaybackMemory::instance().position(courseKey(), model.id());
        // A reopened stream goes back to where it broke, ahead of any saved position and without
        // the resume notice, since the student never left the lesson.
        if (reopenAt) {
            video->seek(*reopenAt);
        } else if (saved && PlaybackMath::resumes(*saved, video->duration())) {
            video->seek(*saved);
            // The notice's action may be used after the video has been replaced, so it holds a
            // guarded pointer and then does nothing.
            QPointer<LessonVideo> resumed(video);
            m_area->showResumeNotice(*saved, [resumed] {
                if (resumed) resumed->seek(0);
            });
        }
        m_player = new LessonPlayer(video, m_arguments.teacherName, m_area);
        m_area->showPlayer(m_player);
    } else {
        qDebug().noquote() << QStringLiteral("Video init error: ") + failure;
        // Cleared before the deletion is scheduled, so that neither the timer nor savePosition()
        // works with a video that failed to open.
        m_video = nullptr;
        video->deleteLater();
        m_area->showError();
    }
    // Cleared before lessonReady(), so a receiver of the signal can already choose another lesson.
    m_loading = false;
    refresh();
    Q_EMIT lessonReady();

    // Each call releases only the player and video it put aside itself, so a lesson chosen during
    // this delay is not affected. The player goes before the video it was built on.
    if (!co_await OwnedDelay(this, std::chrono::milliseconds(kReleaseAfterMs))) co_return;
    const bool released = oldPlayer || oldVideo;
    delete oldPlayer.data();
    delete oldVideo.data();
    if (released) MemoryTrim::returnFreedMemory();
}

// Connects two handlers for as long as the video lives: one for a stream that breaks after
// opening, one for reaching the end and for pauses. The lesson's id is passed in because the
// current lesson may have changed by the time a handler runs.
void CourseLearningScreen::watchVideo(LessonVideo *video, qint64 lessonId) {
    QPointer<LessonVideo> watched(video);
    connect(video, &LessonVideo::stateChanged, this, [this, watched] {
        // The stream broke after it had opened: the same error, and the same retry.
        if (!watched || watched != m_video || watched->state() != LessonVideo::State::Failed || m_loading)
            return;
        if (!m_reopened) {
            // Once per lesson, the stream is opened again where it broke; the lesson put aside
            // goes as at any lesson change.
            m_reopened = true;
            m_reopenAt = watched->position();
            qDebug().noquote() << QStringLiteral("Video reopened after: ") + watched->errorText();
            playLesson(m_currentUnit, m_currentLesson);
            return;
        }
        qDebug().noquote() << QStringLiteral("Video error: ") + watched->errorText();
        // Has to come before m_video is cleared, as savePosition() does nothing without a video.
        savePosition();
        if (m_player) {
            if (m_player->isFullScreen()) m_player->leaveFullScreen();
            m_player->hide();
            m_player->deleteLater();
        }
        m_player = nullptr;
        m_video = nullptr;
        // Deleted later, not at once, because this code runs inside a signal of that very video.
        watched->deleteLater();
        m_area->showError();
    });
    // Remembers the playing state from one signal to the next. It is held by the handler, so it
    // lasts as long as the connection and each video has its own.
    auto wasPlaying = std::make_shared<bool>(false);
    connect(video, &LessonVideo::changed, this, [this, watched, wasPlaying, lessonId] {
        if (!watched) return;
        LessonVideo *video = watched.data();
        // The last half second: stop and go back to the start. Nothing is ticked by watching.
        const qint64 duration = video->duration();
        // With a margin of 500 and a duration of 60000, the end counts as reached from 59500. The
        // last condition matters for very short videos: at a duration of 400, position 0 already
        // passes the comparison, and without it a video resting at the start would be stopped and
        // rewound at every signal.
        if (video->isPrepared() && duration > 0 && video->position() >= duration - kEndMarginMs &&
            (video->isPlaying() || video->position() > 0)) {
            video->pause();
            video->seek(0);
            PlaybackMemory::instance().forget(courseKey(), lessonId);
        }
        const bool playing = video->isPlaying();
        // Acts only on the change from playing to not playing, which the timer misses because it
        // saves only while the video plays.
        if (*wasPlaying && !playing && video->isPrepared())
            PlaybackMemory::instance().setPosition(courseKey(), lessonId, video->position());
        *wasPlaying = playing;
    });
}

// Changes this page's own set and the panel at once and sends the tick afterwards. Without a
// course id the mark shows here but is not sent.
void CourseLearningScreen::toggleLesson(qint64 lessonId) {
    const bool completed = LessonTicks::flip(m_completed, lessonId);
    m_panel->setCompleted(m_completed);
    if (m_arguments.courseId) LessonTicks::send({*m_arguments.courseId, lessonId, completed});
}
