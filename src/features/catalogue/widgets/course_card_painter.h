#pragma once

#include "core/widgets/card_grid_view.h"

class QColor;

// A course card (CourseGridModel rows): the picture with a dark gradient and a play button over
// it, then the title, the teacher's avatar and name, a divider, the price and a "اشتراك" pill that
// turns to the accent colour under the pointer. Its loading stand-in has grey blocks in the same
// places.
class CourseCardPainter : public CardPainter {
public:
    static inline const QString kSubscribe = QStringLiteral("اشتراك");

    void paintCard(QPainter &painter, const QRect &rect, const QModelIndex &index,
                   const State &state) const override;
    void paintPlaceholder(QPainter &painter, const QRect &rect, Qt::LayoutDirection direction) const override;
    qreal cornerRadius() const override;

    // The price's green, dark enough on the card in either theme.
    static QColor priceColor(bool dark);
};
