#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in lines that wrap onto the next one when the width runs out. The first item
// of a line sits at the reading start (the right edge in right-to-left widgets); lines are either
// pushed to that start or centred. Items keep their size hint's width (capped at the line; an item
// whose widget expands horizontally takes the whole line), take their height for that width, and
// every item of a line gets the line's height.
class FlowLayout : public QLayout {
public:
    enum class Lines { Start, Centred };

    explicit FlowLayout(QWidget *parent = nullptr, int horizontalSpacing = 16, int verticalSpacing = 16,
                        Lines lines = Lines::Start);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_hSpacing;
    int m_vSpacing;
    Lines m_lines;
};
