#pragma once

#include <QString>

#include <memory>

class QApplication;
class DevServer;

// The start-up steps shared by the program and the developer tools.
namespace Startup {

// Names, right-to-left layout, fonts and theme, locale. Cheap: nothing here waits for anything.
void prepareApplication(QApplication &app);

// Starts the stand-in server in this process on a free loopback port with the demo data in
// dataDir and points the client at it. Returns null (and prints why) when it cannot start.
std::unique_ptr<DevServer> startDemoServer(const QString &dataDir);

// The service container, the signed-in state (loaded without delaying the window) and the
// push-messaging service.
void initServices();

} // namespace Startup
