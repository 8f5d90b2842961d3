#include "core/widgets/enter_activation.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace {

class EnterFilter : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            key->modifiers() != Qt::NoModifier)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->isEnabled()) return false;
        button->click();
        return true;
    }
};

} // namespace

namespace EnterActivation {

void install(QAbstractButton *button) {
    static EnterFilter *filter = new EnterFilter; // lives as long as the process
    button->installEventFilter(filter);
}

} // namespace EnterActivation
