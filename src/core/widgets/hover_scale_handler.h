#pragma once

#include "core/widgets/transform_effect.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// Wraps a child that grows to 1.03 times its size while the pointer is over it (200 ms, ease-out
// cubic) and runs an action when clicked. The growth is drawn, not laid out: neighbours stay put.
// Focus reached with Tab grows it too and draws a focus ring; Enter or Space runs the action.
// With an action it is a button to assistive technology, with a press action.
class HoverScaleHandler : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kHoverScale = 1.03;
    static constexpr int kDurationMs = 200;

    explicit HoverScaleHandler(QWidget *child, std::function<void()> action = {}, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    void setAction(std::function<void()> action);
    bool isHovered() const { return m_hovered; }
    // Whether it has an action: only then is it a button (Tab reaches it, a screen reader can press it).
    bool isClickable() const { return bool(m_action); }
    // Runs the action as a click does.
    void click() { activate(); }
    // The focus ring drawn while focus came from the keyboard (null while not shown).
    QWidget *focusRing() const { return m_focusRing; }

    // Keeps the growth and the focus ring inside the handler's own rectangle, for a handler that
    // sits at its container's edge (which would cut them off): the child is inset by what it grows
    // plus the ring and a gap, and the ring goes round the child, following its corners
    // (`childRadius`; negative for a round child).
    void keepGrowthInside(qreal childRadius);
    // How far the ring is inset from the handler's edge, and its corners' radius.
    int ringInset() const { return m_ringInset; }
    qreal ringRadius() const { return m_ringRadius; }
    qreal currentScale() const { return m_scale; }

Q_SIGNALS:
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateInsets();
    void growTo(qreal target);
    void showFocusRing(bool shown);
    void applyScale(qreal scale);
    void activate();

    QPointer<QWidget> m_child;
    std::function<void()> m_action;
    QVariantAnimation *m_animation = nullptr;
    QWidget *m_focusRing = nullptr;
    TransformHandle m_transform{this};
    qreal m_scale = 1.0;
    bool m_hovered = false;
    bool m_pressed = false;
    bool m_keyboardFocus = false;
    bool m_keepInside = false;
    qreal m_childRadius = 0;
    int m_ringInset = 0; // the growth kept inside
    int m_ringSpace = 0; // the ring and its gap, between the growth and the child
    qreal m_ringRadius = 14;
};
