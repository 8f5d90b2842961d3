#pragma once

#include <QString>

#include <memory>

class QApplication;

// The start-up steps shared by the program and the developer tools.
namespace Startup {

// Names, right-to-left layout, fonts and theme, locale. Cheap: nothing here waits for anything.
void prepareApplication(QApplication &app);

// The service container, the signed-in state (loaded without delaying the window) and the
// push-messaging service.
void initServices();

} // namespace Startup
