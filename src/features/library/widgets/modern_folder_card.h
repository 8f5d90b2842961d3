#pragma once

#include "core/widgets/card_grid_view.h"

#include <QRect>
#include <QString>

class QPainter;

// One card of a library folder: the kind's picture (folder or PDF) with a forward arrow at the
// row's other end, the title (two lines at most), a one-line caption, and a faint outline of
// the kind in the bottom corner. Painted, not built from widgets, so that a folder of hundreds
// of entries stays one widget (a CardGridView with FolderCardPainter).
namespace ModernFolderCard {

struct Data {
    QString title;
    QString caption;
    bool isFile = false;
};

// `scale` grows the card about its centre (1.03 under the pointer).
//
// Everything but the text is the same for every card of a size, kind and state: it is drawn once
// into a shared picture and copied from there (a scroll step paints a strip of cards).
void paint(QPainter &painter, const QRect &rect, const Data &data, qreal scale, bool hovered, bool focused,
           Qt::LayoutDirection direction);

// Tests compare the cards copied from the shared pictures with cards drawn wholly in place.
void setSharedPicturesEnabled(bool enabled);

} // namespace ModernFolderCard

// Draws a library folder's cards (LibraryGridModel rows) and their loading stand-ins.
class FolderCardPainter : public CardPainter {
public:
    static constexpr int kSpacing = 20;

    void paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
                   const State &state) const override;
    void paintPlaceholder(QPainter &painter, const QRect &rect, Qt::LayoutDirection direction) const override;
};
