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
// border, or the brand colour's ring when the card has the keyboard focus.
void paintRaised(QPainter &painter, const QPainterPath &shape, bool hovered, bool focused);

// Grows the painter's coordinates by `scale` about the centre of `rect` (a card under the pointer).
void scaleAbout(QPainter &painter, const QRectF &rect, qreal scale);

// Draws `image` into `target`, cropped from its centre so that it covers the whole target.
void drawCover(QPainter &painter, const QRectF &target, const QImage &image);

} // namespace CardPainting
