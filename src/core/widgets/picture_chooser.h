#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

// Lets the user choose one picture file with the system's file dialog, without blocking the event
// loop. Gives the chosen path, or nothing when the dialog was cancelled.
namespace PictureChooser {

QCoro::Task<std::optional<QString>> choose(QWidget *parent);

// The same dialog with its own title and file filter ("الصور (*.png *.jpg)"), for a caller with its
// own stand-in: no stand-in is asked here.
QCoro::Task<std::optional<QString>> chooseFile(QWidget *parent, QString title, QString filter);

// The dialog chooseFile opens (not yet shown): Qt's own dialog, right to left, its filter shown by
// its name alone.
QFileDialog *makeDialog(QWidget *parent, const QString &title, const QString &filter);

// Tests answer in the dialog's place (reset between tests).
using Stand = std::function<std::optional<QString>()>;
void setStandIn(Stand stand);

} // namespace PictureChooser
