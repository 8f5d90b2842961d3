#pragma once

#include <QPoint>

class QWidget;

// Where the header opens the notification panel: at the top centre of the window, just under the
// header, as wide as the panel wants but never closer than 8 to the window's sides.
struct NotificationPanelPlacement {
    int width = 0;
    // The panel's start-edge corner in the window's coordinates (its right edge in right to left),
    // as OverlayHost::showPopupAt takes it.
    QPoint origin;

    static NotificationPanelPlacement under(const QWidget *header, Qt::LayoutDirection direction);
};
