#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Lets the user choose one picture file with the system's file dialog, without blocking the event
// loop. Gives the chosen path, or nothing when the dialog was cancelled.
namespace PictureChooser {

QCoro::Task<std::optional<QString>> choose(QWidget *parent);

// Tests answer in the dialog's place (reset between tests).
using Stand = std::function<std::optional<QString>()>;
void setStandIn(Stand stand);

} // namespace PictureChooser
