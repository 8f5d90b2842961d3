#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Lets the student pick the receipt picture with the system's file dialog (JPG and PNG files),
// without blocking the event loop. Gives the chosen path, or nothing when the dialog was cancelled.
namespace ReceiptChooser {

inline const QString kDialogTitle = QStringLiteral("اختر صورة إيصال الدفع");
// Shown by its name only; the patterns choose the files.
inline const QString kFilter = QStringLiteral("صور JPG أو PNG (*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG)");

QCoro::Task<std::optional<QString>> choose(QWidget *parent);

// Tests answer in the dialog's place (reset between tests).
using Stand = std::function<std::optional<QString>()>;
void setStandIn(Stand stand);

} // namespace ReceiptChooser
