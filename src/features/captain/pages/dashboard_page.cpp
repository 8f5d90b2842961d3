/*
 * Gives the instructor pages a shared frame: a vertical scroll area around a centred column that
 * subclasses fill, plus refreshing, keyboard focus and width tracking. F5, Ctrl+R and a wheel pull
 * at the top all end in the virtual refresh(). Tab movement follows tabOrder(), which sorts
 * controls by their place on screen, and passes to an enclosing FocusSurroundings at either end.
 * Resize and show events lead to measure(), which emits signals only when the width has changed,
 * so subclasses can adapt their layout from those.
 */
#include "features/captain/pages/dashboard_page.h"

#include "core/theme/app_theme.h"
#include "core/widgets/focus_in_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kFocusMargin = 24;
constexpr int kPullIdleMs = 400; // a pause in the wheel starts a new pull

// Tells whether Tab may stop at a widget. Visibility is judged relative to the page, so the order
// can be worked out before the page itself is shown. Widgets with a focus proxy are left out, as
// focus given to them would land on the proxy.
bool reachable(const QWidget *page, const QWidget *w) {
    return page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

} // namespace

DashboardPage::DashboardPage(const Options &options, QWidget *parent)
    : Page(parent)
    , m_options(options)
    , m_widths(options.widthSteps) {
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("DashboardScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    // Wheel and resize events go to the viewport, not to this page, so they are watched from
    // there.
    m_scroll->viewport()->installEventFilter(this);
    page->addWidget(m_scroll, 1);

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("DashboardBody"));
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto *centring = new QHBoxLayout;
    centring->setContentsMargins(0, 0, 0, 0);
    m_column = new QWidget(body);
    m_column->setObjectName(QStringLiteral("DashboardColumn"));
    // The column takes all the stretch until it reaches this width; the space beyond it is then
    // split between the two zero stretches, which keeps the column centred.
    m_column->setMaximumWidth(options.maxContentWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(options.insets);
    m_columnLayout->setSpacing(options.spacing);
    centring->addStretch(0);
    centring->addWidget(m_column, 1);
    centring->addStretch(0);
    bodyLayout->addLayout(centring);
    bodyLayout->addStretch(1);
    m_scroll->setWidget(body);

    for (const QKeySequence &keys :
         {QKeySequence(Qt::Key_F5), QKeySequence(Qt::ControlModifier | Qt::Key_R)}) {
        auto *shortcut = new QShortcut(keys, this);
        // Limits the keys to the page that holds the focus, so that other pages in the same window
        // do not refresh too.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { refresh(); });
    }
    m_pullReset = new QTimer(this);
    m_pullReset->setSingleShot(true);
    m_pullReset->setInterval(kPullIdleMs);
    connect(m_pullReset, &QTimer::timeout, this, [this] { m_pull = 0; });

    connect(AppTheme::instance(), &AppTheme::changed, this, [this] { themeChanged(); });
    m_focusInView = new FocusInView(m_scroll, kFocusMargin, this);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget *, QWidget *now) { keepFocusInView(now); });
}

// Qt would drop this connection only in QObject's destructor. Focus can still move while QWidget's
// destructor takes the children down, and keepFocusInView() would then run on a page already
// partly destroyed.
DashboardPage::~DashboardPage() {
    disconnect(m_focusWatch);
}

QList<QWidget *> DashboardPage::tabOrder() const {
    // Content rebuilt after a load joins the focus chain at its end: the order comes from where the
    // controls are, not from when they were made. Rows first; within a row, from the start edge.
    QList<QWidget *> controls;
    // The focus chain is a ring through the whole window, so the walk ends on coming back to the
    // page, and reachable() drops widgets outside it.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (reachable(this, w)) controls.append(w);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const auto place = [this](const QWidget *w) { return QRect(w->mapTo(this, QPoint(0, 0)), w->size()); };
    // A control 20 high at top 10 shares a row with one 40 high at top 0, since the middle of
    // each, 19, lies inside the other. In a right-to-left layout the one whose right edge is at
    // 500 then precedes the one at 300. Being stable, the sort leaves controls at equal places in
    // chain order.
    std::stable_sort(controls.begin(), controls.end(), [&](const QWidget *a, const QWidget *b) {
        const QRect ra = place(a), rb = place(b);
        // Side by side when each one's middle lies within the other's height.
        const bool sameRow = (ra.center().y() >= rb.top() && ra.center().y() <= rb.bottom()) ||
                             (rb.center().y() >= ra.top() && rb.center().y() <= ra.bottom());
        if (!sameRow) return ra.top() < rb.top();
        return rightToLeft ? ra.right() > rb.right() : ra.left() < rb.left();
    });
    return controls;
}

// With nothing to focus, the page takes the focus itself, which keeps its shortcuts working, as
// they need focus within it.
void DashboardPage::takeArrivalFocus() {
    const QList<QWidget *> order = tabOrder();
    if (order.isEmpty())
        setFocus(Qt::OtherFocusReason);
    else
        order.first()->setFocus(Qt::TabFocusReason);
}

void DashboardPage::focusLast() {
    const QList<QWidget *> order = tabOrder();
    if (order.isEmpty())
        setFocus(Qt::OtherFocusReason);
    else
        order.last()->setFocus(Qt::BacktabFocusReason);
}

bool DashboardPage::focusNextPrevChild(bool next) {
    const QList<QWidget *> order = tabOrder();
    QWidget *focused = QApplication::focusWidget();
    qsizetype at = order.indexOf(focused);
    // The focus may sit on an inner part of a listed control, so the search climbs through its
    // parents up to the page.
    for (QWidget *w = focused; at < 0 && w && w != this; w = w->parentWidget())
        at = order.indexOf(w);
    // If the focus is on nothing listed, moving forward starts at the first control and moving
    // back at the last. With 5 controls, next from index 4 gives 5 and previous from 0 gives -1,
    // both past the end.
    const qsizetype target = at < 0 ? (next ? 0 : order.size() - 1) : (next ? at + 1 : at - 1);
    if (target >= 0 && target < order.size()) {
        order.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    // Past either end: the frame around the page (its sidebar) takes it, or the focus goes round.
    for (QWidget *outside = parentWidget(); outside; outside = outside->parentWidget())
        if (auto *surroundings = dynamic_cast<FocusSurroundings *>(outside))
            if (surroundings->takeFocusFromPage(next)) return true;
    if (order.isEmpty()) return false;
    order.at(next ? 0 : order.size() - 1)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Adds up upward wheel movement made at the very top and returns true once it reaches
// kPullToRefresh. Scrolling down, or not being at the top, starts the count again.
bool DashboardPage::pulled(int delta) {
    if (delta <= 0 || m_scroll->verticalScrollBar()->value() > m_scroll->verticalScrollBar()->minimum()) {
        m_pull = 0;
        return false;
    }
    m_pull += delta;
    // Restarted by each step: three notches of 120 less than 400 ms apart add up to 360, while a
    // longer pause sets the sum back to 0.
    m_pullReset->start();
    if (m_pull < kPullToRefresh) return false;
    // Cleared so that one long pull needs the full distance again before it asks a second time.
    m_pull = 0;
    return true;
}

// Only listens: the event goes on to the base class, so the wheel still scrolls and the viewport
// still resizes.
bool DashboardPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_scroll->viewport()) {
        if (event->type() == QEvent::Resize && m_options.measure == Measure::Body) measure();
        if (event->type() == QEvent::Wheel) {
            const auto *wheel = static_cast<QWheelEvent *>(event);
            if (pulled(wheel->angleDelta().y())) refresh();
        }
    }
    return Page::eventFilter(watched, event);
}

void DashboardPage::resizeEvent(QResizeEvent *event) {
    Page::resizeEvent(event);
    if (m_options.measure == Measure::Window) measure();
}

// Measures in either mode, since the page may have been put in a window, or resized, while it was
// hidden.
void DashboardPage::showEvent(QShowEvent *event) {
    Page::showEvent(event);
    measure();
}

void DashboardPage::changeEvent(QEvent *event) {
    if (event->type() == QEvent::WindowTitleChange) m_scroll->setAccessibleName(windowTitle());
    Page::changeEvent(event);
}

// Takes the width from the window or the viewport, according to the options. An unchanged width
// emits nothing; when the class changes too, its signal goes first, so listeners to
// measuredWidthChanged find the new class already applied.
void DashboardPage::measure() {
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

void DashboardPage::keepFocusInView(QWidget *focused) {
    // focusChanged comes from the whole application, so a hidden page passes null on instead of
    // scrolling after a control elsewhere.
    if (!isVisible()) focused = nullptr;
    m_focusInView->focusMoved(focused);
}
