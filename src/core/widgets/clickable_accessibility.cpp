/*
 * Gives screen readers names, roles, states and actions for clickable cards, a field's clear
 * button and buttons that open popups. Once install has registered the factory, Qt calls it when
 * it needs an interface for an object, and the factory picks the class to make. For popup buttons
 * a dynamic property links the parts: markPopupButton creates it, the factory looks for it,
 * setExpanded changes it and state() reads it.
 */
#include "core/widgets/clickable_accessibility.h"

#include "core/widgets/hover_scale_handler.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

// The texts a sighted user reads on the card, in reading order.
QString shownText(const QWidget *card) {
    QStringList parts;
    for (const QLabel *label : card->findChildren<QLabel *>()) {
        // Asks whether the label would show if the card did, so the name can be built while the
        // card itself is hidden.
        if (!label->isVisibleTo(card)) continue;
        const QString text = label->text().trimmed();
        // A label set to rich text would return its markup, which should not be read out.
        if (!text.isEmpty() && label->textFormat() != Qt::RichText) parts.append(text);
    }
    for (const QAbstractButton *button : card->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(card) && !button->text().trimmed().isEmpty())
            parts.append(button->text().trimmed());
    return parts.join(u' ');
}

class AccessibleClickable : public QAccessibleWidget {
public:
    explicit AccessibleClickable(HoverScaleHandler *handler)
        : QAccessibleWidget(handler, QAccessible::Button) {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    HoverScaleHandler *handler() const { return static_cast<HoverScaleHandler *>(widget()); }

    QAccessible::Role role() const override {
        // Asked afresh on every query, so a card that becomes clickable later changes role without
        // a new interface.
        return handler()->isClickable() ? QAccessible::Button : QAccessible::Grouping;
    }

    QString text(QAccessible::Text t) const override {
        QString value = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && value.isEmpty()) value = shownText(handler());
        return value;
    }

    QStringList actionNames() const override {
        if (!handler()->isClickable()) return QAccessibleWidget::actionNames();
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override {
        // Clickability is checked again here because it may have changed since the client fetched
        // the action names.
        if (name == pressAction() && handler()->isClickable()) {
            handler()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// The clear button Qt puts in a field (QLineEdit::setClearButtonEnabled) carries no name.
class AccessibleClearButton : public QAccessibleWidget {
public:
    explicit AccessibleClearButton(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return QStringLiteral("مسح النص");
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override {
        if (name == pressAction()) static_cast<QAbstractButton *>(widget())->click();
    }
};

// The property has three readings: absent means the button is not a popup button, false means
// closed and true means open.
const char *const kExpanded = "popupExpanded";

// A button that opens a menu or a panel: says so, and whether it is open.
class AccessiblePopupButton : public QAccessibleWidget {
public:
    explicit AccessiblePopupButton(QAbstractButton *button)
        : QAccessibleWidget(button, QAccessible::ButtonMenu) {}

    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }

    QString text(QAccessible::Text t) const override {
        QString value = QAccessibleWidget::text(t);
        // The base class knows an accessible name but not a button's own text, so that text fills
        // in when no name was set.
        if (t == QAccessible::Name && value.isEmpty()) value = button()->text();
        return value;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.hasPopup = true;
        s.expandable = true;
        s.expanded = button()->property(kExpanded).toBool();
        s.collapsed = !s.expanded;
        return s;
    }
    QStringList actionNames() const override { return {pressAction(), showMenuAction()}; }
    void doAction(const QString &name) override {
        if (name == pressAction() || name == showMenuAction()) button()->click();
    }
};

// Qt tries the object's class name and then those of its base classes, so subclasses of
// HoverScaleHandler are matched too. The popup test ignores the name and comes first, so a marked
// button gets the popup interface whatever its class. Returning null leaves the object to other
// factories.
QAccessibleInterface *factory(const QString &className, QObject *object) {
    if (auto *button = qobject_cast<QAbstractButton *>(object);
        button && button->property(kExpanded).isValid())
        return new AccessiblePopupButton(button);
    if (className == QLatin1String("QLineEditIconButton") && qobject_cast<QAbstractButton *>(object))
        return new AccessibleClearButton(static_cast<QAbstractButton *>(object));
    if (className == QLatin1String("HoverScaleHandler") && object && object->isWidgetType())
        return new AccessibleClickable(static_cast<HoverScaleHandler *>(object));
    return nullptr;
}

} // namespace

namespace ClickableAccessibility {

void markPopupButton(QAbstractButton *button) {
    install();
    // Must be set before the query below, which may create the interface at once: the factory
    // recognises a popup button by this property.
    button->setProperty(kExpanded, false);
    // An interface made earlier (when the button was named) is a plain button: drop it.
    QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(button);
    // Qt caches one interface per object, so the plain one has to be deleted before a later query
    // can make the popup kind.
    if (existing && !dynamic_cast<AccessiblePopupButton *>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

void setExpanded(QAbstractButton *button, bool expanded) {
    if (!button || button->property(kExpanded).toBool() == expanded) return;
    // Stored before the event is sent, since a client may read the state as soon as it is told.
    button->setProperty(kExpanded, expanded);
    // These flags say which states changed, not their new values; both are set because expanded
    // and collapsed flip together.
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

void install() {
    // A static local is initialised once, so repeated calls register the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace ClickableAccessibility
