/*
 * Wraps text with a QTextLayout and paints the resulting lines one below the other. Both public
 * functions take their lines from layoutLines(), so measuring and drawing break the text at the
 * same places. heightFor() knows no rectangle height, so its result can exceed what drawElided()
 * returns for a short rectangle.
 */
#include "core/widgets/text_painting.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace TextPainting {

namespace {

struct Line {
    QString text;
    bool cut = false;
};

QList<Line> layoutLines(const QString &text, const QFont &font, qreal width, int maxLines) {
    QList<Line> lines;
    if (text.isEmpty() || width <= 0 || maxLines <= 0) return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // With maxLines 2, the second line starts here with one line stored (1 == 2 - 1) and takes
        // everything from its start, not only what fits.
        if (lines.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text, cut to fit.
            const QString rest = text.mid(line.textStart()).simplified();
            // simplified() turns line breaks into spaces, so the remainder can be drawn as one
            // line.
            const QString cut = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            lines.append({cut, cut != rest});
            break;
        }
        lines.append({text.mid(line.textStart(), line.textLength()).trimmed(), false});
    }
    layout.endLayout();
    return lines;
}

} // namespace

qreal drawElided(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, int maxLines,
                 const QColor &color, Qt::LayoutDirection direction) {
    const QFontMetricsF metrics(font);
    const qreal lineHeight = metrics.height();
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    qreal y = rect.top();
    for (const Line &line : layoutLines(text, font, rect.width(), maxLines)) {
        // The first line is drawn even in a rectangle that is too low for it. With 20-high lines
        // and one pixel of tolerance, a height of 39 holds two lines, while 38 holds one.
        if (y + lineHeight > rect.bottom() + 1 && y > rect.top()) break;
        const QRectF lineRect(rect.left(), y, rect.width(), lineHeight);
        painter.setLayoutDirection(direction);
        // AlignAbsolute stops Qt from mirroring left and right a second time under a right-to-left
        // painter.
        painter.drawText(lineRect,
                         int(Qt::AlignVCenter | Qt::AlignAbsolute |
                             (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)),
                         line.text);
        y += lineHeight;
    }
    painter.restore();
    return y - rect.top();
}

qreal heightFor(const QString &text, const QFont &font, qreal width, int maxLines) {
    return layoutLines(text, font, width, maxLines).size() * QFontMetricsF(font).height();
}

} // namespace TextPainting
