/*
 * Draws a seek bar on top of QAbstractSlider and turns mouse presses and drags into seek requests.
 * The slider's value is the position in milliseconds. Painting and hit testing both take their
 * geometry from track(), so the knob lands where the mouse points. The mouse handlers set the
 * value first and then emit seekRequested() with it, already held within the range; a plain
 * setValue() from outside moves the knob without asking for a seek.
 */
#include "features/course/player/video_progress_bar.h"

#include "features/course/player/player_colors.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kSideRoom = 8; // the knob's half width, so it never leaves the widget
}

VideoProgressBar::VideoProgressBar(QWidget *parent)
    : QAbstractSlider(parent) {
    setOrientation(Qt::Horizontal);
    // Time runs left to right over the picture, whatever the language.
    setLayoutDirection(Qt::LeftToRight);
    // Tab reaches the bar, but a click on it doesn't take the focus from where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSingleStep(10'000);
    setPageStep(60'000);
    setAttribute(Qt::WA_Hover);
}

void VideoProgressBar::setBuffered(qint64 ms) {
    // An unchanged amount costs no repaint.
    if (ms == m_buffered) return;
    m_buffered = ms;
    update();
}

// The bar thickens from 4 to 6 under the mouse or in a drag, staying centred vertically. Its width
// is at least 1, as valueAt() divides by it.
QRectF VideoProgressBar::track() const {
    const qreal height = (m_hovered || m_dragging) ? 6 : 4;
    return QRectF(kSideRoom, (this->height() - height) / 2.0, std::max(1, width() - 2 * kSideRoom), height);
}

// In a widget 200 wide the bar runs from 8 to 192. With a range of 0 to 600000, x = 100 gives (100
// - 8) / 184 = 0.5, so 300000; an x left of 8 gives the minimum.
qint64 VideoProgressBar::valueAt(int x) const {
    const QRectF bar = track();
    const double ratio = std::clamp((x - bar.left()) / bar.width(), 0.0, 1.0);
    return minimum() + qint64(std::llround(ratio * (maximum() - minimum())));
}

void VideoProgressBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = track();
    // At least 1, so that an empty range, before a duration is set, doesn't divide by zero.
    const double span = std::max(1, maximum() - minimum());
    const auto xOf = [&](qint64 ms) {
        return bar.left() + bar.width() * std::clamp((ms - minimum()) / span, 0.0, 1.0);
    };
    const qreal radius = bar.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(PlayerColors::track());
    painter.drawRoundedRect(bar, radius, radius);
    // The order matters: each part starts at the left end and covers the one painted before it, so
    // the played part must come last.
    QRectF loaded = bar;
    loaded.setRight(xOf(m_buffered));
    painter.setBrush(PlayerColors::buffered());
    painter.drawRoundedRect(loaded, radius, radius);
    QRectF played = bar;
    played.setRight(xOf(value()));
    painter.setBrush(PlayerColors::played());
    painter.drawRoundedRect(played, radius, radius);
    // A radius, at most 7, which fits in the 8 kept free at each side.
    const qreal knob = (m_hovered || m_dragging || hasFocus()) ? 7 : 5;
    painter.setBrush(PlayerColors::played());
    painter.drawEllipse(QPointF(played.right(), bar.center().y()), knob, knob);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(PlayerColors::focusRing(), 2));
        painter.drawEllipse(QPointF(played.right(), bar.center().y()), knob + 3, knob + 3);
    }
}

void VideoProgressBar::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Set before setSliderDown(), which emits sliderPressed(): a slot on that signal already sees
    // isDragging() true.
    m_dragging = true;
    setSliderDown(true);
    setValue(int(valueAt(event->position().toPoint().x())));
    Q_EMIT seekRequested(value());
    update();
}

void VideoProgressBar::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragging) {
        event->ignore();
        return;
    }
    setValue(int(valueAt(event->position().toPoint().x())));
    Q_EMIT seekRequested(value());
}

void VideoProgressBar::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_dragging) {
        event->ignore();
        return;
    }
    // Cleared before the last seek, so a slot on that seekRequested() can tell the end of a drag
    // from its middle by isDragging().
    m_dragging = false;
    setSliderDown(false);
    setValue(int(valueAt(event->position().toPoint().x())));
    Q_EMIT seekRequested(value());
    update();
}

// Without this override QAbstractSlider would move the value itself on an arrow key; an ignored
// event goes on to the parent widget.
void VideoProgressBar::keyPressEvent(QKeyEvent *event) {
    // The player owns the arrow keys: the same 10-second jump wherever the focus is in it.
    event->ignore();
}

void VideoProgressBar::enterEvent(QEnterEvent *event) {
    m_hovered = true;
    update();
    QAbstractSlider::enterEvent(event);
}

void VideoProgressBar::leaveEvent(QEvent *event) {
    m_hovered = false;
    update();
    QAbstractSlider::leaveEvent(event);
}
