/*
 * Turns a three-quarter arc once a second by repainting at each step of an endless animation. The
 * animation runs between showEvent and hideEvent and writes m_angle, which paintEvent reads.
 */
#include "core/widgets/spinner_ring.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

SpinnerRing::SpinnerRing(const QColor &colour, int size, QWidget *parent)
    : QWidget(parent)
    , m_colour(colour) {
    setFixedSize(size, size);
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });
}

bool SpinnerRing::isSpinning() const {
    return m_spin->state() == QAbstractAnimation::Running;
}

// A looping animation keeps the animation timer ticking: a ring that is not on screen must not.
void SpinnerRing::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    m_spin->start();
}

void SpinnerRing::hideEvent(QHideEvent *event) {
    m_spin->stop();
    QWidget::hideEvent(event);
}

void SpinnerRing::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A tenth of the width but at least 2: a ring of 40 gets a pen of 4. Insetting by a full pen
    // keeps the stroke inside the widget.
    const qreal pen = std::max(2.0, width() / 10.0);
    painter.setPen(QPen(m_colour, pen, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    // drawArc counts sixteenths of a degree, anticlockwise when positive, so the minus turns the
    // ring clockwise: an angle of 90 starts at -1440.
    painter.drawArc(ring, int(-m_angle * 16), 270 * 16);
}
