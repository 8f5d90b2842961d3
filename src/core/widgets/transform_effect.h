#pragma once

#include <QGraphicsEffect>
#include <QPointF>

// Draws a widget scaled about its centre, shifted and faded, without touching its geometry or
// layout (widgets cannot be transformed otherwise). The drawing may spill over the widget's own
// rectangle into its parent. Meant to live only while an animation runs.
class TransformEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit TransformEffect(QObject *parent = nullptr);

    qreal scale() const { return m_scale; }
    void setScale(qreal scale);
    QPointF offset() const { return m_offset; }
    void setOffset(QPointF offset);
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);

    QRectF boundingRectFor(const QRectF &sourceRect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    QRectF transformed(const QRectF &rect) const;

    qreal m_scale = 1.0;
    QPointF m_offset;
    qreal m_opacity = 1.0;
};

// The TransformEffect of a widget, installed on first use.
TransformEffect *transformEffectOf(QWidget *widget);
// Removes the widget's TransformEffect (if that is its effect), restoring plain painting.
void clearTransformEffect(QWidget *widget);
