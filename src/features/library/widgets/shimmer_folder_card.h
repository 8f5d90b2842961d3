#pragma once

#include <QRect>

class QPainter;

// The loading stand-in of a folder card: the card's shape with grey blocks where its picture,
// title and caption go (a 50 by 50 square, bars of 140 by 24 and 90 by 16), under the shared
// moving sheen. Painted by CardGridView, which keeps the sheen's clock running while shown.
namespace ShimmerFolderCard {

void paint(QPainter &painter, const QRect &rect, Qt::LayoutDirection direction);

} // namespace ShimmerFolderCard
