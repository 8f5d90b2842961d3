#include "core/utils/owned_delay.h"

#include <QCoroTask>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

QCoro::Task<> waitOn(QObject *owner, std::chrono::milliseconds delay, int &resumed, int *elapsed = nullptr) {
    const bool timeUp = co_await OwnedDelay(owner, delay);
    ++resumed;
    if (elapsed && timeUp) ++*elapsed;
}

} // namespace

class TestOwnedDelay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endsWhenTheTimeIsUp() {
        QObject owner;
        int resumed = 0;
        int elapsed = 0;
        const auto waiting = waitOn(&owner, 20ms, resumed, &elapsed);
        QCOMPARE(resumed, 0);
        QTRY_COMPARE(resumed, 1);
        QCOMPARE(elapsed, 1);
        QCOMPARE(owner.children().size(), 0); // the timer went with it
    }

    // The owner's end resumes the waiter at once and only once, so it never outlives the owner.
    void endsWithItsOwner() {
        auto owner = std::make_unique<QObject>();
        int resumed = 0;
        int elapsed = 0;
        const auto waiting = waitOn(owner.get(), 60s, resumed, &elapsed);
        owner.reset();
        QCOMPARE(resumed, 1);
        QCOMPARE(elapsed, 0);              // told that its owner went, not that the time is up
        QCoreApplication::processEvents(); // nothing queued by the owner's end resumes it again
        QCOMPARE(resumed, 1);

        const auto noOwner = waitOn(nullptr, 60s, resumed, &elapsed);
        QCOMPARE(resumed, 2);
        QCOMPARE(elapsed, 0);
    }
};

QTEST_GUILESS_MAIN(TestOwnedDelay)
#include "tst_owned_delay.moc"
