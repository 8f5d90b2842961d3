#pragma once

#include <QStyledItemDelegate>

// Draws one notification row: a faint blue tint when unread, the bell in a round bubble (blue
// when unread, grey when read), the title (bold when unread) with the date text at the far end,
// the body in two lines at most, and a divider under every row but the last.
class NotificationItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The row's inner margin at the start and end; the panel lines its title up with it.
    static constexpr int kPadX = 16;

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
