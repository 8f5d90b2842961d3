#include "core/widgets/picture_chooser.h"

#include "core/utils/test_hooks.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace PictureChooser {

namespace {
Stand &standIn() {
    static Stand stand;
    return stand;
}
[[maybe_unused]] const bool kHookRegistered = TestHooks::add("PictureChooser", [] { standIn() = {}; });
} // namespace

void setStandIn(Stand stand) {
    standIn() = std::move(stand);
}

QCoro::Task<std::optional<QString>> choose(QWidget *parent) {
    if (standIn()) co_return standIn()();
    co_return co_await chooseFile(parent, QStringLiteral("اختر صورة"),
                                  QStringLiteral("الصور (*.png *.jpg *.jpeg *.gif *.webp)"));
}

QFileDialog *makeDialog(QWidget *parent, const QString &title, const QString &filter) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The pictures folder may be named by the platform and yet not exist; the home folder is used
    // then.
    if (!QDir(folder).exists()) folder = QDir::homePath();
    auto *dialog = new QFileDialog(parent ? parent->window() : nullptr, title, folder, filter);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLayoutDirection(Qt::RightToLeft);
    // The filter shows its Arabic name only: the patterns after it scramble in a right-to-left line.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    return dialog;
}

QCoro::Task<std::optional<QString>> chooseFile(QWidget *parent, QString title, QString filter) {
    QFileDialog *dialog = makeDialog(parent, title, filter);
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    // The dialog belongs to the parent's window and can be destroyed with it during the wait, so
    // the guard is checked before the dialog is touched again.
    if (!guard) co_return std::nullopt;
    std::optional<QString> chosen;
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().first();
    // Deferred, because the coroutine may be resumed from within the dialog's own signal.
    dialog->deleteLater();
    co_return chosen;
}

} // namespace PictureChooser
