#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;

// Six one-digit boxes, always laid out left to right (box 0 at the left) whatever the page's
// direction. A digit moves the focus to the next box; emptying a box moves it back.
class OtpCodeInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLength = 6;
    static constexpr int kBoxSize = 60;
    static constexpr int kSpacing = 8;

    explicit OtpCodeInput(QWidget *parent = nullptr);

    // The box texts joined in box order.
    QString code() const;
    QLineEdit *box(int index) const { return m_boxes.value(index); }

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
    void focusBox(int index);
    void restyle();

    QList<QLineEdit *> m_boxes;
};
