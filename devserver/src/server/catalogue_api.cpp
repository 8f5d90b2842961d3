#include "api.h"

namespace devserver {

void registerCatalogueApi(Router &, ServerContext &) {}

} // namespace devserver
