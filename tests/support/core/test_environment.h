#pragma once

#include <QString>

// Puts the process in test mode: throw-away preferences (QStandardPaths test mode), a keychain
// service name of its own (tests run in parallel), and an empty signed-in state.
// Call at the start of each test case that touches the stores.
namespace TestEnvironment {
void init();
void resetState();
} // namespace TestEnvironment
