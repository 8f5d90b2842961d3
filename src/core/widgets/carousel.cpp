/*
 * Moves a strip of page widgets by one number, the position in pages. Animation steps, drags,
 * swipes and jumps all pass through setPosition, which clamps the value, derives the page, emits
 * currentIndexChanged if the item differs, and has layoutPages delete, make and place widgets.
 * Drags and swipes share m_dragStartPosition, from which settle picks the page to animate to.
 */
#include "core/widgets/carousel.h"

#include <QMouseEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// The % operator keeps the sign of the dividend, so a negative remainder is raised by count:
// wrap(-1, 5) gives 4.
int Carousel::wrap(int page, int count) {
    if (count <= 0) return 0;
    const int r = page % count;
    return r < 0 ? r + count : r;
}

Carousel::Carousel(QWidget *parent)
    : QWidget(parent) {
    setCursor(Qt::OpenHandCursor);
    m_animation = new QVariantAnimation(this);
    // Each animation step writes the position, so code that sets it another way stops the
    // animation first; otherwise the next step would overwrite it.
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPosition(value.toReal()); });
    m_advanceTimer = new QTimer(this);
    connect(m_advanceTimer, &QTimer::timeout, this, &Carousel::advance);
}

void Carousel::setPages(int count, PageFactory factory, Start start) {
    m_count = std::max(0, count);
    m_factory = std::move(factory);
    // Widgets are kept by page number, so the old ones must go before jumpTo lays out the strip,
    // or pageFor would hand back widgets of the former items.
    clearPages();
    jumpTo(start == Start::Middle ? middlePage() : 0);
}

void Carousel::setPageGeometry(qreal fraction, int maxItemWidth, int gutter) {
    m_fraction = fraction;
    m_maxItemWidth = maxItemWidth;
    m_gutter = gutter;
    rebuildPages();
}

void Carousel::rebuildPages() {
    clearPages();
    layoutPages();
}

void Carousel::clearPages() {
    for (auto &page : m_pages)
        delete page;
    m_pages.clear();
}

int Carousel::currentIndex() const {
    return wrap(m_page, m_count);
}

int Carousel::middlePage(int index) const {
    return m_count * (kCopies / 2) + index;
}

bool Carousel::isAnimating() const {
    return m_animation->state() == QAbstractAnimation::Running;
}

qreal Carousel::pageWidth() const {
    // At least 1, because callers divide by it and the widget may have no width.
    return std::max(1.0, width() * m_fraction);
}

void Carousel::jumpTo(int page) {
    m_animation->stop();
    setPosition(page);
}

void Carousel::animateTo(int page, int durationMs) {
    if (m_count == 0) return;
    page = std::clamp(page, 0, pageCount() - 1);
    m_animation->stop();
    m_animation->setDuration(std::max(1, durationMs));
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    // Starting from the present position lets an interrupted move go on without a jump. The end is
    // a qreal too, since both ends need one type to be interpolated.
    m_animation->setStartValue(m_position);
    m_animation->setEndValue(qreal(page));
    m_animation->start();
}

void Carousel::setPosition(qreal position) {
    const qreal last = std::max(0, pageCount() - 1);
    m_position = std::clamp(position, 0.0, last);
    // The page changes halfway: 2.4 gives 2 and 2.5 gives 3. With a single item the page can
    // change while the item does not, and then no signal is sent.
    const int page = int(std::lround(m_position));
    if (page != m_page) {
        const int before = currentIndex();
        m_page = page;
        if (currentIndex() != before) Q_EMIT currentIndexChanged(currentIndex());
    }
    layoutPages();
}

QWidget *Carousel::pageFor(int page) {
    // This adds an empty entry for an unknown page. A QPointer also turns null if its widget was
    // deleted elsewhere, so either way a new one is made.
    auto &widget = m_pages[page];
    if (!widget) {
        widget = m_factory(wrap(page, m_count), this);
        widget->show();
    }
    return widget;
}

// The page at `position` is centred; pages follow one another towards the reading end, so in
// right to left the next page lies to the left.
void Carousel::layoutPages() {
    if (m_count == 0) return;
    const qreal pw = pageWidth();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal fitted = pw - m_gutter;
    const int itemWidth = int(m_maxItemWidth > 0 ? std::min(qreal(m_maxItemWidth), fitted) : fitted);
    // Half the view on each side plus a spare page. At width 1000, fraction 0.85 and position 10,
    // a page is 850 wide, so first is floor(8.41) = 8 and last is ceil(11.59) = 12.
    const int first = std::max(0, int(std::floor(m_position - (width() / pw) / 2 - 1)));
    const int last = std::min(pageCount() - 1, int(std::ceil(m_position + (width() / pw) / 2 + 1)));
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (it.key() < first || it.key() > last) {
            delete it.value();
            it = m_pages.erase(it);
        } else {
            ++it;
        }
    }
    for (int page = first; page <= last; ++page) {
        const qreal offset = (page - m_position) * pw;
        const qreal centre = width() / 2.0 + (rtl ? -offset : offset);
        pageFor(page)->setGeometry(int(centre - itemWidth / 2.0), 0, itemWidth, height());
    }
}

void Carousel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutPages();
}

void Carousel::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || m_count == 0) return QWidget::mousePressEvent(event);
    m_animation->stop();
    m_dragging = true;
    m_dragStartX = event->position().x();
    // This is fractional when a moving strip is caught; the release still settles it on a whole
    // page, even if the mouse never moved.
    m_dragStartPosition = m_position;
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void Carousel::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragging) return QWidget::mouseMoveEvent(event);
    const qreal dx = event->position().x() - m_dragStartX;
    // Dragging towards the reading end brings the next page in.
    const qreal pages = (layoutDirection() == Qt::RightToLeft ? dx : -dx) / pageWidth();
    setPosition(m_dragStartPosition + pages);
    event->accept();
}

void Carousel::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_dragging) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    settle();
    event->accept();
}

void Carousel::wheelEvent(QWheelEvent *event) {
    if (m_count == 0) return event->ignore();
    // A touch-pad gesture ends with an event that carries no movement: that is where it settles.
    if (event->phase() == Qt::ScrollEnd) {
        if (!m_wheeling) return event->ignore();
        m_wheeling = false;
        settle();
        return event->accept();
    }
    // Horizontal swipes on a touch pad move the strip; vertical wheels scroll the page.
    const QPoint delta = event->pixelDelta().isNull() ? event->angleDelta() : event->pixelDelta();
    if (std::abs(delta.x()) <= std::abs(delta.y())) return event->ignore();
    if (!m_wheeling) {
        // A swipe, like a drag, turns the page once it has moved a quarter of it from here.
        m_dragStartPosition = m_position;
        m_wheeling = true;
    }
    m_animation->stop();
    const qreal pages = (layoutDirection() == Qt::RightToLeft ? delta.x() : -delta.x()) / pageWidth();
    setPosition(m_position + pages);
    if (event->phase() == Qt::NoScrollPhase) { // a wheel step without a gesture around it
        m_wheeling = false;
        settle();
    }
    event->accept();
}

// From a start at 4, a release at 4.3 rounds to 4 but has moved over a quarter, so it goes on to
// 5. At 4.2 it returns to 4, and at 4.6 rounding alone gives 5.
void Carousel::settle() {
    const qreal moved = m_position - m_dragStartPosition;
    int target = int(std::lround(m_position));
    // A quarter page is enough to turn it.
    if (std::abs(moved) > 0.25 && target == int(std::lround(m_dragStartPosition)))
        target += moved > 0 ? 1 : -1;
    animateTo(target, kSettleMs);
}

void Carousel::startAutoAdvance(int intervalMs, int animationMs) {
    m_advanceAnimationMs = animationMs;
    // Kept above 0 because 0 means off. It is stored even while hidden, so that showEvent can
    // start the timer later.
    m_advanceIntervalMs = std::max(1, intervalMs);
    m_advanceTimer->stop();
    if (isVisible()) m_advanceTimer->start(m_advanceIntervalMs);
}

void Carousel::stopAutoAdvance() {
    m_advanceIntervalMs = 0;
    m_advanceTimer->stop();
}

bool Carousel::isAutoAdvancing() const {
    return m_advanceIntervalMs > 0;
}

bool Carousel::isAdvanceTimerActive() const {
    return m_advanceTimer->isActive();
}

void Carousel::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (m_advanceIntervalMs > 0 && !m_advanceTimer->isActive()) m_advanceTimer->start(m_advanceIntervalMs);
}

void Carousel::hideEvent(QHideEvent *event) {
    m_advanceTimer->stop();
    QWidget::hideEvent(event);
}

void Carousel::advance() {
    // A tick that comes while the strip still moves (or is held) waits for the next one, so a
    // short interval never keeps restarting the same step.
    if (!isVisible() || m_count == 0 || isAnimating() || m_dragging) return;
    animateTo(m_page + 1, m_advanceAnimationMs);
}
