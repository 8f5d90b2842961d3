/*
 * Builds and runs the notification panel: a title row, loading and failure states, the list or its
 * empty message, and a refresh button. The shared NotificationService holds the data; its signals
 * lead to showList, which fills the model, picks the page and refits the height to the window.
 * User actions go the other way, as calls that start a fetch or mark items read without blocking
 * the interface. Those calls are coroutines, so the panel may be gone by the time they resume.
 */
#include "features/notifications/widgets/notification_overlay.h"

#include "core/utils/test_hooks.h"

#include "core/services/notification_service.h"
#include "core/theme/app_style.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/card_painting.h"
#include "core/widgets/load_state_view.h"
#include "features/notifications/widgets/notification_item_delegate.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A static inside a function is built at first use, so it does not depend on the order in which
// global objects are set up.
NotificationListModel::Clock &panelClock() {
    static NotificationListModel::Clock current;
    return current;
}

constexpr int kPadX = NotificationItemDelegate::kPadX;

QFrame *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("NotificationDivider"));
    line->setFixedHeight(1);
    return line;
}

} // namespace

// Replaces the time source for all panels; an empty function brings back the system clock.
void NotificationOverlay::setClock(NotificationListModel::Clock replacement) {
    panelClock() = std::move(replacement);
}

namespace {
// Set up as the program loads. The callback puts the system clock back, so a replaced one need not
// carry over; the constant itself is never read.
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("NotificationOverlay", [] { NotificationOverlay::setClock({}); });
} // namespace

QDateTime NotificationOverlay::now() {
    return panelClock() ? panelClock()() : QDateTime::currentDateTime();
}

// Creates the widgets from top to bottom, connects them to the service, and only then starts a
// fetch, so that no answer can come before there is something to receive it.
NotificationOverlay::NotificationOverlay(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("NotificationOverlay"));
    setAttribute(Qt::WA_StyledBackground, false);
    setFixedWidth(kWidth);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(kTitle);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(kPadX, 8, kPadX - 4, 8);
    m_title = new QLabel(kTitle, this);
    m_title->setObjectName(QStringLiteral("NotificationTitle"));
    m_title->setFont(AppTypography::styled(AppTypography::Style::h5, 17, 700));
    top->addWidget(m_title);
    top->addStretch(1);
    m_markAll = new QPushButton(kMarkAll, this);
    m_markAll->setObjectName(QStringLiteral("NotificationMarkAll"));
    m_markAll->setFlat(true);
    m_markAll->setCursor(Qt::PointingHandCursor);
    m_markAll->setFont(AppTypography::labelMedium());
    connect(m_markAll, &QPushButton::clicked, this, [] {
        NotificationService::instance().markAllAsRead(); // never throws; failures are logged
    });
    top->addWidget(m_markAll);
    column->addLayout(top);
    m_dividers.append(divider(this));
    column->addWidget(m_dividers.last());

    m_pullIndicator = new QLabel(QStringLiteral("جارٍ التحديث…"), this);
    m_pullIndicator->setObjectName(QStringLiteral("NotificationPullIndicator"));
    m_pullIndicator->setAlignment(Qt::AlignCenter);
    m_pullIndicator->setFont(AppTypography::labelMedium());
    m_pullIndicator->setContentsMargins(0, 6, 0, 6);
    m_pullIndicator->hide();
    column->addWidget(m_pullIndicator);

    m_state = new LoadStateView(this);
    m_state->setContentsMargins(kPadX, 8, kPadX, 8);
    connect(m_state, &LoadStateView::retryRequested, this, &NotificationOverlay::refresh);
    column->addWidget(m_state);
    // The failure is set first because showList leaves a failed state alone; otherwise it would
    // mark the panel loaded. The notifications already held stay on show under the message.
    connect(&NotificationService::instance(), &NotificationService::fetchFailed, this, [this] {
        m_state->setFailed(NotificationService::instance().lastFailure());
        showList(NotificationService::instance().notifications());
    });

    m_stack = new QStackedWidget(this);
    // Asks now() each time instead of keeping a clock, so a later setClock also reaches panels
    // that already exist.
    m_model = new NotificationListModel([] { return NotificationOverlay::now(); }, this);
    m_list = new NotificationListView(m_stack);
    m_list->setModel(m_model);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        markRead(index.data(NotificationListModel::IdRole).toString());
    });
    // Lets the keyboard open a row too, with the same effect as a click.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) {
        markRead(index.data(NotificationListModel::IdRole).toString());
    });
    connect(m_list, &NotificationListView::pulledDown, this, &NotificationOverlay::refresh);
    // Reached when the view scrolls past the last notification held; the answer comes back through
    // notificationsChanged.
    connect(m_model, &NotificationListModel::moreRequested, this,
            [] { NotificationService::instance().fetchMore(); }); // never throws; failures are logged
    m_stack->addWidget(m_list);

    m_empty = new QWidget(m_stack);
    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(16, 28, 16, 28);
    emptyColumn->setSpacing(12);
    m_emptyIcon = new QLabel(m_empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(m_emptyIcon);
    auto *emptyText = new QLabel(kEmpty, m_empty);
    emptyText->setObjectName(QStringLiteral("NotificationEmptyText"));
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setFont(AppTypography::bodyMedium());
    emptyColumn->addWidget(emptyText);
    m_stack->addWidget(m_empty);
    column->addWidget(m_stack);

    m_dividers.append(divider(this));
    column->addWidget(m_dividers.last());
    m_refresh = new QPushButton(kRefresh, this);
    m_refresh->setObjectName(QStringLiteral("NotificationRefresh"));
    m_refresh->setFlat(true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setFont(AppTypography::labelLarge());
    connect(m_refresh, &QPushButton::clicked, this, &NotificationOverlay::refresh);
    column->addWidget(m_refresh);

    NotificationService &service = NotificationService::instance();
    // Each change brings the whole list, and the model works out which rows differ.
    connect(&service, &NotificationService::notificationsChanged, this, &NotificationOverlay::showList);
    AppStyle::setTone(m_title, AppStyle::Tone::Main);
    AppStyle::setVariant(m_markAll, "panelAction");
    AppStyle::setVariant(m_refresh, "panelAction");
    AppStyle::setTone(m_pullIndicator, AppStyle::Tone::Secondary);
    AppStyle::setTone(emptyText, AppStyle::Tone::Secondary);
    for (QWidget *line : std::as_const(m_dividers))
        AppStyle::setVariant(line, "divider");
    connect(AppTheme::instance(), &AppTheme::changed, this, &NotificationOverlay::applyStyle);
    applyStyle();
    showList(service.notifications());

    // If the service already has a list, the showList after this replaces the loading state at
    // once, so a reopened panel shows its rows while the new fetch runs. Without a list, the
    // loading state stays until an answer or a failure.
    m_state->setLoading();
    showList(service.notifications());
    service.fetchNotifications(); // not awaited; the service reports its own failures
}

// True only once an answer has arrived empty: while loading or after a failure the list area is
// hidden, and the empty text must not count as shown.
bool NotificationOverlay::isShowingEmptyState() const {
    // isHidden() tells whether the stack itself was hidden, not whether it is on screen, so the
    // answer also holds before the panel is shown.
    return !m_stack->isHidden() && m_stack->currentWidget() == m_empty;
}

QSize NotificationOverlay::sizeHint() const {
    return {kWidth, QWidget::sizeHint().height()};
}

// The texts and buttons follow the theme through the application style sheet; the picture and
// the painted rows do not.
void NotificationOverlay::applyStyle() {
    // The icon is a finished picture in one colour, so it has to be made again for each theme; the
    // rows read the colours as they paint and need only a repaint.
    const ThemeColors &colors = AppTheme::instance()->colors();
    m_emptyIcon->setPixmap(AppIcon::pixmap(QStringLiteral("notification"), 64, colors.hint));
    m_list->viewport()->update();
    update();
}

// Brings the panel in line with the service: the model first, then the state, the page and the
// height. It is safe to repeat, as an unchanged list moves no rows.
void NotificationOverlay::showList(const QList<AppNotification> &notifications) {
    // Set before the list, because the view may ask whether there is more as soon as the rows
    // change.
    m_model->setHasMoreOnServer(NotificationService::instance().hasMore());
    m_model->setNotifications(notifications);
    NotificationService &service = NotificationService::instance();
    // A failed state outlasts new lists here and is left for the next refresh to replace.
    if (service.hasList() && !m_state->isFailed()) m_state->setLoaded();
    // "No notifications" only for a list that arrived empty.
    m_stack->setVisible(service.hasList());
    // The cast gives both branches one type, which the conditional needs.
    m_stack->setCurrentWidget(notifications.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
    fitToWindow(); // cheap: rows are measured once, and only as many as fill the list
}

// Limits the list to half the window's height and sizes the panel to match. It runs after each new
// list, when the panel is shown and when the window is resized.
void NotificationOverlay::fitToWindow() {
    QWidget *win = window();
    // The panel can be moved to another window, so the filter follows it: it is taken off the old
    // window and put on the new one. A panel that is its own window is not watched, since its
    // resizing here would call this again.
    if (win != m_watchedWindow && win != this) {
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = win;
        win->installEventFilter(this);
    }
    // A panel standing alone has no window around it to measure, so 800 is assumed and the list
    // may reach 400.
    const int windowHeight = win && win != this ? win->height() : 800;
    m_list->setMaxHeight(windowHeight / 2);
    // A stacked widget asks for room for its largest page, so the height is fixed to that of the
    // page on show.
    m_stack->setFixedHeight(m_stack->currentWidget() == m_empty ? m_empty->sizeHint().height()
                                                                : m_list->height());
    adjustSize();
    updateGeometry();
}

void NotificationOverlay::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // The panel may have been placed in its window only after it was built, so it is fitted again
    // here.
    fitToWindow();
}

bool NotificationOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) fitToWindow();
    return QWidget::eventFilter(watched, event);
}

// A plain slot for signals and keys: it starts the coroutine and returns at its first wait.
void NotificationOverlay::refresh() {
    runRefresh();
}

QCoro::Task<> NotificationOverlay::runRefresh() {
    // Tells after the wait whether the panel was destroyed meanwhile.
    QPointer self(this);
    // Counts overlapping refreshes: if two run, the first to end brings the count to 1 and the
    // indicator stays until the second ends.
    ++m_refreshing;
    m_pullIndicator->show();
    // Set before the fetch, so a failure reported during it comes later and is still there for the
    // check at the end.
    m_state->setLoading();
    try {
        co_await NotificationService::instance().fetchNotifications();
    } catch (...) {
        // The service logs its own failures; the list simply stays.
    }
    // Has to come before any member is touched, as the coroutine can outlive the panel.
    if (!self) co_return;
    if (--m_refreshing == 0) m_pullIndicator->hide();
    if (NotificationService::instance().hasList() && !m_state->isFailed()) m_state->setLoaded();
}

// The id is taken by value so that the coroutine keeps its own copy while it waits; the caller's
// string is a temporary. No member is used after the wait, so no check for a destroyed panel is
// needed.
QCoro::Task<> NotificationOverlay::markRead(QString id) {
    try {
        co_await NotificationService::instance().markAsRead(id);
    } catch (...) {
        // Logged by the service; the row keeps its unread look.
    }
}

void NotificationOverlay::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F5) {
        refresh();
        event->accept();
        return;
    }
    // Other keys go on to the base class, which lets the parent handle them.
    QWidget::keyPressEvent(event);
}

void NotificationOverlay::paintEvent(QPaintEvent *) {
    CardPainting::paintSurface(this, 16);
}
