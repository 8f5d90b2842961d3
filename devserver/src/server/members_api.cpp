#include "api.h"

namespace devserver {

void registerMembersApi(Router &, ServerContext &) {}

} // namespace devserver
