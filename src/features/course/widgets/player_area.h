#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class LessonPlayer;
class QLabel;
class QPushButton;
class QStackedLayout;
class SpinnerRing;

// Where the lesson plays, on black: the preparing spinner, the error with a retry button, the
// "no lesson" text, or the player. Also shows the short "resuming from" notice over the picture.
class PlayerArea : public QWidget {
    Q_OBJECT
public:
    static inline const QString kPreparing = QStringLiteral("جاري تجهيز مشغل الفيديو...");
    static inline const QString kVideoError = QStringLiteral("تعذر تحميل الفيديو، يرجى المحاولة لاحقاً");
    static inline const QString kNoLesson = QStringLiteral("لا يوجد درس متاح");
    static inline const QString kRetry = QStringLiteral("إعادة المحاولة");
    static inline const QString kFromStart = QStringLiteral("من البداية");
    static constexpr int kNoticeMs = 6000;

    enum class Showing { Loading, Error, NoLesson, Player };

    explicit PlayerArea(QWidget *parent = nullptr);

    void showLoading();
    void showError();
    void showNoLesson();
    // Shows `player` (which the area now holds) in place of what was shown.
    void showPlayer(LessonPlayer *player);
    Showing showing() const { return m_showing; }

    // "يُستأنف من 12:34" with a "من البداية" button that runs `fromStart`.
    void showResumeNotice(qint64 ms, std::function<void()> fromStart);
    QWidget *resumeNotice() const { return m_notice; }
    QLabel *resumeText() const { return m_noticeText; }
    QPushButton *fromStartButton() const { return m_fromStart; }
    QPushButton *retryButton() const { return m_retry; }
    QLabel *message() const { return m_message; }

Q_SIGNALS:
    void retryRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeNotice();

    Showing m_showing = Showing::Loading;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_status = nullptr;
    SpinnerRing *m_spinner = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_notice = nullptr;
    QLabel *m_noticeText = nullptr;
    QPushButton *m_fromStart = nullptr;
    QTimer m_noticeTimer;
    std::function<void()> m_fromStartAction;
};
