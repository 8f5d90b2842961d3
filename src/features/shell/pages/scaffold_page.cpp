#include "features/shell/pages/scaffold_page.h"

#include "core/theme/app_theme.h"
#include "core/widgets/focus_in_view.h"
#include "core/widgets/offline_band.h"
#include "features/shell/widgets/custom_footer.h"
#include "features/shell/widgets/custom_header.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kFocusMargin = 24; // room kept around a control scrolled into view

} // namespace

ScaffoldPage::ScaffoldPage(const Options &options, QWidget *parent)
    : Page(parent)
    , m_options(options)
    , m_widths(options.widthSteps) {
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    m_header = new CustomHeader(options.platformHeader, this);
    page->addWidget(m_header);
    page->addWidget(new OfflineBand(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("PageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll is a frame, not a control: Tab goes from the header straight into the content,
    // and the wheel, the scroll bar and the keys of the focused control still move it.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->installEventFilter(this);
    page->addWidget(m_scroll, 1);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("PageBody"));
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);

    // The column: as wide as the body up to its maximum, centred by the stretches either side.
    auto *centring = new QHBoxLayout;
    centring->setContentsMargins(0, 0, 0, 0);
    centring->setSpacing(0);
    m_column = new QWidget(body);
    m_column->setObjectName(QStringLiteral("PageColumn"));
    m_column->setMaximumWidth(options.maxContentWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(options.insets);
    m_columnLayout->setSpacing(options.spacing);
    centring->addStretch(0);
    centring->addWidget(m_column, 1);
    centring->addStretch(0);
    m_bodyLayout->addLayout(centring);
    m_columnIndex = 0;

    if (options.footerGap > 0) m_bodyLayout->addSpacing(options.footerGap);
    m_bodyLayout->addStretch(1); // the footer sits at the bottom of a short page
    m_footer = new CustomFooter(body);
    m_bodyLayout->addWidget(m_footer);
    m_scroll->setWidget(body);
    if (!options.chrome) {
        m_header->hide();
        m_footer->hide();
    }

    connect(AppTheme::instance(), &AppTheme::changed, this, [this] { themeChanged(); });
    m_focusInView = new FocusInView(m_scroll, kFocusMargin, this);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget *, QWidget *now) { keepFocusInView(now); });
}

ScaffoldPage::~ScaffoldPage() {
    // The focus moves while the widgets beneath are torn down, after this part of the page is gone.
    disconnect(m_focusWatch);
}

void ScaffoldPage::addBand(QWidget *band, Band where) {
    band->setParent(m_scroll->widget());
    if (where == Band::AboveColumn) {
        m_bodyLayout->insertWidget(m_columnIndex, band);
        ++m_columnIndex;
    } else {
        // Below the column and the bands already there, before the footer's gap and stretch.
        int index = m_columnIndex + 1;
        while (index < m_bodyLayout->count() && m_bodyLayout->itemAt(index)->widget() &&
               m_bodyLayout->itemAt(index)->widget() != m_footer)
            ++index;
        m_bodyLayout->insertWidget(index, band);
    }
}

QList<QWidget *> ScaffoldPage::tabOrder() const {
    // Content rebuilt after a load joins the window's focus chain at its end, behind the footer:
    // the chain is sorted into the page's three regions, keeping its order within each.
    QList<QWidget *> regions[3];
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) || !w->isVisibleTo(this) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        const int region = m_header->isAncestorOf(w) ? 0 : m_footer->isAncestorOf(w) ? 2 : 1;
        regions[region].append(w);
    }
    // The content's sections stack down the page; a section built later (after its data came)
    // still comes in its place. Within a section the chain's order stays.
    const QWidget *body = m_column->parentWidget();
    const auto sectionTop = [this, body](const QWidget *w) {
        const QWidget *section = w;
        while (section->parentWidget() && section->parentWidget() != m_column &&
               section->parentWidget() != body)
            section = section->parentWidget();
        return section->mapTo(body, QPoint(0, 0)).y();
    };
    std::stable_sort(regions[1].begin(), regions[1].end(),
                     [&](const QWidget *a, const QWidget *b) { return sectionTop(a) < sectionTop(b); });
    // The header is one line, read from its start (the right, in right to left).
    const bool rtl = m_header->layoutDirection() == Qt::RightToLeft;
    const auto along = [this, rtl](const QWidget *w) {
        const QRect r(w->mapTo(m_header, QPoint(0, 0)), w->size());
        return rtl ? -r.right() : r.left();
    };
    std::stable_sort(regions[0].begin(), regions[0].end(),
                     [&](const QWidget *a, const QWidget *b) { return along(a) < along(b); });
    return regions[0] + regions[1] + regions[2];
}

void ScaffoldPage::takeArrivalFocus() {
    if (focusProxy()) {
        Page::takeArrivalFocus();
        return;
    }
    const QList<QWidget *> order = tabOrder();
    if (order.isEmpty())
        setFocus(Qt::OtherFocusReason);
    else
        order.first()->setFocus(Qt::OtherFocusReason);
}

bool ScaffoldPage::focusNextPrevChild(bool next) {
    const QList<QWidget *> order = tabOrder();
    QWidget *focused = QApplication::focusWidget();
    if (order.isEmpty() || !focused || !isAncestorOf(focused)) return Page::focusNextPrevChild(next);
    // A control inside a compound one (a field's inner edit) counts as the control that holds it.
    qsizetype at = order.indexOf(focused);
    for (QWidget *w = focused; at < 0 && w && w != this; w = w->parentWidget())
        at = order.indexOf(w);
    if (at < 0) return Page::focusNextPrevChild(next);
    const qsizetype count = order.size();
    QWidget *target = order.at(((next ? at + 1 : at - 1) % count + count) % count);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool ScaffoldPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize &&
        m_options.measure == Measure::Body)
        measure();
    return Page::eventFilter(watched, event);
}

void ScaffoldPage::resizeEvent(QResizeEvent *event) {
    Page::resizeEvent(event);
    if (m_options.measure == Measure::Window) measure();
}

void ScaffoldPage::showEvent(QShowEvent *event) {
    Page::showEvent(event);
    measure();
}

void ScaffoldPage::changeEvent(QEvent *event) {
    // The scroll carries the page's name, for a screen reader that lands inside it.
    if (event->type() == QEvent::WindowTitleChange) m_scroll->setAccessibleName(windowTitle());
    Page::changeEvent(event);
}

void ScaffoldPage::measure() {
    int width = m_scroll->viewport()->width();
    if (m_options.measure == Measure::Window) {
        const QWidget *win = window();
        width = win ? win->width() : this->width();
    }
    const WidthClasses::Change change = m_widths.update(width);
    if (!change.width) return;
    if (change.widthClass) Q_EMIT widthClassChanged(m_widths.widthClass());
    Q_EMIT measuredWidthChanged(width);
}

void ScaffoldPage::keepFocusInView(QWidget *focused) {
    if (!isVisible()) focused = nullptr;
    m_focusInView->focusMoved(focused);
}
