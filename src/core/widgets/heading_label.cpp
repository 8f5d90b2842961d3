/*
 * Gives HeadingLabel the heading role in Qt's accessibility tree. The first label constructed
 * installs a factory, which Qt then asks for an interface when it needs one for an object.
 */
#include "core/widgets/heading_label.h"

#include <QAccessibleWidget>
#include <QTextDocumentFragment>

namespace {

class AccessibleHeading : public QAccessibleWidget {
public:
    explicit AccessibleHeading(HeadingLabel *label)
        : QAccessibleWidget(label, QAccessible::Heading) {}

    QString text(QAccessible::Text t) const override {
        QString value = QAccessibleWidget::text(t);
        // Without a name from the base class the label's text is the name, with markup stripped
        // unless the format is plain.
        if (t == QAccessible::Name && value.isEmpty()) {
            const auto *label = static_cast<const HeadingLabel *>(widget());
            value = label->textFormat() == Qt::PlainText
                        ? label->text()
                        : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        }
        return value;
    }

    QStringList actionNames() const override { return {}; }
};

QAccessibleInterface *headingFactory(const QString &className, QObject *object) {
    // The name must match the class's meta-object name; null for other objects lets Qt try its
    // other factories.
    if (className == QLatin1String("HeadingLabel") && object && object->isWidgetType())
        return new AccessibleHeading(static_cast<HeadingLabel *>(object));
    return nullptr;
}

} // namespace

HeadingLabel::HeadingLabel(const QString &text, int level, QWidget *parent)
    : QLabel(text, parent)
    , m_level(level) {
    // A function-local static runs once, so later labels do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&headingFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
