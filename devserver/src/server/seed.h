#pragma once

#include "../dev_server.h"
#include "server_context.h"

namespace devserver::Seed {

// What every database needs: the site settings and the version feed.
void ensureBasics(ServerContext &ctx);
// The demo content, written once into a new database (a later start keeps what is there).
void demo(ServerContext &ctx);
// The large data, once, on top of the demo: 5,000 more universities, the department
// "قسم الاختبار الشامل" of the first one with 5,000 courses (versions, free and paid, pictures), a
// library folder of 5,000 entries and options.largeNotifications notifications for the demo student.
void large(ServerContext &ctx);
// `count` notifications for the demo student, ten minutes apart back from now.
void addNotifications(ServerContext &ctx, int count);
QList<DevServer::DemoAccount> demoAccounts(const DevServerOptions &options);

} // namespace devserver::Seed
