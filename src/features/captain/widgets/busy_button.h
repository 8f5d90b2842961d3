#pragma once

#include <QPushButton>
#include <QString>

class SpinnerRing;

// A page's main filled button whose action runs for a while: while busy it turns grey, shows a
// white spinner (and a busy text, when it has one) and ignores presses. It keeps the keyboard focus
// meanwhile, which a disabled button would lose.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    BusyButton(const QString &text, const QString &busyText = {}, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The icon shown when not busy.
    void setIdleIcon(const QIcon &icon);
    // The icon and label at the reading start instead of centred (a row of actions).
    void setStartAligned(bool start);

Q_SIGNALS:
    // Pressed (click, Enter or Space) while not busy.
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeSpinner();
    // Where the icon (or the spinner) and the text go: centred together, the icon at the reading
    // start. (The style's own right-to-left placement splits them apart on a wide button.)
    struct Parts {
        QRect icon;
        QRect text;
    };
    Parts parts(int iconWidth, const QString &label) const;

    QString m_text;
    QString m_busyText;
    QIcon m_icon;
    bool m_busy = false;
    bool m_startAligned = false;
    SpinnerRing *m_spinner = nullptr;
};
