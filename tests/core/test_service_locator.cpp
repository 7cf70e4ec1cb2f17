/*
 * Exercises the process-wide ServiceLocator. A lazy-singleton factory runs only on the first
 * lookup and its object is reused; that factory may itself look up another registration through
 * sl. An instance registration hands back that same object, and looking up an unregistered type
 * throws std::logic_error. Registrations persist in the singleton, so cleanup resets it after
 * every test.
 */
#include "core/di/service_locator.h"

#include <QTest>

namespace {

struct Clock {
    virtual ~Clock() = default;
    virtual int now() const = 0;
};
struct FixedClock : Clock {
    int now() const override { return 42; }
};
struct Repository {
    explicit Repository(std::shared_ptr<Clock> clock) : clock(std::move(clock)) {}
    std::shared_ptr<Clock> clock;
};

} // namespace

class TestServiceLocator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Without this reset, the Clock registered by an earlier test would make unknownTypeIsAnError
    // see Clock as registered.
    void cleanup() { ServiceLocator::instance().reset(); }

    void lazySingletonIsCreatedOnceOnFirstLookup()
    {
        int made = 0;
        auto& registry = ServiceLocator::instance();
        registry.registerLazySingleton<Clock>([&] {
            ++made;
            return std::make_shared<FixedClock>();
        });
        registry.registerLazySingleton<Repository>(
            [] { return std::make_shared<Repository>(sl<Clock>()); });

        // Registering runs no factory. The first sl<Repository>() builds the Repository, whose
        // factory asks for Clock; made is counted once across both lookups.
        QCOMPARE(made, 0);
        auto first = sl<Repository>();
        auto second = sl<Repository>();
        QCOMPARE(made, 1);
        QCOMPARE(first.get(), second.get());
        QCOMPARE(first->clock.get(), sl<Clock>().get());
        QCOMPARE(first->clock->now(), 42);
    }

    void instanceRegistrationReturnsThatObject()
    {
        auto clock = std::make_shared<FixedClock>();
        ServiceLocator::instance().registerInstance<Clock>(clock);
        QVERIFY(ServiceLocator::instance().isRegistered<Clock>());
        QCOMPARE(sl<Clock>().get(), clock.get());
    }

    void unknownTypeIsAnError()
    {
        QVERIFY(!ServiceLocator::instance().isRegistered<Clock>());
        // The lookup of an unregistered type throws rather than returning null.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, sl<Clock>());
    }
};

QTEST_GUILESS_MAIN(TestServiceLocator)
#include "test_service_locator.moc"
