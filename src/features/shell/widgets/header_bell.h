#pragma once

#include <QAbstractButton>

// The bell: the notification icon with a red badge holding the unread count when it is above 0.
class HeaderBell : public QAbstractButton {
    Q_OBJECT
public:
    explicit HeaderBell(QWidget *parent = nullptr);
    void setCount(int count);
    int count() const { return m_count; }
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
};
