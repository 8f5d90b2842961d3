#pragma once

#include "features/shell/widgets/header_entry.h"
#include "features/shell/widgets/menu_card.h"

#include <QList>

// The menu the narrow header opens from its menu button: one row per entry, each with its icon
// in amber. Its layer finishes with the chosen entry's key.
class NarrowMenu : public MenuCard {
    Q_OBJECT
public:
    explicit NarrowMenu(const QList<HeaderEntry> &entries, QWidget *parent = nullptr);
};
