#pragma once

#include <QObject>
#include <QPainterPath>
#include <QWidget>

class QPainter;

// A placeholder with a moving grey sheen, shown while something loads. All placeholders share
// one clock, so their sheens move together and only one timer runs however many are shown.
class Shimmer : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Rectangle, Circle };

    explicit Shimmer(QWidget *parent = nullptr);

    void setShape(Shape shape);
    void setCornerRadius(qreal radius);

    // Paints the sheen inside `clip` at the shared clock's current phase.
    static void paint(QPainter &painter, const QPainterPath &clip);
    // The outline of a rectangle with rounded corners or of the circle inscribed in it.
    static QPainterPath outline(const QRectF &rect, Shape shape, qreal radius);

    // Keeps the shared clock running while `widget` is shown and repaints it on every tick.
    static void follow(QWidget *widget);
    static void unfollow(QWidget *widget);
    // Whether the shared sheen clock is ticking (it rests while no placeholder is visible).
    static bool isClockRunning();

    static constexpr int kPeriodMs = 1500;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Shape m_shape = Shape::Rectangle;
    qreal m_radius = 8;
};
