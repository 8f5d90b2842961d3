#pragma once

#include "core/theme/app_theme.h"

#include <QString>

#include <memory>

class QApplication;

// The start-up steps shared by the program and the developer tools.
namespace Startup {

// Names, right-to-left layout, fonts and theme, locale. Cheap: nothing here waits for anything.
// With AppTheme::Styling::PaletteFirst the caller finishes with AppTheme::finishStyling() before
// its window is shown.
void prepareApplication(QApplication &app, AppTheme::Styling styling = AppTheme::Styling::Complete);

// The service container, the signed-in state (loaded without delaying the window) and the
// push-messaging service.
void initServices();

// The last step, once the window is gone: nothing may stay suspended past it. Keychain answers
// still awaited end unanswered, requests in flight end as cancelled, and whoever was resumed from
// the event queue (waiters of the window's dialogs and pages, of shared loads) runs to its end.
// A few rounds, since what ends may start something (a sign-in that finishes loading fetches
// the notifications).
void finishPendingWork();

} // namespace Startup
