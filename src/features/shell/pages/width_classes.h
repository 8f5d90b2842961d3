#pragma once

#include <QList>

// Where a page's layout changes: the width it is measured on and the number of steps (widths,
// ascending, inclusive) that width has reached. Shared by the content and the instructor pages.
class WidthClasses {
public:
    struct Change {
        bool width = false;      // the width changed
        bool widthClass = false; // the class changed, or this is the first measure
    };

    explicit WidthClasses(QList<int> steps)
        : m_steps(std::move(steps)) {}

    Change update(int width) {
        if (width == m_width) return {};
        const bool first = m_width < 0;
        m_width = width;
        int widthClass = 0;
        for (const int step : m_steps)
            if (width >= step) ++widthClass;
        const bool classChanged = first || widthClass != m_class;
        m_class = widthClass;
        return {true, classChanged};
    }

    int widthClass() const { return m_class; }
    int width() const { return m_width; } // -1 until first measured

private:
    QList<int> m_steps;
    int m_class = 0;
    int m_width = -1;
};
