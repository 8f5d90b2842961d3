#pragma once

#include <QList>
#include <QWidget>

#include <functional>

// Lays its widgets out in rows of equal cells, from the start edge, with a fixed width-to-height
// ratio. The number of columns and the ratio follow the width the grid is given.
class GridBox : public QWidget {
    Q_OBJECT
public:
    struct Shape {
        int columns = 1;
        qreal aspectRatio = 1; // width / height of a cell
    };
    using ShapeRule = std::function<Shape(int width)>;

    explicit GridBox(ShapeRule rule, int spacing, QWidget *parent = nullptr);

    void addCell(QWidget *cell);
    const QList<QWidget *> &cells() const { return m_cells; }
    void setSpacing(int spacing);
    void setShapeRule(ShapeRule rule);
    Shape shape() const { return m_rule(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    int cellWidth(int width, const Shape &shape) const;

    ShapeRule m_rule;
    int m_spacing;
    QList<QWidget *> m_cells;
};
