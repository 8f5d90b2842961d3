/*
 * Works out a panel's width and top corner from the header's current place in its window. The
 * result is a snapshot, so a resized window needs a new call.
 */
#include "features/shell/widgets/notification_panel_placement.h"

#include "features/notifications/widgets/notification_overlay.h"

#include <QWidget>

#include <algorithm>

NotificationPanelPlacement NotificationPanelPlacement::under(const QWidget *header,
                                                             Qt::LayoutDirection direction) {
    const QWidget *window = header->window();
    NotificationPanelPlacement placement;
    placement.width = std::min(NotificationOverlay::kWidth, window->width() - 16);
    const int top = header->mapTo(window, QPoint(0, header->height())).y();
    // For a window 1000 wide and a panel 400 wide, x is 700 (the right edge) in right to left,
    // otherwise 300.
    const int x = direction == Qt::RightToLeft ? (window->width() + placement.width) / 2
                                               : (window->width() - placement.width) / 2;
    placement.origin = QPoint(x, top);
    return placement;
}
