#include "features/notifications/widgets/notification_overlay.h"

#include "core/utils/test_hooks.h"

#include "core/services/notification_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/text_painting.h"
#include "features/notifications/widgets/notification_date_text.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

NotificationListModel::Clock &panelClock() {
    static NotificationListModel::Clock current;
    return current;
}

constexpr int kPadX = 16;
constexpr int kPadY = 12;
constexpr int kBubble = 40;
constexpr int kGap = 12;

QFont titleFont(bool unread) {
    return AppTypography::styled(AppTypography::Style::labelLarge, 14, unread ? 700 : 400);
}
QFont dateFont() {
    return AppTypography::styled(AppTypography::Style::bodySmall, 11);
}
QFont bodyFont() {
    return AppTypography::styled(AppTypography::Style::bodySmall, 13);
}

QFrame *divider(QWidget *parent) {
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("NotificationDivider"));
    line->setFixedHeight(1);
    return line;
}

} // namespace

// --- model -------------------------------------------------------------------------------------

NotificationListModel::NotificationListModel(Clock clock, QObject *parent)
    : QAbstractListModel(parent)
    , m_clock(std::move(clock)) {}

void NotificationListModel::setNotifications(const QList<AppNotification> &notifications) {
    beginResetModel();
    m_items = notifications;
    endResetModel();
}

int NotificationListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant NotificationListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size()) return {};
    const AppNotification &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return item.title();
    case BodyRole:
        return item.body();
    case IdRole:
        return item.id();
    case ReadRole:
        return item.isRead();
    case DateTextRole:
        return notificationDateText(item.createdAt(), m_clock ? m_clock() : QDateTime::currentDateTime());
    case Qt::AccessibleTextRole:
        return QString(item.title() + QStringLiteral("، ") + item.body() + QStringLiteral("، ") +
                       data(index, DateTextRole).toString());
    default:
        return {};
    }
}

// --- delegate ----------------------------------------------------------------------------------

QSize NotificationItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
    int width = option.rect.width();
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        width = view->viewport()->width();
    width = std::max(width, 200);
    const bool unread = !index.data(NotificationListModel::ReadRole).toBool();
    const qreal textWidth = width - 2 * kPadX - kBubble - kGap;
    const qreal titleHeight = QFontMetricsF(titleFont(unread)).height();
    const QString body = index.data(NotificationListModel::BodyRole).toString();
    const qreal bodyHeight = body.isEmpty() ? 0 : 4 + TextPainting::heightFor(body, bodyFont(), textWidth, 2);
    const int content = int(std::ceil(std::max<qreal>(kBubble, titleHeight + bodyHeight)));
    return {width, content + 2 * kPadY};
}

void NotificationItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const {
    const ThemeColors &colors = AppTheme::instance()->colors();
    const bool rtl = option.direction == Qt::RightToLeft;
    const bool unread = !index.data(NotificationListModel::ReadRole).toBool();
    const QRect rect = option.rect;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (unread) {
        QColor tint = colors.primary;
        tint.setAlphaF(colors.isDark ? 0.18f : 0.06f);
        painter->fillRect(rect, tint);
    }
    if (option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus)) {
        QColor hover = colors.primary;
        hover.setAlphaF(0.05f);
        painter->fillRect(rect, hover);
    }

    // Start edge: the bubble; then the text column.
    const QRect bubble(rtl ? rect.right() - kPadX - kBubble + 1 : rect.left() + kPadX, rect.top() + kPadY,
                       kBubble, kBubble);
    QColor bubbleFill = unread ? colors.primary : colors.textSecondary;
    bubbleFill.setAlphaF(0.12f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(bubbleFill);
    painter->drawEllipse(bubble);
    const int iconSize = 22;
    painter->drawPixmap(
        QRect(bubble.center() - QPoint(iconSize / 2 - 1, iconSize / 2 - 1), QSize(iconSize, iconSize)),
        AppIcon::pixmap(QStringLiteral("notification"), iconSize,
                        unread ? colors.primary : colors.textSecondary));

    const int textLeft = rtl ? rect.left() + kPadX : bubble.right() + 1 + kGap;
    const int textRight = rtl ? bubble.left() - kGap : rect.right() - kPadX;
    const QRectF column(textLeft, rect.top() + kPadY, textRight - textLeft, rect.height() - 2 * kPadY);

    // Title at the start, the date text at the far end of the same line.
    const QString date = index.data(NotificationListModel::DateTextRole).toString();
    const QFontMetricsF dateMetrics(dateFont());
    const qreal dateWidth = dateMetrics.horizontalAdvance(date) + 2;
    const QFont title = titleFont(unread);
    const qreal titleHeight = QFontMetricsF(title).height();
    const QRectF dateRect(rtl ? column.left() : column.right() - dateWidth, column.top(), dateWidth,
                          titleHeight);
    painter->setFont(dateFont());
    painter->setPen(colors.textSecondary);
    painter->drawText(dateRect, int(Qt::AlignVCenter | Qt::AlignHCenter), date);

    const QRectF titleRect(rtl ? column.left() + dateWidth + 8 : column.left(), column.top(),
                           column.width() - dateWidth - 8, titleHeight);
    TextPainting::drawElided(*painter, titleRect, index.data(Qt::DisplayRole).toString(), title, 1,
                             colors.textMain, option.direction);

    const QString body = index.data(NotificationListModel::BodyRole).toString();
    if (!body.isEmpty()) {
        const QRectF bodyRect(column.left(), column.top() + titleHeight + 4, column.width(),
                              column.height() - titleHeight - 4);
        TextPainting::drawElided(*painter, bodyRect, body, bodyFont(), 2, colors.textSecondary,
                                 option.direction);
    }

    if (index.row() < index.model()->rowCount() - 1) {
        painter->setPen(QPen(colors.divider, 1));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    painter->restore();
}

// --- list view ---------------------------------------------------------------------------------

NotificationListView::NotificationListView(QWidget *parent)
    : QListView(parent) {
    setObjectName(QStringLiteral("NotificationList"));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setMouseTracking(true);
    viewport()->setCursor(Qt::PointingHandCursor);
    setItemDelegate(new NotificationItemDelegate(this));
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

void NotificationListView::setMaxHeight(int height) {
    m_maxHeight = std::max(80, height);
    fitHeight();
}

int NotificationListView::contentHeight() const {
    if (!model()) return 0;
    int total = 0;
    for (int row = 0, rows = model()->rowCount(); row < rows; ++row)
        total += sizeHintForRow(row);
    return total;
}

void NotificationListView::fitHeight() {
    setFixedHeight(std::min(contentHeight() + 2 * frameWidth(), m_maxHeight));
}

bool NotificationListView::viewportEvent(QEvent *event) {
    const bool atTop = verticalScrollBar()->value() == verticalScrollBar()->minimum();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_dragStartY = atTop ? int(static_cast<QMouseEvent *>(event)->position().y()) : -1;
        break;
    case QEvent::MouseMove:
        if (m_dragStartY >= 0 && atTop &&
            static_cast<QMouseEvent *>(event)->position().y() - m_dragStartY > kPullDistance) {
            m_dragStartY = -1;
            Q_EMIT pulledDown();
        }
        break;
    case QEvent::MouseButtonRelease:
        m_dragStartY = -1;
        break;
    case QEvent::Wheel: {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        if (atTop && delta > 0) {
            m_wheelPull += delta;
            if (m_wheelPull >= 240) {
                m_wheelPull = 0;
                Q_EMIT pulledDown();
            }
        } else {
            m_wheelPull = 0;
        }
        break;
    }
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

// --- panel -------------------------------------------------------------------------------------

void NotificationOverlay::setClock(NotificationListModel::Clock replacement) {
    panelClock() = std::move(replacement);
}

namespace {
[[maybe_unused]] const bool kTestHookRegistered =
    TestHooks::add("NotificationOverlay", [] { NotificationOverlay::setClock({}); });
} // namespace

QDateTime NotificationOverlay::now() {
    return panelClock() ? panelClock()() : QDateTime::currentDateTime();
}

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

    m_stack = new QStackedWidget(this);
    m_model = new NotificationListModel([] { return NotificationOverlay::now(); }, this);
    m_list = new NotificationListView(m_stack);
    m_list->setModel(m_model);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        markRead(index.data(NotificationListModel::IdRole).toString());
    });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) {
        markRead(index.data(NotificationListModel::IdRole).toString());
    });
    connect(m_list, &NotificationListView::pulledDown, this, &NotificationOverlay::refresh);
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
    connect(&service, &NotificationService::notificationsChanged, this, &NotificationOverlay::showList);
    connect(AppTheme::instance(), &AppTheme::changed, this, &NotificationOverlay::applyStyle);
    applyStyle();
    showList(service.notifications());

    service.fetchNotifications(); // not awaited; the service reports its own failures
}

bool NotificationOverlay::isShowingEmptyState() const {
    return m_stack->currentWidget() == m_empty;
}

QSize NotificationOverlay::sizeHint() const {
    return {kWidth, QWidget::sizeHint().height()};
}

void NotificationOverlay::applyStyle() {
    const ThemeColors &colors = AppTheme::instance()->colors();
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textMain.name()));
    const QString textButton =
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none; "
                       "padding: 8px 10px; border-radius: 8px; }"
                       "QPushButton:hover, QPushButton:focus { background: %2; }");
    QColor hover = colors.primary;
    hover.setAlphaF(0.08f);
    m_markAll->setStyleSheet(textButton.arg(colors.primary.name(), hover.name(QColor::HexArgb)));
    m_refresh->setStyleSheet(textButton.arg(colors.primary.name(), hover.name(QColor::HexArgb)));
    m_pullIndicator->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
    for (QWidget *line : m_dividers)
        line->setStyleSheet(QStringLiteral("background: %1;").arg(colors.divider.name()));
    m_empty->findChild<QLabel *>(QStringLiteral("NotificationEmptyText"))
        ->setStyleSheet(QStringLiteral("color: %1;").arg(colors.textSecondary.name()));
    m_emptyIcon->setPixmap(AppIcon::pixmap(QStringLiteral("notification"), 64, colors.hint));
    m_list->viewport()->update();
    update();
}

void NotificationOverlay::showList(const QList<AppNotification> &notifications) {
    m_model->setNotifications(notifications);
    m_stack->setCurrentWidget(notifications.isEmpty() ? m_empty : static_cast<QWidget *>(m_list));
    fitToWindow();
}

void NotificationOverlay::fitToWindow() {
    QWidget *win = window();
    if (win != m_watchedWindow && win != this) {
        if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = win;
        win->installEventFilter(this);
    }
    const int windowHeight = win && win != this ? win->height() : 800;
    m_list->setMaxHeight(windowHeight / 2);
    m_stack->setFixedHeight(isShowingEmptyState() ? m_empty->sizeHint().height() : m_list->height());
    adjustSize();
    updateGeometry();
}

void NotificationOverlay::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    fitToWindow();
}

bool NotificationOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) fitToWindow();
    return QWidget::eventFilter(watched, event);
}

void NotificationOverlay::refresh() {
    runRefresh();
}

QCoro::Task<> NotificationOverlay::runRefresh() {
    QPointer self(this);
    ++m_refreshing;
    m_pullIndicator->show();
    try {
        co_await NotificationService::instance().fetchNotifications();
    } catch (...) {
        // The service logs its own failures; the list simply stays.
    }
    if (!self) co_return;
    if (--m_refreshing == 0) m_pullIndicator->hide();
}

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
    QWidget::keyPressEvent(event);
}

void NotificationOverlay::paintEvent(QPaintEvent *) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(card, colors.surface);
    painter.setPen(QPen(colors.fieldBorder, 1));
    painter.drawPath(card);
}
