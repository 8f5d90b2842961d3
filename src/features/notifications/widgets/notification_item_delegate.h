#pragma once

#include <QHash>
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

private:
    // A row's height depends only on its text and the width: laid out once per width, not at every
    // ask (a view asks several times per row while it lays out).
    mutable int m_measuredWidth = -1;
    mutable QHash<QString, int> m_heights; // the body, after a mark of the title's weight
};
