#include "core/widgets/clear_text_action.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"

#include <QAction>
#include <QLineEdit>

namespace ClearTextAction {

QAction *install(QLineEdit *edit) {
    auto *action = new QAction(edit);
    action->setObjectName(QStringLiteral("ClearTextAction"));
    action->setText(QString::fromUtf8(kName));
    action->setToolTip(QString::fromUtf8(kName));
    const auto tint = [action] {
        action->setIcon(AppIcon::icon(QStringLiteral("close"), AppTheme::instance()->colors().textSecondary));
    };
    tint();
    QObject::connect(AppTheme::instance(), &AppTheme::changed, action, tint);
    QObject::connect(edit, &QLineEdit::textChanged, action,
                     [action](const QString &text) { action->setVisible(!text.isEmpty()); });
    // Emptied as a user would: textEdited and textChanged both follow.
    QObject::connect(action, &QAction::triggered, edit, [edit] {
        edit->selectAll();
        edit->del();
        edit->setFocus(Qt::OtherFocusReason);
    });
    edit->addAction(action, QLineEdit::TrailingPosition);
    // After adding: the field's button follows changes of the action, not its state when added.
    action->setVisible(!edit->text().isEmpty());
    return action;
}

} // namespace ClearTextAction
