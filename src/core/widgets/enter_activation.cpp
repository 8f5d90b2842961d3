#include "core/widgets/enter_activation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

bool isEnter(const QKeyEvent *key) {
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class EnterFilter : public QObject {
public:
    explicit EnterFilter(bool everyButton)
        : m_everyButton(everyButton) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!isEnter(key)) return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->isEnabled()) return false;
        if (m_everyButton) {
            // Only the control the key was meant for, and not one whose own Enter Qt handles
            // (a dialog's default button) or that answers to Space alone by convention.
            if (!button->hasFocus() || qobject_cast<QCheckBox *>(button) ||
                qobject_cast<QRadioButton *>(button))
                return false;
            if (auto *push = qobject_cast<QPushButton *>(button);
                push && (push->autoDefault() || push->isDefault()))
                return false;
        }
        if (key->isAutoRepeat()) return true;
        button->click();
        return true;
    }

private:
    bool m_everyButton;
};

} // namespace

namespace EnterActivation {

void install(QAbstractButton *button) {
    static EnterFilter *filter = new EnterFilter(false); // lives as long as the process
    button->installEventFilter(filter);
}

void installForApplication() {
    // Owned by the application object, so it goes with it; a later application gets its own.
    static QPointer<EnterFilter> filter;
    if (filter && filter->parent() == qApp) return;
    filter = new EnterFilter(true);
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

} // namespace EnterActivation
