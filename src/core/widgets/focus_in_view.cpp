#include "core/widgets/focus_in_view.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>

#include <algorithm>

FocusInView::FocusInView(QScrollArea *scroll, int margin, QObject *parent)
    : QObject(parent)
    , m_scroll(scroll)
    , m_margin(margin) {}

QRect FocusInView::workingPart(const QWidget *control, int room) {
    const auto fromViewport = [control](const QWidget *viewport, const QRect &r) {
        return QRect(viewport->mapTo(control, r.topLeft()), r.size());
    };
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(control))
        return fromViewport(plain->viewport(), plain->cursorRect());
    if (auto *rich = qobject_cast<const QTextEdit *>(control))
        return fromViewport(rich->viewport(), rich->cursorRect());
    if (auto *view = qobject_cast<const QAbstractItemView *>(control);
        view && view->currentIndex().isValid()) {
        const QRect cell = view->visualRect(view->currentIndex());
        if (!cell.isEmpty()) return fromViewport(view->viewport(), cell);
    }
    // Where reading starts: its top, as much of it as there is room for.
    return QRect(0, 0, control->width(), std::min(control->height(), std::max(room, 1)));
}

void FocusInView::show(QWidget *control) {
    if (!m_scroll || !control) return;
    QWidget *body = m_scroll->widget();
    if (!body || !body->isAncestorOf(control)) return;
    const int room = m_scroll->viewport()->height() - 2 * m_margin;
    // The whole control when it fits (ensureWidgetVisible would show only a text's cursor line or
    // a table's current row), else the part being worked in.
    const QRect part = control->height() <= room ? control->rect() : workingPart(control, room);
    const QRect inBody(control->mapTo(body, part.topLeft()), part.size());
    m_scroll->ensureVisible(inBody.center().x(), inBody.center().y(), inBody.width() / 2 + m_margin,
                            std::min(inBody.height() / 2 + m_margin, m_scroll->viewport()->height() / 2));
}

void FocusInView::follow(QWidget *focused) {
    for (const QMetaObject::Connection &c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    if (!focused) return;
    show(focused);
    // A control taller than the view: its working part moves as the user types or steps.
    const auto again = [this, control = QPointer<QWidget>(focused)] {
        if (control && control->hasFocus()) show(control);
    };
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focused))
        m_watch.append(connect(plain, &QPlainTextEdit::cursorPositionChanged, this, again));
    else if (auto *rich = qobject_cast<QTextEdit *>(focused))
        m_watch.append(connect(rich, &QTextEdit::cursorPositionChanged, this, again));
    else if (auto *view = qobject_cast<QAbstractItemView *>(focused); view && view->selectionModel())
        m_watch.append(connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, again));
}

bool FocusInView::byPointer() {
    return QGuiApplication::mouseButtons() != Qt::NoButton;
}

void FocusInView::focusMoved(QWidget *now) {
    QWidget *body = m_scroll ? m_scroll->widget() : nullptr;
    if (!now || !body || !body->isAncestorOf(now) || !m_scroll->isVisible()) {
        follow(nullptr);
        return;
    }
    if (byPointer()) {
        follow(nullptr); // the control is where the user pointed: leave the view as it is
        return;
    }
    follow(now);
}
