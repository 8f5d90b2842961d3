#pragma once

#include <QAbstractSlider>

// The seek bar over the video: the played part in the brand colour, the loaded part in faint
// amber, and a knob. A click seeks there; a drag moves the knob and seeks as it goes. Its range is
// the video's duration in milliseconds. Arrow keys are left to the player (10-second jumps).
class VideoProgressBar : public QAbstractSlider {
    Q_OBJECT
public:
    explicit VideoProgressBar(QWidget *parent = nullptr);

    void setBuffered(qint64 ms);
    qint64 buffered() const { return m_buffered; }
    bool isDragging() const { return m_dragging; }

    QSize sizeHint() const override { return {200, 20}; }
    QSize minimumSizeHint() const override { return {40, 20}; }

Q_SIGNALS:
    // The student chose a place (clicked, or dragged to it).
    void seekRequested(qint64 ms);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    qint64 valueAt(int x) const;
    QRectF track() const;

    qint64 m_buffered = 0;
    bool m_dragging = false;
    bool m_hovered = false;
};
