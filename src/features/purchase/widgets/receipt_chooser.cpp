#include "features/purchase/widgets/receipt_chooser.h"

#include "core/utils/test_hooks.h"
#include "core/widgets/picture_chooser.h"

namespace ReceiptChooser {

namespace {
Stand &standIn() {
    static Stand stand;
    return stand;
}
// An empty function tests false in choose(), so this reset brings the dialog back.
[[maybe_unused]] const bool kHookRegistered = TestHooks::add("ReceiptChooser", [] { standIn() = {}; });
} // namespace

void setStandIn(Stand stand) {
    standIn() = std::move(stand);
}

QCoro::Task<std::optional<QString>> choose(QWidget *parent) {
    if (standIn()) co_return standIn()();
    co_return co_await PictureChooser::chooseFile(parent, kDialogTitle, kFilter);
}

} // namespace ReceiptChooser
