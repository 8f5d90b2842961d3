#pragma once

#include <QStringList>

#include <functional>

// The switches and caches that tests turn or fill (a shorter loading time, a fixed installed
// version, a cached settings answer, ...), each with the step that puts it back as the program
// starts. Each owner registers its own reset once, next to the state it resets; test fixtures call
// resetAll() between tests so that no test inherits what an earlier one set. The program itself
// never calls resetAll().
namespace TestHooks {

// Registers `reset` under `name` (a second registration under the same name replaces the first).
// Returns true, so that an owner can register from a file-scope constant:
//     [[maybe_unused]] const bool kHookRegistered = TestHooks::add("Owner", [] { ... });
bool add(const char *name, std::function<void()> reset);

// Runs every registered reset, in the order they were registered.
void resetAll();

// The registered names, in that order.
QStringList names();

} // namespace TestHooks
