#pragma once

#include <QtGlobal>

class QWidget;

namespace CardPainting {

// Paints the whole of `widget` as a raised card of the theme: the surface colour with a thin
// border, corners of `radius`. Called from the widget's paintEvent.
void paintSurface(QWidget *widget, qreal radius);

} // namespace CardPainting
