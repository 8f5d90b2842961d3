#pragma once

#include "../dev_server.h"
#include "server_context.h"

namespace devserver::Seed {

// What every database needs: the site settings and the version feed.
void ensureBasics(ServerContext &ctx);
// The demo content, written once into a new database (a later start keeps what is there).
void demo(ServerContext &ctx);
QList<DevServer::DemoAccount> demoAccounts(const DevServerOptions &options);

} // namespace devserver::Seed
