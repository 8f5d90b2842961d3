#pragma once

#include <QObject>
#include <QPointer>

class QScrollArea;
class QWidget;

// Keeps what has the keyboard focus inside a page's scroll: the whole control when it fits, or
// else the part of it where the user is working (a text's cursor line, a table's or grid's current
// cell, or the control's top), following that part while the focus stays in the control.
class FocusInView : public QObject {
    Q_OBJECT
public:
    FocusInView(QScrollArea *scroll, int margin, QObject *parent = nullptr);

    // Shows `focused` (a widget inside the scroll's content) and follows it until the focus moves.
    void follow(QWidget *focused);

    // The focus moved to `now` (anything in the window): follows it when it came from the keyboard
    // or the program (Tab, Backtab, a shortcut, a page handing the focus on) into this scroll's
    // content. A mouse press gives the focus too, but scrolling then would move the control away
    // before the button is released, and the click would be lost.
    void focusMoved(QWidget *now);

    // Whether the focus is being given by a mouse button held down right now.
    static bool byPointer();

    // The part of `control` to show when the whole of it cannot be, in its own coordinates.
    static QRect workingPart(const QWidget *control, int room);

private:
    void show(QWidget *control);

    QPointer<QScrollArea> m_scroll;
    int m_margin;
    QList<QMetaObject::Connection> m_watch;
};
