#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Lets the student pick the receipt picture with the system's file dialog (JPG and PNG files),
// without blocking the event loop. Gives the chosen path, or nothing when the dialog was cancelled.
namespace ReceiptChooser {

QCoro::Task<std::optional<QString>> choose(QWidget *parent);

// Tests answer in the dialog's place (reset between tests).
using Stand = std::function<std::optional<QString>()>;
void setStandIn(Stand stand);

} // namespace ReceiptChooser
