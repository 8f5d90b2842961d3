#pragma once

#include "../dev_server.h"
#include "server_context.h"

namespace devserver::Seed {

// What every database needs: the site settings and the version feed.
void ensureBasics(ServerContext &ctx);
// The demo content, written once into a new database (a later start keeps what is there).
void demo(ServerContext &ctx);
// The large catalogue, once, on top of the demo: 500 more universities, and the department
// "قسم الاختبار الشامل" of the first one with 5,000 courses (versions, free and paid, pictures).
void large(ServerContext &ctx);
QList<DevServer::DemoAccount> demoAccounts(const DevServerOptions &options);

} // namespace devserver::Seed
