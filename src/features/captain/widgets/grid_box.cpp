/*
 * Places its cells by hand instead of using a QLayout. The shape rule maps a width to columns and
 * an aspect ratio; heightForWidth() and place() both derive cell sizes from it with the same
 * rounding, so the reported height fits the placed rows. Changes to cells, spacing or rule both
 * announce new geometry and place again.
 */
#include "features/captain/widgets/grid_box.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

GridBox::GridBox(ShapeRule rule, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_rule(std::move(rule))
    , m_spacing(spacing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Takes the cell over as a child.
void GridBox::addCell(QWidget *cell) {
    cell->setParent(this);
    m_cells.append(cell);
    cell->show();
    updateGeometry();
    place();
}

void GridBox::setSpacing(int spacing) {
    if (spacing == m_spacing) return;
    m_spacing = spacing;
    updateGeometry();
    place();
}

void GridBox::setShapeRule(ShapeRule rule) {
    // An empty rule is ignored, since calling it would throw.
    if (rule) m_rule = std::move(rule);
    updateGeometry();
    place();
}

// Width 600, 3 columns and spacing 12 give (600 - 24) / 3 = 192.
int GridBox::cellWidth(int width, const Shape &shape) const {
    const int columns = std::max(1, shape.columns);
    return std::max(0, (width - (columns - 1) * m_spacing) / columns);
}

int GridBox::heightForWidth(int width) const {
    const Shape shape = m_rule(width);
    const int columns = std::max(1, shape.columns);
    // Rounds up: 5 cells in 3 columns need 2 rows.
    const int rows = int((m_cells.size() + columns - 1) / columns);
    if (rows == 0) return 0;
    const int cellHeight =
        int(std::lround(cellWidth(width, shape) / std::max<qreal>(0.1, shape.aspectRatio)));
    return rows * cellHeight + (rows - 1) * m_spacing;
}

QSize GridBox::sizeHint() const {
    const int w = width() > 0 ? width() : 600;
    return {w, heightForWidth(w)};
}

QSize GridBox::minimumSizeHint() const {
    return {0, 0};
}

void GridBox::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place();
    // Height depends on width alone.
    if (event->oldSize().width() != event->size().width()) updateGeometry();
}

void GridBox::place() {
    const Shape shape = m_rule(width());
    const int columns = std::max(1, shape.columns);
    const int cell = cellWidth(width(), shape);
    const int cellHeight = int(std::lround(cell / std::max<qreal>(0.1, shape.aspectRatio)));
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < m_cells.size(); ++i) {
        const int row = i / columns, column = i % columns;
        const int offset = column * (cell + m_spacing);
        // Right to left, column 0 touches the right edge.
        const int x = rightToLeft ? width() - offset - cell : offset;
        m_cells[i]->setGeometry(x, row * (cellHeight + m_spacing), cell, cellHeight);
    }
}
