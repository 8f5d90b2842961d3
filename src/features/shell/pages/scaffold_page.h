#pragma once

#include "core/routes/page.h"
#include "features/shell/pages/width_classes.h"

#include <QList>
#include <QMargins>

class CustomFooter;
class CustomHeader;
class FocusInView;
class QScrollArea;
class QVBoxLayout;

// The frame of a content page: the header on top, then one vertical scroll holding a centred
// column (at most `maxContentWidth` wide, inside `insets`) and the footer, which sits at the
// bottom of the window when the content is short. A page puts its content into column(), and
// full-width bands (a banner, a contact strip) above or below the column with addBand().
//
// The page declares where its layout changes (`widthSteps`, ascending); widthClass() is the number
// of steps the measured width has reached, and widthClassChanged() tells when that changes. The
// measured width is the scroll's viewport (the body) or the window, as the page's design says.
class ScaffoldPage : public Page {
    Q_OBJECT
public:
    enum class Measure { Body, Window };
    enum class Band { AboveColumn, BelowColumn };

    struct Options {
        bool platformHeader = false;
        bool chrome = true; // false: no page header and no footer (a page shown inside another frame)
        int maxContentWidth = 1000;
        QMargins insets{16, 24, 16, 24};
        int spacing = 24;
        int footerGap = 0;     // the least room between the content and the footer
        QList<int> widthSteps; // widths (inclusive) where the next width class begins
        Measure measure = Measure::Body;
    };

    explicit ScaffoldPage(const Options &options, QWidget *parent = nullptr);
    ~ScaffoldPage() override;

    CustomHeader *header() const { return m_header; }
    CustomFooter *footer() const { return m_footer; }
    QScrollArea *scrollArea() const { return m_scroll; }
    QWidget *column() const { return m_column; }
    QVBoxLayout *columnLayout() const { return m_columnLayout; }

    // A full-width widget above the column (in the order added) or below it, before the footer.
    void addBand(QWidget *band, Band where);

    int widthClass() const { return m_widths.widthClass(); }
    // The width the classes are measured on (body or window), as last seen.
    int measuredWidth() const { return m_widths.width(); }

    // The controls Tab reaches, in the order it reaches them: the header's, the content's, then
    // the footer's, whenever each was built.
    QList<QWidget *> tabOrder() const;
    void takeArrivalFocus() override;

Q_SIGNALS:
    void widthClassChanged(int widthClass);
    // The measured width changed (every resize, not only across a step).
    void measuredWidthChanged(int width);

protected:
    // The theme's colours changed; pages that build colours into their widgets rebuild them here.
    virtual void themeChanged() {}

    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void measure();
    void keepFocusInView(QWidget *focused);

    Options m_options;
    CustomHeader *m_header = nullptr;
    CustomFooter *m_footer = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    int m_columnIndex = 0; // the column's place in the body layout
    WidthClasses m_widths;
    QMetaObject::Connection m_focusWatch;
    FocusInView *m_focusInView = nullptr;
};
