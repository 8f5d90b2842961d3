#pragma once

#include "core/routes/page.h"
#include "features/course/course_routes.h"
#include "features/course/player/lesson_player.h"
#include "features/course/player/lesson_video.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <optional>

class HoverScaleHandler;
class LearningContentPanel;
class PlayerArea;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVariantAnimation;
class TeacherAvatar;

// "/course-learning": an enrolled student watches a course. One lesson plays at a time with our
// own controls; the side panel lists the units and lessons, chooses a lesson and ticks lessons
// as done (kept by the lesson progress queue until the server has them). The page remembers
// where each lesson was left and offers to resume there.
class CourseLearningScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kWideAbove = 900;
    static constexpr int kPanelMs = 350;
    static constexpr int kReleaseAfterMs = 150;
    static constexpr int kEndMarginMs = 500;
    static constexpr int kSaveEveryMs = 5000;
    static inline const QString kBack = QStringLiteral("العودة");
    static inline const QString kTeacherRole = QStringLiteral("مدرس المادة المعتمد");
    static inline const QString kUnknownTeacher = QStringLiteral("غير معروف");
    static inline const QString kLessonTitlePrefix = QStringLiteral("الدرس ");

    explicit CourseLearningScreen(CourseRoute::LearningArguments arguments, QWidget *parent = nullptr);
    ~CourseLearningScreen() override;

    // The address a lesson's content plays from: as given, or the placeholder video when empty
    // (a relative placeholder is taken from the server's address). None unless http or https.
    static std::optional<QUrl> addressOf(const QString &content);
    // Tests: how long the video may take to open.
    static void setOpenTimeout(std::chrono::milliseconds timeout);

    // What the student does.
    QCoro::Task<> playLesson(int unit, int lesson);
    void chooseLesson(int unit, int lesson);
    void toggleLesson(qint64 lessonId);
    void setPanelOpen(bool open);
    void retry();

    int currentUnit() const { return m_currentUnit; }
    int currentLesson() const { return m_currentLesson; }
    bool isVideoLoading() const { return m_loading; }
    bool isPanelOpen() const { return m_panelOpen; }
    bool isWide() const { return m_wide; }
    const QSet<QString> &completedLessons() const { return m_completed; }
    LessonVideo *video() const { return m_video; }
    LessonPlayer *player() const { return m_player; }
    PlayerArea *playerArea() const { return m_area; }
    LearningContentPanel *panel() const { return m_panel; }
    QWidget *panelHolder() const { return m_panelHolder; }
    QToolButton *panelTab() const { return m_tab; }
    QLabel *lessonTitle() const { return m_lessonTitle; }
    QLabel *teacherName() const { return m_teacherName; }
    TeacherAvatar *avatar() const { return m_avatar; }
    QLabel *pageTitle() const { return m_title; }

Q_SIGNALS:
    // A lesson finished preparing (ready to play or failed).
    void lessonReady();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBar();
    void buildInfo();
    void arrange();
    void refresh();
    void watchVideo(LessonVideo *video, qint64 lessonId);
    void savePosition();
    // The player's keys, wherever the focus is on the page (or on the player in full screen),
    // but not in a text field: true when the player took it.
    bool playerKey(QObject *receiver, QKeyEvent *event);
    // Where the page starts: the lesson last watched in the course, else the first one.
    std::pair<int, int> startingLesson() const;
    qint64 courseKey() const { return m_arguments.courseId.value_or(0); }
    qint64 m_videoLesson = 0; // the lesson m_video plays, whatever the panel shows meanwhile

    CourseRoute::LearningArguments m_arguments;
    int m_currentUnit = 0;
    int m_currentLesson = 0;
    bool m_loading = true;
    bool m_panelOpen = true;
    bool m_wide = true;
    bool m_arranged = false;
    QSet<QString> m_completed;
    QPointer<LessonVideo> m_video;
    QPointer<LessonPlayer> m_player;
    // A stream that breaks while playing is opened again once, where it broke, before the error
    // shows: the position to reopen at, and whether this lesson's one reopening was spent.
    std::optional<qint64> m_reopenAt;
    bool m_reopened = false;
    QTimer m_saveTimer;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_wideBody = nullptr;
    QBoxLayout *m_wideColumn = nullptr;
    QWidget *m_narrowBody = nullptr;
    QBoxLayout *m_narrowColumn = nullptr;
    QBoxLayout *m_scrollColumn = nullptr;
    QScrollArea *m_scroll = nullptr;

    QWidget *m_bar = nullptr;
    HoverScaleHandler *m_back = nullptr;
    QLabel *m_backText = nullptr;
    QLabel *m_separator = nullptr;
    QLabel *m_title = nullptr;
    PlayerArea *m_area = nullptr;
    QWidget *m_info = nullptr;
    QLabel *m_lessonTitle = nullptr;
    TeacherAvatar *m_avatar = nullptr;
    QLabel *m_teacherName = nullptr;
    QWidget *m_panelHolder = nullptr;
    LearningContentPanel *m_panel = nullptr;
    QVariantAnimation *m_panelAnimation = nullptr;
    QToolButton *m_tab = nullptr;
};
