#pragma once

#include <QString>

// The backend client's exchanges (HttpTransfer) as they go out and end, counted per path on the
// client side, so that a test waits for the replies it expects instead of for time. An exchange
// counts as finished once its result was handed over and the code awaiting it has run on to its
// next wait; an aborted or failed exchange finishes too.
namespace ReplyLog {

// Starts listening (once per process; TestEnvironment::init() does it).
void install();

// Exchanges on `path` (the address's path, e.g. "/auth/login") since the last clear().
int sent(const QString &path);
int finished(const QString &path);
// Exchanges on any path still under way (not touched by clear()).
int inFlight();
// Forgets the per-path counts.
void clear();

// Waits until at least `count` exchanges on `path` have finished since the last clear().
bool waitForFinished(const QString &path, int count = 1, int timeoutMs = 10000);

// Waits until nothing is left to wait for: no exchange under way, no keychain answer awaited,
// and the events those ends posted have been delivered.
bool waitUntilIdle(int timeoutMs = 10000);

} // namespace ReplyLog
