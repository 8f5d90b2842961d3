/*
 * Wraps widgets into lines with one routine, arrange, that both measures and places them. Qt asks
 * for a height at a given width and arrange runs without touching the items; when setGeometry
 * arrives the same pass runs again and moves them, so the measured height and the real one agree.
 * The layout owns its items from addItem until takeAt hands them back.
 */
#include "core/widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

FlowLayout::FlowLayout(QWidget *parent, int horizontalSpacing, int verticalSpacing, Lines lines)
    : QLayout(parent)
    , m_hSpacing(horizontalSpacing)
    , m_vSpacing(verticalSpacing)
    , m_lines(lines) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // QLayout leaves its items to the subclass, so each is taken out and deleted here while
    // m_items still exists.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) {
    m_items.append(item);
}

QLayoutItem *FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) return nullptr;
    return m_items.takeAt(index);
}

void FlowLayout::setGeometry(const QRect &rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// The widest and the tallest item, not the wrapped height; that comes from heightForWidth.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int FlowLayout::arrange(const QRect &rect, bool apply) const {
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    // At least 1, so that margins wider than the rect still leave a positive cap for the item
    // widths.
    const int available = std::max(1, area.width());
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int y = area.y();
    qsizetype i = 0;
    bool first = true;
    while (i < m_items.size()) {
        QList<QLayoutItem *> line;
        QList<int> widths;
        int used = 0;
        int lineHeight = 0;
        for (; i < m_items.size(); ++i) {
            QLayoutItem *item = m_items.at(i);
            if (item->isEmpty()) continue;
            const bool fill =
                item->widget() && item->widget()->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding;
            const int w = fill ? available : std::min(available, item->sizeHint().width());
            const int h = item->hasHeightForWidth()
                              ? std::max(item->heightForWidth(w), item->minimumSize().height())
                              : item->sizeHint().height();
            // With 300 available and spacing 16, three items of 120 need 120, 256, then 392: the
            // third breaks the line and, since i has not moved past it, opens the next.
            const int needed = line.isEmpty() ? w : used + m_hSpacing + w;
            if (!line.isEmpty() && needed > available) break;
            used = needed;
            line.append(item);
            widths.append(w);
            lineHeight = std::max(lineHeight, h);
        }
        // Only empty (hidden) items were left: they add neither a line nor spacing.
        if (line.isEmpty()) break;
        if (!first) y += m_vSpacing;
        first = false;
        if (apply) {
            const int free = available - used;
            // Placed left to right; in right-to-left the line's first item goes last, at the right.
            int x = area.x() + (m_lines == Lines::Centred ? free / 2 : (rtl ? free : 0));
            for (qsizetype k = 0; k < line.size(); ++k) {
                const qsizetype index = rtl ? line.size() - 1 - k : k;
                line.at(index)->setGeometry(QRect(x, y, widths.at(index), lineHeight));
                x += widths.at(index) + m_hSpacing;
            }
        }
        y += lineHeight;
    }
    return y - rect.y() + margins.bottom();
}
