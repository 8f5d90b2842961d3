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
        if (!label->isVisibleTo(card)) continue;
        const QString text = label->text().trimmed();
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
        if (name == pressAction() && handler()->isClickable()) {
            handler()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object) {
    if (className == QLatin1String("HoverScaleHandler") && object && object->isWidgetType())
        return new AccessibleClickable(static_cast<HoverScaleHandler *>(object));
    return nullptr;
}

} // namespace

namespace ClickableAccessibility {

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace ClickableAccessibility
