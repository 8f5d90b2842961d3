#pragma once

#include "core/routes/page.h"
#include "features/shell/pages/width_classes.h"

#include <QList>
#include <QMargins>

class FocusInView;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// What surrounds a page and can take the focus when Tab leaves the page (the dashboard frame).
class FocusSurroundings {
public:
    virtual ~FocusSurroundings() = default;
    // Takes the focus at its first (next) or last control; false when it has none to offer.
    virtual bool takeFocusFromPage(bool next) = 0;
};

// The base of the instructor pages, shown inside the dashboard frame: no site header or footer, one
// vertical scroll holding the page's column, width classes, theme changes, and a refresh that the
// page implements (F5, Ctrl+R, or pulling past the top of the scroll with the wheel).
//
// Tab walks the page's controls in visual order (top to bottom, then from the start edge); past the
// last or before the first it hands the focus to the frame around the page (the sidebar).
class DashboardPage : public Page {
    Q_OBJECT
public:
    enum class Measure { Body, Window };

    struct Options {
        int maxContentWidth = 1600;
        QMargins insets{24, 24, 24, 32};
        int spacing = 24;
        QList<int> widthSteps; // widths (inclusive) where the next width class begins
        Measure measure = Measure::Window;
    };

    // The wheel travel (in eighths of a degree) pulled past the top that asks for a refresh.
    static constexpr int kPullToRefresh = 360;

    explicit DashboardPage(const Options &options, QWidget *parent = nullptr);
    ~DashboardPage() override;

    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *column() const { return m_column; }
    QVBoxLayout *columnLayout() const { return m_columnLayout; }

    int widthClass() const { return m_widths.widthClass(); }
    int measuredWidth() const { return m_widths.width(); }

    // The controls Tab reaches, in visual order.
    QList<QWidget *> tabOrder() const;
    void takeArrivalFocus() override;
    // Focus on the last control (arriving backwards from the frame).
    void focusLast();

    // What F5, Ctrl+R and a pull at the top do.
    virtual void refresh() {}

Q_SIGNALS:
    void widthClassChanged(int widthClass);
    void measuredWidthChanged(int width);

protected:
    virtual void themeChanged() {}

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void measure();
    void keepFocusInView(QWidget *focused);
    bool pulled(int delta);

    Options m_options;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    QTimer *m_pullReset = nullptr;
    int m_pull = 0;
    WidthClasses m_widths;
    QMetaObject::Connection m_focusWatch;
    FocusInView *m_focusInView = nullptr;
};
