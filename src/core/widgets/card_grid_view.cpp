#include "core/widgets/card_grid_view.h"

#include "core/services/thumbnails.h"
#include "core/widgets/card_grid_accessible.h"
#include "core/widgets/card_painting.h"
#include "core/widgets/shimmer.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

CardGridView::CardGridView(std::shared_ptr<const CardPainter> painter, QWidget *parent)
    : QAbstractItemView(parent)
    , m_painter(std::move(painter)) {
    // Without a frame or scroll bars the viewport is as wide as the view, so
    // heightForWidth(width()) and cardRect(), which measures the viewport, agree.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Opaque: the grid paints its own background (the page's colour), so an exposed strip is
    // painted by the grid alone, never by the page beneath it as well.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    setAttribute(Qt::WA_Hover, true);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    CardGridAccessible::install();
    // A picture a card asked for has arrived: repaint what is in view (only visible rows paint).
    connect(Thumbnails::instance(), &Thumbnails::ready, viewport(), qOverload<>(&QWidget::update));
}

void CardGridView::setGrid(int columns, qreal aspectRatio, int spacing) {
    columns = std::max(1, columns);
    spacing = std::max(0, spacing);
    // Repeating the same grid costs no new layout. With a column rule set, the next resize
    // replaces the columns given here.
    if (columns == m_columns && qFuzzyCompare(aspectRatio, m_aspect) && spacing == m_spacing) return;
    m_columns = columns;
    m_aspect = aspectRatio;
    m_spacing = spacing;
    updateGeometryHint();
    viewport()->update();
}

// The rule is asked at once and again at each resize. columnsFor() raises an answer below 1 to 1,
// since the column count is a divisor.
void CardGridView::setColumnRule(std::function<int(int width)> rule) {
    m_columnRule = std::move(rule);
    m_columns = columnsFor(width());
    updateGeometryHint();
    viewport()->update();
}

int CardGridView::columnsFor(int width) const {
    return m_columnRule ? std::max(1, m_columnRule(width)) : m_columns;
}

int CardGridView::itemCount() const {
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int CardGridView::slotCount() const {
    return m_placeholders > 0 ? m_placeholders : itemCount();
}

// The placeholders' sheen runs only while they are shown.
void CardGridView::followShimmer() {
    if (m_placeholders > 0 && isVisible())
        Shimmer::follow(viewport());
    else
        Shimmer::unfollow(viewport());
}

void CardGridView::showEvent(QShowEvent *event) {
    QAbstractItemView::showEvent(event);
    followShimmer();
}

void CardGridView::hideEvent(QHideEvent *event) {
    // Unfollows outright instead of through followShimmer(), so that it does not depend on what
    // isVisible() says during a hide.
    Shimmer::unfollow(viewport());
    QAbstractItemView::hideEvent(event);
}

void CardGridView::setPlaceholderCount(int count) {
    count = std::max(0, count);
    if (count == m_placeholders) return;
    // Stored before the steps below, because followShimmer() and the new height read it.
    m_placeholders = count;
    // Loading stand-ins are nothing to reach: Tab passes the grid by until its cards are there.
    setFocusPolicy(count > 0 ? Qt::NoFocus : Qt::StrongFocus);
    cardsReplaced();
    setHovered(-1);
    followShimmer();
    updateGeometryHint();
    viewport()->update();
}

QSizeF CardGridView::cardSize(int width) const {
    // Takes the inner width, without the edge room. Three columns with spacing 10 in 320 give
    // cards (320 - 20) / 3 = 100 wide, and an aspect of 0.5 makes them 200 high. The floor of 1
    // keeps the size positive in a very narrow view.
    const qreal cardWidth = std::max<qreal>(1.0, (width - (m_columns - 1) * m_spacing) / qreal(m_columns));
    return {cardWidth, cardWidth / m_aspect};
}

int CardGridView::heightForWidth(int width) const {
    const int columns = columnsFor(width);
    const int count = slotCount();
    // Rounds up: 7 cards in 3 columns need (7 + 2) / 3 = 3 lines. With cards 200 high and spacing
    // 10 that is 3 * 200 + 2 * 10 = 620, plus the edge room above and below.
    const int rows = (count + columns - 1) / columns;
    if (rows == 0) return 0;
    const int inner = width - 2 * kEdgeRoom;
    const qreal cardWidth = std::max<qreal>(1.0, (inner - (columns - 1) * m_spacing) / qreal(columns));
    return int(std::ceil(rows * cardWidth / m_aspect + (rows - 1) * m_spacing)) + 2 * kEdgeRoom;
}

int CardGridView::innerWidth() const {
    return std::max(1, viewport()->width() - 2 * kEdgeRoom);
}

QSize CardGridView::sizeHint() const {
    const int width = std::max(this->width(), 300);
    return {width, heightForWidth(width)};
}

QRect CardGridView::cardRect(int row) const {
    if (row < 0 || row >= slotCount()) return {};
    const int width = innerWidth();
    const QSizeF card = cardSize(width);
    const int column = row % m_columns;
    const int line = row / m_columns;
    const qreal fromStart = column * (card.width() + m_spacing);
    const qreal x =
        kEdgeRoom + (layoutDirection() == Qt::RightToLeft ? width - fromStart - card.width() : fromStart);
    const qreal y = kEdgeRoom + line * (card.height() + m_spacing);
    return QRectF(x, y, card.width(), card.height()).toAlignedRect().adjusted(0, 0, -1, -1);
}

// Covers the card at its full hover size whatever its scale is now, so one update() reaches each
// step of the animation.
QRect CardGridView::paintedRect(int row) const {
    const QRect card = cardRect(row);
    // The hover growth, and the focus ring outside the card.
    const int grow = int(std::ceil(std::max(card.width(), card.height()) * (kHoverScale - 1.0) / 2.0)) + 4;
    return card.adjusted(-grow, -grow, grow, grow);
}

QRect CardGridView::visualRect(const QModelIndex &index) const {
    return index.isValid() ? cardRect(index.row()) : QRect();
}

void CardGridView::scrollTo(const QModelIndex &index, ScrollHint) {
    // The page's scroll area scrolls, not this view.
    const QRect rect = visualRect(index);
    if (rect.isNull()) return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            if (!area->widget()) return;
            const QPoint topLeft = viewport()->mapTo(area->widget(), rect.topLeft());
            // Centre plus half the size and 8 asks for the whole card with some room around it: a
            // rectangle of 100 by 200 is given margins of 58 and 108.
            area->ensureVisible(topLeft.x() + rect.width() / 2, topLeft.y() + rect.height() / 2,
                                rect.width() / 2 + 8, rect.height() / 2 + 8);
            return;
        }
    }
}

QModelIndex CardGridView::indexAt(const QPoint &at) const {
    const int count = itemCount();
    const QPoint point = at - QPoint(kEdgeRoom, kEdgeRoom);
    if (count == 0 || m_placeholders > 0 || point.y() < 0) return {};
    const QSizeF card = cardSize(innerWidth());
    // The division finds the cell, gap included, and cardRect() then decides whether the point is
    // on the card itself. From left to right, with cards 100 wide and spacing 10, an x of 215
    // falls in column 1 but past its card's end at 210, so no index is returned.
    const int line = int(point.y() / (card.height() + m_spacing));
    const qreal fromStart = layoutDirection() == Qt::RightToLeft ? innerWidth() - point.x() : point.x();
    const int column = int(fromStart / (card.width() + m_spacing));
    if (column < 0 || column >= m_columns) return {};
    const int row = line * m_columns + column;
    if (row >= count || !cardRect(row).contains(at)) return {};
    return model()->index(row, 0, rootIndex());
}

QModelIndex CardGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int count = itemCount();
    if (count == 0 || m_placeholders > 0) return {};
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    // With no current card, each move begins at the first one.
    if (current < 0) return model()->index(0, 0, rootIndex());
    // Left and right follow the screen: in right to left the next card is on the left.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int row = current;
    switch (action) {
    case MoveLeft:
        row = rtl ? current + 1 : current - 1;
        break;
    case MoveRight:
        row = rtl ? current - 1 : current + 1;
        break;
    case MoveNext:
        row = current + 1;
        break;
    case MovePrevious:
        row = current - 1;
        break;
    case MoveUp:
        row = current - m_columns;
        break;
    case MoveDown:
        row = current + m_columns;
        break;
    case MovePageUp:
        row = current - m_columns * 3;
        break;
    case MovePageDown:
        row = current + m_columns * 3;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    }
    // Moves past either end stop at the first or last card: with 3 columns and 8 cards, down from
    // row 6 gives 9 and lands on row 7.
    row = std::clamp(row, 0, count - 1);
    return model()->index(row, 0, rootIndex());
}

// At most one card is selected, the one at the rectangle's centre. A centre in a gap clears the
// selection only if the command asks for it.
void CardGridView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) {
    const QModelIndex index = indexAt(rect.normalized().center());
    if (index.isValid())
        selectionModel()->select(index, command);
    else if (command & QItemSelectionModel::Clear)
        selectionModel()->clearSelection();
}

QRegion CardGridView::visualRegionForSelection(const QItemSelection &selection) const {
    QRegion region;
    for (const QModelIndex &index : selection.indexes())
        region += paintedRect(index.row());
    return region;
}

std::pair<int, int> CardGridView::linesIn(int top, int bottom) const {
    const int count = slotCount();
    if (count == 0 || bottom < top) return {-1, -1};
    const QSizeF card = cardSize(innerWidth());
    const qreal step = card.height() + m_spacing;
    top -= kEdgeRoom;
    bottom -= kEdgeRoom;
    const int first = std::max(0, int((top - card.height()) / step));
    const int last = std::min(rowCountOf(count) - 1, int(bottom / step) + 1);
    return first <= last ? std::pair{first, last} : std::pair{-1, -1};
}

// Inclusive range of rows, which can hold a line just outside the view because linesIn() rounds
// outwards. The last line may be partly filled, hence the limit: 8 cards in 3 columns end at row
// 7, not 8.
std::pair<int, int> CardGridView::visibleRows() const {
    if (!isVisible() || m_placeholders > 0) return {-1, -1};
    const QRect shown = viewport()->visibleRegion().boundingRect();
    if (shown.isEmpty()) return {-1, -1};
    const auto [firstLine, lastLine] = linesIn(shown.top(), shown.bottom());
    if (firstLine < 0) return {-1, -1};
    return {firstLine * m_columns, std::min(itemCount() - 1, (lastLine + 1) * m_columns - 1)};
}

// What the page would have painted under the grid: the background of the nearest container that
// paints one.
QColor CardGridView::backgroundBeneath() const {
    for (const QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (w->autoFillBackground() || w->isWindow()) return w->palette().color(w->backgroundRole());
    return palette().color(QPalette::Window);
}

void CardGridView::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), backgroundBeneath());
    const int count = slotCount();
    if (count == 0 || !m_painter) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setLayoutDirection(layoutDirection());
    // Only the rows the exposed area touches: a grid of thousands costs what a screenful costs.
    const auto [firstLine, lastLine] = linesIn(event->rect().top(), event->rect().bottom());
    if (firstLine < 0) return;
    if (m_placeholders > 0) {
        for (int row = firstLine * m_columns; row < std::min(count, (lastLine + 1) * m_columns); ++row) {
            painter.save();
            m_painter->paintPlaceholder(painter, cardRect(row), layoutDirection());
            painter.restore();
        }
        return;
    }

    const QModelIndex current = currentIndex();
    const bool focused = hasFocus();
    // The hovered card is drawn last so that its growth overlaps its neighbours.
    int grownRow = -1;
    auto drawRow = [&](int row) {
        CardPainter::State state;
        state.scale = hoverScale(row);
        state.hovered = m_hovered == row;
        state.focused = focused && current.isValid() && current.row() == row;
        state.direction = layoutDirection();
        const QRect rect = cardRect(row);
        painter.save();
        m_painter->paintCard(painter, rect, model()->index(row, 0, rootIndex()), state);
        painter.restore();
        if (state.focused) {
            // One ring for every grid, over whatever the card shows.
            painter.save();
            CardPainting::scaleAbout(painter, rect, state.scale);
            CardPainting::paintFocusRing(painter, QRectF(rect), m_painter->cornerRadius());
            painter.restore();
        }
    };
    for (int line = firstLine; line <= lastLine; ++line) {
        for (int column = 0; column < m_columns; ++column) {
            const int row = line * m_columns + column;
            if (row >= count) break;
            if (hoverScale(row) > 1.0 && grownRow < 0) {
                grownRow = row;
                continue;
            }
            drawRow(row);
        }
    }
    if (grownRow >= 0) drawRow(grownRow);
}

void CardGridView::updateCard(int row) {
    if (row >= 0 && row < slotCount()) viewport()->update(paintedRect(row));
}

void CardGridView::setHovered(int row) {
    if (row == m_hovered) return;
    const int previous = m_hovered;
    m_hovered = row;
    if (previous >= 0) animateScale(previous, 1.0);
    if (row >= 0) animateScale(row, kHoverScale);
    viewport()->setCursor(row >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CardGridView::animateScale(int row, qreal to) {
    QVariantAnimation *animation = m_animations.value(row);
    if (!animation) {
        animation = new QVariantAnimation(this);
        animation->setDuration(kHoverMs);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation, &QVariantAnimation::valueChanged, this, [this, row](const QVariant &value) {
            const QRect before = paintedRect(row);
            m_scales.insert(row, value.toReal());
            viewport()->update(before);
        });
        connect(animation, &QVariantAnimation::finished, this, [this, row] {
            // A card back at its normal size keeps no entry, while one that has finished growing
            // keeps its scale until it shrinks again.
            if (qFuzzyCompare(m_scales.value(row, 1.0), 1.0)) m_scales.remove(row);
            // The animation is emitting this signal, so it is taken out of the map and deleted
            // later rather than at once.
            if (QVariantAnimation *done = m_animations.take(row)) done->deleteLater();
        });
        m_animations.insert(row, animation);
    }
    // A row's running animation is reused and starts again from the present scale, so a pointer
    // that leaves and returns halfway causes no jump.
    animation->stop();
    animation->setStartValue(hoverScale(row));
    animation->setEndValue(to);
    animation->start();
}

void CardGridView::mouseMoveEvent(QMouseEvent *event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    setHovered(index.isValid() ? index.row() : -1);
    QAbstractItemView::mouseMoveEvent(event);
}

void CardGridView::mouseReleaseEvent(QMouseEvent *event) {
    const QModelIndex pressed = indexAt(event->position().toPoint());
    // Read before the base class handles the release. The click activates only when the card under
    // the pointer was already current, which the press normally made it.
    const QPersistentModelIndex before = currentIndex();
    QAbstractItemView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && pressed.isValid() && pressed == before)
        Q_EMIT cardActivated(pressed);
}

void CardGridView::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (currentIndex().isValid()) {
            Q_EMIT cardActivated(currentIndex());
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QAbstractItemView::keyPressEvent(event);
}

void CardGridView::activateCard(int row) {
    if (row < 0 || row >= cardCount()) return;
    const QModelIndex index = model()->index(row, 0, rootIndex());
    setCurrentIndex(index);
    Q_EMIT cardActivated(index);
}

void CardGridView::focusCard(int row) {
    if (row < 0 || row >= cardCount()) return;
    // Current first, then focus, so that focusInEvent() finds the card in place and announces it.
    setCurrentIndex(model()->index(row, 0, rootIndex()));
    setFocus(Qt::OtherFocusReason);
}

void CardGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QAbstractItemView::currentChanged(current, previous);
    // The ring lies outside the card, beyond what the view repaints for an item.
    if (previous.isValid()) updateCard(previous.row());
    if (current.isValid()) updateCard(current.row());
    if (hasFocus()) announceCurrent();
}

void CardGridView::focusInEvent(QFocusEvent *event) {
    QAbstractItemView::focusInEvent(event);
    if (currentIndex().isValid()) updateCard(currentIndex().row());
    // The focus event of the view itself follows this one; the current card is named after it,
    // so that it is what a screen reader reads last.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus()) announceCurrent();
        },
        Qt::QueuedConnection);
}

// Tells assistive technology that the current card has the focus.
void CardGridView::announceCurrent() {
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() >= cardCount()) return;
    QAccessibleEvent event(this, QAccessible::Focus);
    // The child number is the row, as in CardGridAccessible::child().
    event.setChild(current.row());
    QAccessible::updateAccessibility(&event);
}

// The list items are no longer the ones a screen reader may hold.
void CardGridView::cardsReplaced() {
    // With no accessibility client there is nobody to tell, and asking for the interface would
    // only create it.
    if (!QAccessible::isActive()) return;
    // The old interfaces go before the event, because a client may answer it by asking for the
    // children again.
    if (auto *grid = dynamic_cast<CardGridAccessible *>(QAccessible::queryAccessibleInterface(this)))
        grid->forgetCards();
    QAccessibleEvent event(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

void CardGridView::focusOutEvent(QFocusEvent *event) {
    QAbstractItemView::focusOutEvent(event);
    if (currentIndex().isValid()) updateCard(currentIndex().row());
}

void CardGridView::leaveEvent(QEvent *event) {
    setHovered(-1);
    QAbstractItemView::leaveEvent(event);
}

bool CardGridView::viewportEvent(QEvent *event) {
    // The viewport's own Leave arrives here; a second call from leaveEvent() finds the row already
    // -1 and changes nothing.
    if (event->type() == QEvent::Leave) setHovered(-1);
    return QAbstractItemView::viewportEvent(event);
}

void CardGridView::resizeEvent(QResizeEvent *event) {
    QAbstractItemView::resizeEvent(event);
    // cardRect() works with m_columns while heightForWidth() asks the rule, so m_columns is
    // refreshed here to keep both on the same count.
    if (m_columnRule) m_columns = columnsFor(width());
    updateGeometryHint();
}

void CardGridView::rowsInserted(const QModelIndex &parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometryHint();
}

void CardGridView::reset() {
    QAbstractItemView::reset();
    cardsReplaced();
    // Animations and scales are keyed by row number and would otherwise carry over to new cards
    // with the same numbers. m_hovered is set directly because setHovered() would start an
    // animation for a card that is gone.
    qDeleteAll(m_animations);
    m_animations.clear();
    m_scales.clear();
    m_hovered = -1;
    updateGeometryHint();
    viewport()->update();
}

void CardGridView::updateGeometryHint() {
    // Setting the height brings another resize, which comes back here. The wanted height depends
    // on the width and not on the present height, so the second pass finds nothing to change and
    // the loop ends.
    const int wanted = heightForWidth(width());
    if (height() != wanted) setFixedHeight(wanted);
    updateGeometry();
}
