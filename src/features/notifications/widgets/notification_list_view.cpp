/*
 * A list that sizes itself to its rows and reports a pull past its top. The owner sets a maximum
 * height, and the list adds up row heights until that is passed and fixes its own height to the
 * smaller of the two. Mouse and wheel events are watched on their way to the base view, which
 * still receives them.
 */
#include "features/notifications/widgets/notification_list_view.h"

#include "features/notifications/widgets/notification_item_delegate.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

NotificationListView::NotificationListView(QWidget *parent)
    : QListView(parent) {
    setObjectName(QStringLiteral("NotificationList"));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setMouseTracking(true);
    viewport()->setCursor(Qt::PointingHandCursor);
    setItemDelegate(new NotificationItemDelegate(this));
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void NotificationListView::setMaxHeight(int height) {
    // Never under 80, however small the window is.
    m_maxHeight = std::max(80, height);
    fitHeight();
}

int NotificationListView::contentHeight() const {
    if (!model()) return 0;
    // Only as far as the tallest the list may be: past that it scrolls anyway.
    int total = 0;
    // Stops once the total passes the maximum, so a long list has only its first rows measured.
    for (int row = 0, rows = model()->rowCount(); row < rows && total <= m_maxHeight; ++row)
        total += sizeHintForRow(row);
    return total;
}

void NotificationListView::fitHeight() {
    const int height = std::min(contentHeight() + 2 * frameWidth(), m_maxHeight);
    // The second test catches a list that happens to have the right height but is not fixed to it
    // yet, which a layout could still stretch.
    if (height != this->height() || minimumHeight() != maximumHeight()) setFixedHeight(height);
}

bool NotificationListView::viewportEvent(QEvent *event) {
    // Also true when all rows fit and there is nothing to scroll.
    const bool atTop = verticalScrollBar()->value() == verticalScrollBar()->minimum();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A press counts as a pull only if it starts at the top; -1 means no pull is under way.
        m_dragStartY = atTop ? int(static_cast<QMouseEvent *>(event)->position().y()) : -1;
        break;
    case QEvent::MouseMove:
        if (m_dragStartY >= 0 && atTop &&
            static_cast<QMouseEvent *>(event)->position().y() - m_dragStartY > kPullDistance) {
            // Ends this pull, so one long drag asks once and a new press is needed for the next.
            m_dragStartY = -1;
            Q_EMIT pulledDown();
        }
        break;
    case QEvent::MouseButtonRelease:
        m_dragStartY = -1;
        break;
    case QEvent::Wheel: {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (atTop && delta > 0) {
            // Upward turns at the top add up to 240, two notches of a common 120-unit wheel. A
            // downward turn, or one made away from the top, starts the sum again.
            m_wheelPull += delta;
            if (m_wheelPull >= 240) {
                m_wheelPull = 0;
                Q_EMIT pulledDown();
            }
        } else {
            m_wheelPull = 0;
        }
        break;
    }
    default:
        break;
    }
    return QListView::viewportEvent(event);
}
