/*
 * Draws the loading sheen and drives its repaints. One clock object keeps guarded pointers to the
 * followed widgets, calls update() on the visible ones about thirty times a second and supplies
 * the phase from which paint places a moving gradient. Shimmer joins the clock in showEvent and
 * leaves it in hideEvent. Other widgets can get the same sheen, in step, through the static
 * follow, unfollow, outline and paint.
 */
#include "core/widgets/shimmer.h"

#include "core/theme/app_theme.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// One timer for every visible placeholder. It rests while none of them is visible (their page
// covered by another) and starts again when one shows.
class ShimmerClock : public QObject {
public:
    static ShimmerClock &instance() {
        static ShimmerClock *clock = new ShimmerClock;
        return *clock;
    }

    // Runs from 0 up to but not including 1, and comes from elapsed time rather than counted
    // ticks, so late ticks do not slow the sheen: 2250 ms gives 750 / 1500 = 0.5.
    qreal phase() const { return qreal(m_elapsed.elapsed() % Shimmer::kPeriodMs) / Shimmer::kPeriodMs; }

    // Drops entries of destroyed widgets first; a widget added twice keeps one entry. The timer
    // starts even if the widget is hidden, and the next tick stops it again if nothing is visible.
    void add(QWidget *widget) {
        m_widgets.erase(std::remove(m_widgets.begin(), m_widgets.end(), nullptr), m_widgets.end());
        if (std::find(m_widgets.begin(), m_widgets.end(), widget) == m_widgets.end()) {
            m_widgets.emplace_back(widget);
            widget->installEventFilter(this);
        }
        if (!m_timer.isActive()) m_timer.start();
    }

    bool isRunning() const { return m_timer.isActive(); }

    void remove(QWidget *widget) {
        m_widgets.erase(std::remove_if(m_widgets.begin(), m_widgets.end(),
                                       [widget](const QPointer<QWidget> &w) { return !w || w == widget; }),
                        m_widgets.end());
        if (widget) widget->removeEventFilter(this);
        if (m_widgets.empty()) m_timer.stop();
    }

protected:
    // Wakes the clock for a widget that stayed on the list while hidden. Hiding needs no case
    // here, since the tick finds out by itself.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Show && !m_timer.isActive()) m_timer.start();
        return QObject::eventFilter(watched, event);
    }

private:
    ShimmerClock() {
        m_elapsed.start();
        m_timer.setInterval(33);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            bool any = false, shown = false;
            for (const auto &widget : m_widgets)
                if (widget) {
                    any = true;
                    // A hidden widget is skipped but kept, so its next Show event can restart the
                    // timer.
                    if (!widget->isVisible()) continue;
                    widget->update();
                    shown = true;
                }
            if (!any) m_widgets.clear();
            if (!shown) m_timer.stop();
        });
    }

    QElapsedTimer m_elapsed;
    QTimer m_timer;
    std::vector<QPointer<QWidget>> m_widgets;
};

} // namespace

Shimmer::Shimmer(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Shimmer"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("جاري التحميل"));
}

void Shimmer::setShape(Shape shape) {
    m_shape = shape;
    update();
}

void Shimmer::setCornerRadius(qreal radius) {
    m_radius = radius;
    update();
}

// The circle takes the shorter side and sits in the middle: a 200 by 40 rectangle gives a circle
// 40 across. A radius of zero or less gives square corners.
QPainterPath Shimmer::outline(const QRectF &rect, Shape shape, qreal radius) {
    QPainterPath path;
    if (shape == Shape::Circle) {
        const qreal side = std::min(rect.width(), rect.height());
        QRectF circle(0, 0, side, side);
        circle.moveCenter(rect.center());
        path.addEllipse(circle);
    } else if (radius > 0) {
        path.addRoundedRect(rect, radius, radius);
    } else {
        path.addRect(rect);
    }
    return path;
}

void Shimmer::paint(QPainter &painter, const QPainterPath &clip) {
    const ThemeColors &colors = AppTheme::instance()->colors();
    const QRectF box = clip.boundingRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(clip, colors.shimmerBase);
    // The sheen sweeps from the start edge to the end edge (right to left in RTL windows).
    const qreal phase = ShimmerClock::instance().phase();
    // The sheen starts and ends wholly outside the box, so the jump from phase 1 back to 0 is not
    // seen. For a box from 0 to 200 the band is 120 and the travel 440: left to right, the centre
    // goes from -120 to 320 and is at 100 at half phase. The floor of 60 keeps the band wide on
    // small shapes.
    const qreal band = std::max<qreal>(box.width() * 0.6, 60.0);
    const qreal travel = box.width() + 2 * band;
    const bool rtl = painter.layoutDirection() == Qt::RightToLeft;
    const qreal centre = rtl ? box.right() + band - phase * travel : box.left() - band + phase * travel;
    QLinearGradient sheen(centre - band / 2, 0, centre + band / 2, 0);
    // The same colour at zero alpha, so only the opacity changes across the band; beyond its ends
    // the gradient stays clear and the base shows.
    QColor clear = colors.shimmerHighlight;
    clear.setAlpha(0);
    sheen.setColorAt(0.0, clear);
    sheen.setColorAt(0.5, colors.shimmerHighlight);
    sheen.setColorAt(1.0, clear);
    painter.fillPath(clip, sheen);
    painter.restore();
}

void Shimmer::follow(QWidget *widget) {
    ShimmerClock::instance().add(widget);
}

void Shimmer::unfollow(QWidget *widget) {
    ShimmerClock::instance().remove(widget);
}

bool Shimmer::isClockRunning() {
    return ShimmerClock::instance().isRunning();
}

void Shimmer::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // paint has no widget to ask and takes the direction from the painter.
    painter.setLayoutDirection(layoutDirection());
    paint(painter, outline(rect(), m_shape, m_radius));
}

void Shimmer::showEvent(QShowEvent *event) {
    follow(this);
    QWidget::showEvent(event);
}

void Shimmer::hideEvent(QHideEvent *event) {
    unfollow(this);
    QWidget::hideEvent(event);
}
