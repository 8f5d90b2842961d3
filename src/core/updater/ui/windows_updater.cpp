/*
 * Fetches an offer and, if there is one, shows the update dialog over the given page and waits
 * until it closes.
 */
#include "core/updater/ui/windows_updater.h"

#include "core/updater/ui/update_dialog.h"
#include "core/updater/update_check.h"
#include "core/widgets/overlay_host.h"

#include <QPointer>
#include <QWidget>

QCoro::Task<> WindowsUpdater::checkUpdate(QWidget *context) {
    // The page may be destroyed while the fetch is suspended; the QPointer then turns null and no
    // dialog is created.
    const QPointer<QWidget> page(context);
    const std::optional<UpdateOffer> offer = co_await UpdateCheck::fetchOffer();
    if (!offer || !page) co_return;

    DialogOptions options;
    options.dismissable = !offer->forced;
    co_await OverlayHost::of(page)->showDialog<bool>(new UpdateDialog(*offer), options);
}
