#include "core/widgets/transform_effect.h"

#include <QPainter>
#include <QWidget>

TransformEffect::TransformEffect(QObject *parent)
    : QGraphicsEffect(parent) {}

void TransformEffect::setScale(qreal scale) {
    if (qFuzzyCompare(scale, m_scale)) return;
    m_scale = scale;
    updateBoundingRect();
    update();
}

void TransformEffect::setOffset(QPointF offset) {
    if (offset == m_offset) return;
    m_offset = offset;
    updateBoundingRect();
    update();
}

void TransformEffect::setOpacity(qreal opacity) {
    if (qFuzzyCompare(opacity, m_opacity)) return;
    m_opacity = opacity;
    update();
}

QRectF TransformEffect::transformed(const QRectF &rect) const {
    const QPointF centre = rect.center();
    QRectF scaled(0, 0, rect.width() * m_scale, rect.height() * m_scale);
    scaled.moveCenter(centre);
    return scaled.translated(m_offset);
}

QRectF TransformEffect::boundingRectFor(const QRectF &sourceRect) const {
    return sourceRect.united(transformed(sourceRect));
}

void TransformEffect::draw(QPainter *painter) {
    if (m_opacity <= 0.0) return;
    if (qFuzzyCompare(m_scale, 1.0) && m_offset.isNull() && qFuzzyCompare(m_opacity, 1.0)) {
        drawSource(painter);
        return;
    }
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->translate(m_offset);
    painter->translate(source.center());
    painter->scale(m_scale, m_scale);
    painter->translate(-source.center());
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}

TransformEffect *transformEffectOf(QWidget *widget) {
    if (auto *existing = qobject_cast<TransformEffect *>(widget->graphicsEffect())) return existing;
    auto *effect = new TransformEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

void clearTransformEffect(QWidget *widget) {
    if (widget && qobject_cast<TransformEffect *>(widget->graphicsEffect()))
        widget->setGraphicsEffect(nullptr);
}
