/*
 * Checks that the service locator builds a type on first request, returns that same instance
 * afterwards and throws for an unregistered type.
 */
#include "core/di/service_locator.h"

#include <QTest>

namespace {
struct Clock {
    std::vector<std::string> *log;
};
struct Consumer {
    Clock &clock;
};
} // namespace

class TestServiceLocator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after each test, so registrations don't carry over and the last test finds no Clock.
    void cleanup() { sl().reset(); }

    void lazySingleInstances() {
        std::vector<std::string> built;
        sl().registerLazySingleton<Clock>([&] {
            built.push_back("clock");
            return std::make_shared<Clock>(Clock{&built});
        });
        sl().registerLazySingleton<Consumer>([&] {
            built.push_back("consumer");
            return std::make_shared<Consumer>(Consumer{sl().get<Clock>()});
        });
        QVERIFY(built.empty()); // nothing is built at registration
        QVERIFY(!sl().isBuilt<Clock>());

        Consumer &first = sl().get<Consumer>();
        // The consumer's factory logs itself before asking for the clock, so a nested `get` runs
        // inside an unfinished one.
        QCOMPARE(built, (std::vector<std::string>{"consumer", "clock"}));
        QCOMPARE(&sl().get<Consumer>(), &first);
        QCOMPARE(&first.clock, &sl().get<Clock>());
        QCOMPARE(built.size(), size_t(2)); // each factory ran once
    }

    void unregisteredTypeIsAClearError() { QVERIFY_THROWS_EXCEPTION(std::logic_error, sl().get<Clock>()); }
};

QTEST_GUILESS_MAIN(TestServiceLocator)
#include "tst_service_locator.moc"
