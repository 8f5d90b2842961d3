#include "api.h"

namespace devserver {

void registerCaptainApi(Router &, ServerContext &) {}

} // namespace devserver
