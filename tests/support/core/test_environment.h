#pragma once

#include <QString>

// Puts the process in test mode: throw-away preferences (QStandardPaths test mode), a keychain
// service name of its own (tests run in parallel), the client's exchanges counted (ReplyLog), and
// an empty signed-in state. Call once, at the start of the test case.
namespace TestEnvironment {
void init();
// Between tests: what an earlier test left running cancelled, empty preferences, and every test hook of the
// program put back as it starts (TestHooks::resetAll: the signed-in state, cached answers, shortened delays,
// ...). Call it from each test's init().
void resetState();
} // namespace TestEnvironment
