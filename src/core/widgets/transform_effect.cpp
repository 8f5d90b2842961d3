/*
 * Paints a widget through a pixmap that is scaled, shifted and faded by the combined parts of its
 * handles. A handle's set() finds or installs the effect and stores its part under the handle's
 * id, which asks for a repaint; draw() then folds all parts into one transform. Removing the last
 * part deletes the effect, so handles hold it and the widget through QPointer and check before
 * use.
 */
#include "core/widgets/transform_effect.h"

#include <QPainter>
#include <QWidget>

#include <utility>

namespace {

// Ids start at 1, which leaves 0 for handles that are default-constructed or moved from.
quint64 nextHandleId() {
    static quint64 id = 0;
    return ++id;
}

} // namespace

TransformEffect::TransformEffect(QObject *parent)
    : QGraphicsEffect(parent) {}

TransformEffect *TransformEffect::of(QWidget *widget) {
    // A widget holds one graphics effect, so installing ours deletes an effect of another kind
    // that was there.
    if (auto *existing = qobject_cast<TransformEffect *>(widget->graphicsEffect())) return existing;
    auto *effect = new TransformEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

qreal TransformEffect::scale() const {
    qreal scale = 1.0;
    for (const Part &part : m_parts)
        scale *= part.scale;
    return scale;
}

QPointF TransformEffect::offset() const {
    QPointF offset;
    for (const Part &part : m_parts)
        offset += part.offset;
    return offset;
}

qreal TransformEffect::opacity() const {
    qreal opacity = 1.0;
    for (const Part &part : m_parts)
        opacity *= part.opacity;
    return opacity;
}

void TransformEffect::setPart(quint64 id, const Part &part) {
    m_parts.insert(id, part);
    // The bounding rectangle depends on the parts, so Qt must hear of the change or it would
    // repaint too small an area.
    updateBoundingRect();
    update();
}

void TransformEffect::removePart(quint64 id) {
    if (m_parts.remove(id) == 0) return;
    if (m_parts.isEmpty()) {
        // Nothing left to draw differently: go, so the widget paints without the off-screen pass.
        if (auto *widget = qobject_cast<QWidget *>(parent()); widget && widget->graphicsEffect() == this) {
            widget->setGraphicsEffect(nullptr); // deletes this
            // The object no longer exists here, so no member may be touched after the call above.
            return;
        }
    }
    updateBoundingRect();
    update();
}

// A 100 x 50 rectangle at (0, 0) with scale 0.5 and offset (0, 10) becomes 50 x 25 at (25, 22.5):
// it shrinks about its centre first, then moves.
QRectF TransformEffect::transformed(const QRectF &rect) const {
    const qreal factor = scale();
    const QPointF centre = rect.center();
    QRectF scaled(0, 0, rect.width() * factor, rect.height() * factor);
    scaled.moveCenter(centre);
    return scaled.translated(offset());
}

QRectF TransformEffect::boundingRectFor(const QRectF &sourceRect) const {
    return sourceRect.united(transformed(sourceRect));
}

void TransformEffect::draw(QPainter *painter) {
    const qreal factor = scale();
    const QPointF shift = offset();
    const qreal alpha = opacity();
    if (alpha <= 0.0) return;
    // With nothing to change, the source is painted directly and no pixmap is needed.
    if (qFuzzyCompare(factor, 1.0) && shift.isNull() && qFuzzyCompare(alpha, 1.0)) {
        drawSource(painter);
        return;
    }
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) return;
    const QRectF source = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * alpha);
    // The painter applies these to the pixmap in reverse order: centre to the origin, scale, back
    // to the centre, then shift. The shift therefore stays in unscaled units.
    painter->translate(shift);
    painter->translate(source.center());
    painter->scale(factor, factor);
    painter->translate(-source.center());
    painter->drawPixmap(origin, pixmap);
    painter->restore();
}

TransformHandle::TransformHandle(QWidget *widget)
    : m_widget(widget)
    , m_id(nextHandleId()) {}

// The source loses its effect pointer and id, so its destructor does not remove the share that now
// belongs here.
TransformHandle::TransformHandle(TransformHandle &&other) noexcept
    : m_widget(std::exchange(other.m_widget, nullptr))
    , m_effect(std::exchange(other.m_effect, nullptr))
    , m_part(other.m_part)
    , m_id(std::exchange(other.m_id, 0)) {}

TransformHandle &TransformHandle::operator=(TransformHandle &&other) noexcept {
    if (this != &other) {
        // The share held so far must go first; once m_id is overwritten, nothing could remove it
        // from the old effect.
        reset();
        m_widget = std::exchange(other.m_widget, nullptr);
        m_effect = std::exchange(other.m_effect, nullptr);
        m_part = other.m_part;
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

TransformHandle::~TransformHandle() {
    reset();
}

void TransformHandle::setScale(qreal scale) {
    // Starting from the stored part keeps the other two values, so the setters can be called in
    // any order.
    TransformEffect::Part part = m_part;
    part.scale = scale;
    set(part);
}

void TransformHandle::setOffset(QPointF offset) {
    TransformEffect::Part part = m_part;
    part.offset = offset;
    set(part);
}

void TransformHandle::setOpacity(qreal opacity) {
    TransformEffect::Part part = m_part;
    part.opacity = opacity;
    set(part);
}

void TransformHandle::set(const TransformEffect::Part &part) {
    if (!m_widget) return;
    m_part = part;
    // Someone may have replaced the widget's effect meanwhile (which deleted ours): start again.
    if (!m_effect || m_widget->graphicsEffect() != m_effect) m_effect = TransformEffect::of(m_widget);
    m_effect->setPart(m_id, m_part);
}

// The widget and id stay, so a later set() can join again under the same id, starting from neutral
// values.
void TransformHandle::reset() {
    if (m_effect) m_effect->removePart(m_id);
    m_effect = nullptr;
    m_part = {};
}
