#include "features/purchase/widgets/receipt_chooser.h"

#include "core/utils/test_hooks.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace ReceiptChooser {

namespace {
Stand &standIn() {
    static Stand stand;
    return stand;
}
[[maybe_unused]] const bool kHookRegistered = TestHooks::add("ReceiptChooser", [] { standIn() = {}; });
} // namespace

void setStandIn(Stand stand) {
    standIn() = std::move(stand);
}

QCoro::Task<std::optional<QString>> choose(QWidget *parent) {
    if (standIn()) co_return standIn()();
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!QDir(folder).exists()) folder = QDir::homePath();
    auto *dialog =
        new QFileDialog(parent ? parent->window() : nullptr, QStringLiteral("اختر صورة إيصال الدفع"), folder,
                        QStringLiteral("صور JPG و PNG (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLayoutDirection(Qt::RightToLeft);
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (!guard) co_return std::nullopt;
    std::optional<QString> chosen;
    if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().first();
    dialog->deleteLater();
    co_return chosen;
}

} // namespace ReceiptChooser
