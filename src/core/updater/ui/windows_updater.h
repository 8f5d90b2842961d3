#pragma once

#include <QCoroTask>

class QWidget;

// The update check of every start: reads the server's version feed and, when a newer version
// exists and `context` (the page that asked) is still there, shows the update dialog over its
// window and finishes once the dialog is closed. A forced update's dialog cannot be closed.
// Never fails towards the caller.
class WindowsUpdater {
public:
    static QCoro::Task<> checkUpdate(QWidget *context);
};
