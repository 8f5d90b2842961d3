#include "api.h"

namespace devserver {

void registerLearningApi(Router &, ServerContext &) {}

} // namespace devserver
