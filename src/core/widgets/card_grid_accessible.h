#pragma once

#include <QAccessibleWidget>
#include <QHash>

class CardGridView;

// What assistive technology sees of a CardGridView, whose cards are painted rather than being
// widgets: a list named like the view whose children are the cards, each a list item named by its
// title, described by its caption, with a press action that opens it. While the view shows loading
// placeholders the list is busy, described as loading, and has no items.
class CardGridAccessible : public QAccessibleWidget {
public:
    static inline const QString kLoading = QStringLiteral("جارٍ التحميل");

    // Gives every CardGridView this interface; safe to call more than once.
    static void install();

    explicit CardGridAccessible(CardGridView *view);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // The view's rows were replaced: card interfaces are made anew when next asked for.
    void forgetCards();

protected:
    ~CardGridAccessible() override;

private:
    CardGridView *view() const;

    // One registered interface per row, so that a screen reader sees the same object each time.
    mutable QHash<int, QAccessible::Id> m_cards;
};
