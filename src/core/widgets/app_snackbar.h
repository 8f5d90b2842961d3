#pragma once

#include <QColor>
#include <QEasingCurve>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QVariantAnimation;

// One top notice: a rounded band in the notice's colour with a white icon and white bold text,
// dropping in from above with an elastic settle and leaving on its own schedule.
class TopSnackBarWidget : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Error, Success, Info };

    TopSnackBarWidget(Kind kind, const QString &message, QWidget *noticeLayer);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    QColor colour() const;
    bool isLeaving() const { return m_leaving; }

    // Drops in, then leaves `displayMs` after now.
    void start(int displayMs);

    static constexpr int kMaxWidth = 400;
    static constexpr int kTopMargin = 16;
    static constexpr int kEntranceMs = 600;
    static constexpr int kExitMs = 250;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void leave();
    int restingY() const { return kTopMargin; }
    int hiddenY() const { return kTopMargin - 2 * height(); }
    void slide(int toY, int ms, const QEasingCurve &curve, std::function<void()> done);

    Kind m_kind;
    QString m_message;
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QPointer<QVariantAnimation> m_animation;
    qreal m_y = 0;
    bool m_leaving = false;
};

// Short notices at the top of the window (error, success, information). They live in the window's
// overlay host above every page and dialog, so they outlast the page that showed them. Notices
// shown in quick succession stack in the same place, the latest on top; each leaves 3 s after it
// appeared. `context` is any widget of the window; without one the root window is used.
class AppSnackbar {
public:
    static void showError(QWidget *context, const QString &message);
    static void showSuccess(QWidget *context, const QString &message);
    static void showInfo(QWidget *context, const QString &message);
    static void showError(const QString &message) { showError(nullptr, message); }
    static void showSuccess(const QString &message) { showSuccess(nullptr, message); }
    static void showInfo(const QString &message) { showInfo(nullptr, message); }

    static constexpr int kDisplayMs = 3000;
    // Tests shorten or lengthen the display time; 0 or less restores the default.
    static void setDisplayDuration(int ms);
    static int displayDuration();

    // The notices of the window of `context` (the root window when null), bottom to top.
    static QList<TopSnackBarWidget *> notices(QWidget *context = nullptr);
    // Their messages, bottom to top.
    static QStringList visibleMessages(QWidget *context = nullptr);

private:
    static void show(QWidget *context, TopSnackBarWidget::Kind kind, const QString &message);
};
