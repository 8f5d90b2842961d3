#pragma once

#include <QRectF>
#include <QtGlobal>

class QImage;
class QPainter;
class QPainterPath;
class QWidget;

namespace CardPainting {

// Paints the whole of `widget` as a raised card of the theme: the surface colour with a thin
// border, corners of `radius`. Called from the widget's paintEvent.
void paintSurface(QWidget *widget, qreal radius);

// A painted card's body: a soft shadow (deeper under the pointer), the surface colour and a thin
// border. The keyboard focus ring is not drawn here but round the finished card (CardGridView
// does, with paintFocusRing).
void paintRaised(QPainter &painter, const QPainterPath &shape, bool hovered, bool focused);

// The keyboard focus ring of a painted card (`card`, corners of `radius`): FocusIndicator's
// width, just outside the card, in the colour that stands out from the page.
void paintFocusRing(QPainter &painter, const QRectF &card, qreal radius);

// Grows the painter's coordinates by `scale` about the centre of `rect` (a card under the pointer).
void scaleAbout(QPainter &painter, const QRectF &rect, qreal scale);

// Draws `image` into `target`, cropped from its centre so that it covers the whole target.
void drawCover(QPainter &painter, const QRectF &target, const QImage &image);

} // namespace CardPainting
