#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A small spinning ring. It turns only while it is shown.
class SpinnerRing : public QWidget {
    Q_OBJECT
public:
    SpinnerRing(const QColor &colour, int size, QWidget *parent = nullptr);
    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_colour;
    qreal m_angle = 0;
    QVariantAnimation *m_spin = nullptr;
};
