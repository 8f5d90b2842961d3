/*
 * Presents the painted cards of a grid to assistive technology as children of a list.
 * gridFactory() gives Qt a CardGridAccessible for a CardGridView, and child() makes a card's
 * interface when it is first asked for, registers it with Qt and remembers its id by row. The
 * cards store no content: names, states and rectangles come from the view and its model at each
 * call. When rows are replaced, forgetCards() must run so that the interfaces made for the old
 * rows are dropped.
 */
#include "core/widgets/card_grid_accessible.h"

#include "core/widgets/card_grid_view.h"

#include <QPointer>
#include <QWindow>

namespace {

// One card of the grid. It holds the view weakly and its row, and reads everything else live.
class CardAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CardAccessible(CardGridView *view, int row)
        : m_view(view)
        , m_row(row) {}

    // False once the view is gone or the row lies past the last card; the methods that read the
    // model check this first.
    bool isValid() const override { return m_view && m_row < m_view->cardCount(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override {
        return m_view && m_view->window() ? m_view->window()->windowHandle() : nullptr;
    }

    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) return {};
        const QModelIndex index = this->index();
        switch (t) {
        case QAccessible::Name: {
            // The accessible text wins; a model that gives none falls back to the display text.
            const QString name = index.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? index.data(Qt::DisplayRole).toString() : name;
        }
        case QAccessible::Description:
            return index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override {
        if (!isValid()) return {};
        const QRect card = m_view->cardRect(m_row);
        // Accessibility rectangles are in screen coordinates, while cardRect() is in the
        // viewport's.
        return {m_view->viewport()->mapToGlobal(card.topLeft()), card.size()};
    }

    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        const QModelIndex index = this->index();
        // The current index outlives a loss of focus, so a card counts as focused only while the
        // view has the keyboard focus too.
        state.focused = m_view->hasFocus() && m_view->currentIndex() == index;
        state.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(index);
        if (!m_view->isVisible()) state.invisible = true;
        // The grid sits in the page's scroll: a card scrolled away is off screen.
        if (!m_view->viewport()->visibleRegion().intersects(m_view->cardRect(m_row))) state.offscreen = true;
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString &name) override {
        if (!isValid()) return;
        if (name == pressAction())
            m_view->activateCard(m_row);
        else if (name == setFocusAction())
            m_view->focusCard(m_row);
    }
    QStringList keyBindingsForAction(const QString &name) const override {
        // CardGridView::keyPressEvent() is what acts on these keys, so the two must change
        // together.
        if (name == pressAction()) return {QStringLiteral("Return"), QStringLiteral("Space")};
        return {};
    }

    const CardGridView *view() const { return m_view; }
    int row() const { return m_row; }

private:
    // Dereferences the view, so call it only after isValid().
    QModelIndex index() const { return m_view->model()->index(m_row, 0, m_view->rootIndex()); }

    QPointer<CardGridView> m_view;
    int m_row;
};

// Qt asks with the object's class name and then with those of its base classes, so a subclass of
// CardGridView is served too.
QAccessibleInterface *gridFactory(const QString &className, QObject *object) {
    if (className == QLatin1String("CardGridView"))
        if (auto *view = qobject_cast<CardGridView *>(object)) return new CardGridAccessible(view);
    return nullptr;
}

} // namespace

void CardGridAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(gridFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

CardGridAccessible::CardGridAccessible(CardGridView *view)
    : QAccessibleWidget(view, QAccessible::List) {}

CardGridAccessible::~CardGridAccessible() {
    forgetCards();
}

CardGridView *CardGridAccessible::view() const {
    return static_cast<CardGridView *>(widget());
}

// deleteAccessibleInterface() deletes the object as well as its id, so pointers got from child()
// must not be used afterwards.
void CardGridAccessible::forgetCards() {
    for (const QAccessible::Id id : std::as_const(m_cards))
        QAccessible::deleteAccessibleInterface(id);
    m_cards.clear();
}

QAccessible::Role CardGridAccessible::role() const {
    return QAccessible::List;
}

QAccessible::State CardGridAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (view()->placeholderCount() > 0) state.busy = true;
    return state;
}

QString CardGridAccessible::text(QAccessible::Text t) const {
    if (t == QAccessible::Description && view()->placeholderCount() > 0) return kLoading;
    return QAccessibleWidget::text(t);
}

int CardGridAccessible::childCount() const {
    return view()->cardCount();
}

// Registering hands the object to Qt's cache, which is why only the id is kept here. A second call
// for the same row finds that id and returns the same object, until forgetCards().
QAccessibleInterface *CardGridAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    if (const auto id = m_cards.constFind(index); id != m_cards.constEnd())
        return QAccessible::accessibleInterface(*id);
    auto *card = new CardAccessible(view(), index);
    m_cards.insert(index, QAccessible::registerAccessibleInterface(card));
    return card;
}

// A foreign interface, a card of another grid or a row that no longer exists gives -1.
int CardGridAccessible::indexOfChild(const QAccessibleInterface *child) const {
    const auto *card = dynamic_cast<const CardAccessible *>(child);
    return card && card->view() == view() && card->isValid() ? card->row() : -1;
}

// Takes screen coordinates. A point in a gap between cards gives null, since indexAt() finds no
// index there.
QAccessibleInterface *CardGridAccessible::childAt(int x, int y) const {
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface *CardGridAccessible::focusChild() const {
    const QModelIndex current = view()->currentIndex();
    if (!view()->hasFocus() || !current.isValid()) return nullptr;
    return child(current.row());
}
