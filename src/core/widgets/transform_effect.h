#pragma once

#include <QGraphicsEffect>
#include <QMap>
#include <QPointF>
#include <QPointer>

class QWidget;

// Draws a widget scaled about its centre, shifted and faded, without touching its geometry or
// layout (widgets cannot be transformed otherwise). The drawing may spill over the widget's own
// rectangle into its parent.
//
// Several animations may move one widget at once (an overlay's fade-in and the dialog's own
// zoom, say), so the effect is never handed out raw: each animation holds a TransformHandle, the
// effect draws the product of their scales and opacities and the sum of their offsets, and it
// removes itself when the last handle lets go.
class TransformEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    struct Part {
        qreal scale = 1.0;
        QPointF offset;
        qreal opacity = 1.0;
    };

    qreal scale() const;
    QPointF offset() const;
    qreal opacity() const;
    int partCount() const { return int(m_parts.size()); }

    QRectF boundingRectFor(const QRectF &sourceRect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    friend class TransformHandle;
    explicit TransformEffect(QObject *parent);
    static TransformEffect *of(QWidget *widget); // installs one on first use
    void setPart(quint64 id, const Part &part);
    void removePart(quint64 id);
    QRectF transformed(const QRectF &rect) const;

    QMap<quint64, Part> m_parts;
};

// One animation's share of a widget's TransformEffect. Move-only; letting go (reset() or
// destruction) removes this share, and the effect itself once no share is left. Safe when the
// widget or its effect is gone first.
class TransformHandle {
public:
    TransformHandle() = default;
    explicit TransformHandle(QWidget *widget);
    TransformHandle(TransformHandle &&other) noexcept;
    TransformHandle &operator=(TransformHandle &&other) noexcept;
    TransformHandle(const TransformHandle &) = delete;
    TransformHandle &operator=(const TransformHandle &) = delete;
    ~TransformHandle();

    QWidget *widget() const { return m_widget; }
    // Scale, offset and opacity of this share; the first call installs the effect if needed.
    void setScale(qreal scale);
    void setOffset(QPointF offset);
    void setOpacity(qreal opacity);
    void set(const TransformEffect::Part &part);
    // Gives this share up; the widget paints plainly again when no other share is left.
    void reset();

private:
    QPointer<QWidget> m_widget;
    QPointer<TransformEffect> m_effect;
    TransformEffect::Part m_part;
    quint64 m_id = 0;
};
