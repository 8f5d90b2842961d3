#pragma once

#include <QWidget>

// The user menu's heading: a band of the primary blue with the avatar, name and phone. Takes
// neither clicks nor focus.
class UserMenuHeading : public QWidget {
    Q_OBJECT
public:
    explicit UserMenuHeading(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
