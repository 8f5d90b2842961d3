#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;

// Six one-digit boxes, always laid out left to right (box 0 at the left) whatever the page's
// direction. A digit typed into a box, empty or filled, takes its place and moves the focus on;
// emptying a box, or Backspace in an empty one, moves it back. Pasted or dropped text keeps its
// digits: a whole code fills all six boxes from the first, fewer digits fill from the box on.
class OtpCodeInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLength = 6;
    static constexpr int kBoxSize = 60;
    static constexpr int kSpacing = 8;
    static inline const QString kPasteText = QStringLiteral("لصق");

    explicit OtpCodeInput(QWidget *parent = nullptr);

    // The box texts joined in box order.
    QString code() const;
    QLineEdit *box(int index) const { return m_boxes.value(index); }

    // Puts the digits of `text` (Arabic-Indic digits read as their ASCII forms, anything else
    // left out) into the boxes as a paste into box `index` would.
    void enterText(int index, const QString &text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Enter pressed in a box.
    void submitted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void boxEdited(int index, const QString &text);
    void showContextMenu(int index, const QPoint &globalPos);
    void focusBox(int index);
    void restyle();

    QList<QLineEdit *> m_boxes;
};
