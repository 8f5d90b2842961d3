/*
 * Turns the given entries into menu rows, in list order, while it is constructed. Icons are looked
 * up by entry key, and each row reports that same key when chosen.
 */
#include "features/shell/widgets/narrow_menu.h"

#include "core/theme/app_theme.h"

#include <QHash>

NarrowMenu::NarrowMenu(const QList<HeaderEntry> &entries, QWidget *parent)
    : MenuCard(230, parent) {
    setObjectName(QStringLiteral("HeaderNarrowMenu"));
    // Static, so the table is built once and shared by later menus.
    static const QHash<QString, QString> icons = {
        {QStringLiteral("platform"), QStringLiteral("home")},
        {QStringLiteral("myCourses"), QStringLiteral("play_circle")},
        {QStringLiteral("library"), QStringLiteral("local_library")},
        {QStringLiteral("contact"), QStringLiteral("headset_mic")}};
    const ThemeColors &colors = AppTheme::instance()->colors();
    for (const HeaderEntry &entry : entries)
        addItem(entry.key, entry.text, icons.value(entry.key), colors.amber);
}
