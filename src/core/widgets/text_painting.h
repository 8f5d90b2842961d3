#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Text for painted cards and list rows: wrapped to the rectangle's width, at most `maxLines`
// lines, the last one cut with an ellipsis, aligned to the start of the line.
namespace TextPainting {

// Draws and returns the height used. Lines that do not fit the rectangle's height are dropped.
qreal drawElided(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, int maxLines,
                 const QColor &color, Qt::LayoutDirection direction);

// The height the text would take at `width`, with the same rules.
qreal heightFor(const QString &text, const QFont &font, qreal width, int maxLines);

} // namespace TextPainting
