#pragma once

#include <QAbstractButton>

// The header's button that opens the user menu: the avatar, the name (in the wide layout) and a
// small down-arrow, on a faint pill under the pointer or focus.
class UserButton : public QAbstractButton {
    Q_OBJECT
public:
    UserButton(bool showName, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
