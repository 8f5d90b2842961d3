/*
 * Paints the dots from two indexes and one progress value running from 0 to 1. setCurrent makes
 * the old index the previous one and restarts the animation; each step then repaints, widening the
 * current dot while the previous one shrinks by the same amount.
 */
#include "core/widgets/carousel_dots.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QVariantAnimation>

CarouselDots::CarouselDots(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("CarouselDots"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(300);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
}

void CarouselDots::setCount(int count) {
    m_count = count;
    m_current = m_previous = 0;
    m_progress = 1;
    updateGeometry();
    update();
}

void CarouselDots::setCurrent(int index) {
    if (index == m_current) return;
    m_previous = m_current;
    m_current = index;
    m_progress = 0;
    m_animation->stop();
    m_animation->start();
}

QSize CarouselDots::sizeHint() const {
    // Each of the other dots takes 16 with its gap, the bar 24, and 8 are spare: 5 dots give 64 +
    // 24 + 8 = 96.
    return {m_count > 0 ? (m_count - 1) * 16 + 24 + 8 : 0, 8};
}

void CarouselDots::paintEvent(QPaintEvent *) {
    if (m_count <= 0) return;
    const ThemeColors &colors = AppTheme::instance()->colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    auto widthOf = [this](int i) {
        // At progress 0.25 the current dot is 12 wide and the previous one 20, so the row's total
        // width holds steady.
        const qreal grown = i == m_current ? m_progress : (i == m_previous ? 1 - m_progress : 0);
        return 8 + 16 * grown;
    };
    qreal total = 0;
    for (int i = 0; i < m_count; ++i)
        total += widthOf(i) + (i ? 8 : 0);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal x = (width() - total) / 2;
    for (int k = 0; k < m_count; ++k) {
        // k counts places from the left, i items.
        const int i = rtl ? m_count - 1 - k : k;
        const qreal w = widthOf(i);
        painter.setBrush(i == m_current ? colors.amber : colors.fieldBorder);
        painter.drawRoundedRect(QRectF(x, (height() - 8) / 2.0, w, 8), 4, 4);
        x += w + 8;
    }
}
