#include "reply_log.h"

#include "core/api/http_transfer.h"
#include "core/cache/secure_store.h"

#include <QHash>
#include <QTest>
#include <QUrl>

namespace ReplyLog {

namespace {

struct Counts {
    QHash<QString, int> sent;
    QHash<QString, int> finished;
    int inFlight = 0;
};

Counts &counts() {
    static Counts c;
    return c;
}

} // namespace

void install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    HttpTransfer::Observer observer;
    observer.sent = [](const QUrl &url) {
        ++counts().sent[url.path()];
        ++counts().inFlight;
    };
    observer.ended = [](const QUrl &url) {
        ++counts().finished[url.path()];
        --counts().inFlight;
    };
    HttpTransfer::setObserver(std::move(observer));
}

int sent(const QString &path) {
    return counts().sent.value(path);
}

int finished(const QString &path) {
    return counts().finished.value(path);
}

int inFlight() {
    return counts().inFlight;
}

void clear() {
    counts().sent.clear();
    counts().finished.clear();
}

bool waitForFinished(const QString &path, int count, int timeoutMs) {
    return QTest::qWaitFor([&] { return finished(path) >= count; }, timeoutMs);
}

bool waitUntilIdle(int timeoutMs) {
    // Quiet on three checks in a row, with the event queue processed in between: an end may post the
    // start of the next exchange (a retry, a follow-up request) before it is counted.
    int quietChecks = 0;
    return QTest::qWaitFor(
        [&] {
            if (inFlight() > 0 || SecureStore::pendingAnswers() > 0) {
                quietChecks = 0;
                return false;
            }
            return ++quietChecks >= 3;
        },
        timeoutMs);
}

} // namespace ReplyLog
