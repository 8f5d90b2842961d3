#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// The window's message bar at the bottom edge: one short line of plain text on a dark band, for
// the outcome of a small action (saved, copied). A new message replaces the one shown. It lives
// in the overlay host's notice layer, so it outlasts the page that showed it, and is announced to
// screen readers without taking the focus.
class BottomMessageBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 560;
    static constexpr int kBottomMargin = 24;

    // Shows `message` for `displayMs` in the window of `context`.
    static void showMessage(QWidget *context, const QString &message, int displayMs);
    // The message shown in the window of `context` (the root window when null), if any.
    static QStringList visibleMessages(QWidget *context = nullptr);
    // Tests keep messages up longer than the program would; 0 or less restores the given times.
    static void setMinimumDisplayDuration(int ms);

    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    BottomMessageBar(const QString &message, QWidget *noticeLayer);
    void place();

    QString m_message;
};
