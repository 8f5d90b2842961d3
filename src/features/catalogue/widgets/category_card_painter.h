#pragma once

#include "core/widgets/card_grid_view.h"

// A university or department card: a square picture cropped to cover it, the name, and a pill
// that says what a tap does, turning to the accent colour under the pointer. Its loading
// stand-in has grey blocks in the same places.
class CategoryCardPainter : public CardPainter {
public:
    struct Metrics {
        int picture = 210;         // the picture's square
        int namePlaceholder = 150; // the name block's width while loading
        int pillPlaceholder = 100; // the pill block's width while loading
    };

    explicit CategoryCardPainter(Metrics metrics)
        : m_metrics(metrics) {}

    void setMetrics(Metrics metrics) { m_metrics = metrics; }
    const Metrics &metrics() const { return m_metrics; }

    void paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
                   const State &state) const override;
    void paintPlaceholder(QPainter &painter, const QRect &rect, Qt::LayoutDirection direction) const override;
    qreal cornerRadius() const override;

private:
    struct Boxes {
        QRectF card, picture, name, pill;
    };
    Boxes layout(const QRect &rect, Qt::LayoutDirection direction, qreal pillWidth) const;

    Metrics m_metrics;
};
