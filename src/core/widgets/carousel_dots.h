#pragma once

#include <QWidget>

class QVariantAnimation;

// A row of dots, one per carousel item; the current one is a wider amber bar (300 ms). The first
// dot sits at the reading start.
class CarouselDots : public QWidget {
    Q_OBJECT
public:
    explicit CarouselDots(QWidget *parent = nullptr);
    void setCount(int count);
    void setCurrent(int index);
    int count() const { return m_count; }
    int current() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count = 0;
    int m_current = 0;
    int m_previous = 0;
    qreal m_progress = 1;
    QVariantAnimation *m_animation = nullptr;
};
