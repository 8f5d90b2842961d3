/*
 * Paints the theme's card surface behind whatever layout it holds, and repaints itself when the
 * app theme changes.
 */
#include "features/captain/widgets/dash_card.h"

#include "core/theme/app_theme.h"
#include "core/widgets/card_painting.h"

DashCard::DashCard(QWidget *parent, qreal radius)
    : QWidget(parent)
    , m_radius(radius) {
    connect(AppTheme::instance(), &AppTheme::changed, this, qOverload<>(&QWidget::update));
}

void DashCard::paintEvent(QPaintEvent *) {
    CardPainting::paintSurface(this, m_radius);
}
