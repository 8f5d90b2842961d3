#pragma once

#include "features/shell/widgets/menu_card.h"

#include <QCoroTask>

// The signed-in user's menu: the heading, the profile, the student's courses and card purchase
// requests (not for an instructor) and sign-out. Its layer finishes with the chosen row's key.
class UserMenu : public MenuCard {
    Q_OBJECT
public:
    explicit UserMenu(QWidget *parent = nullptr);

    // Does what the row `choice` stands for, through the root page stack and the signed-in state
    // only: whoever opened the menu may be gone by the time it ends (sign-out replaces every page).
    static QCoro::Task<> act(QString choice);
};
