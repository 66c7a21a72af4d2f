/*
 * Exercises a process-wide registry of services and the shared ownership behind it. Services are
 * set, handed out and dropped through static calls, so what one test registers stays until reset()
 * is called. The later tests look at lifetimes: an object must survive for as long as somebody is
 * still using it, even after its registered owner has let go.
 */
#include "platform/registry/platform_services.h"

#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

#include "platform/errors/errors.h"
#include "platform/registry/shared_qobject.h"
#include "support/await_task.h"
#include "support/gated_secure_store.h"

using platform::PlatformServices;

TEST(PlatformServices, RefusesAServiceThatWasNeverRegistered)
{
    // Caught by hand because the message is checked as well as the type.
    try {
        PlatformServices::preferences();
        FAIL() << "no exception";
    } catch (const platform::StateError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Platform service not registered: preferences"));
    }
    EXPECT_THROW(PlatformServices::secureStore(), platform::StateError);
}

TEST(PlatformServices, HandsOutWhatWasRegisteredUntilReset)
{
    auto prefs = std::make_shared<platform::InMemoryPreferencesStore>();
    auto secure = std::make_shared<platform::InMemorySecureStore>();
    PlatformServices::setPreferences(prefs);
    PlatformServices::setSecureStore(secure);
    EXPECT_EQ(PlatformServices::preferences(), prefs);
    EXPECT_EQ(PlatformServices::secureStore(), secure);

    // A write through the registry shows up in the test's own pointer, so both are the same
    // object.
    PlatformServices::preferences()->setBool(QStringLiteral("k"), true);
    EXPECT_EQ(prefs->getBool(QStringLiteral("k")), true);

    PlatformServices::reset();
    EXPECT_THROW(PlatformServices::preferences(), platform::StateError);
    EXPECT_THROW(PlatformServices::secureStore(), platform::StateError);
}

TEST(PlatformServices, AServiceInUseOutlivesAResetOfTheRegistry)
{
    auto registered = std::make_shared<testsupport::GatedSecureStore>();
    const std::weak_ptr<testsupport::GatedSecureStore> watch = registered;
    registered->put(QStringLiteral("k"), QStringLiteral("v"));
    registered->hold();
    // Moved, so the test keeps no owner of its own and the weak pointer tells the truth about who
    // does.
    PlatformServices::setSecureStore(std::move(registered));
    // The lambda captures nothing on purpose: it is a temporary, and captures would be gone by the
    // time the suspended coroutine resumed. Its local shared pointer is what keeps the store alive
    // across the reset.
    auto reading = []() -> QCoro::Task<std::optional<QString>> {
        const std::shared_ptr<platform::SecureStore> store = PlatformServices::secureStore();
        co_return co_await store->read(QStringLiteral("k"));
    }();

    // A test tearing down, or the host replacing the store, while the keychain is still busy.
    PlatformServices::reset();
    ASSERT_FALSE(watch.expired());
    watch.lock()->releaseAll();

    EXPECT_EQ(testsupport::awaitTask(std::move(reading)), QStringLiteral("v"));
    // The finished coroutine has given up the last reference.
    EXPECT_TRUE(watch.expired());
}

TEST(SharedQObject, TheLastOwnerLettingGoInsideASignalDeletesTheObjectAfterIt)
{
    auto timer = platform::makeSharedQObject<QTimer>();
    const QPointer<QTimer> watch = timer.get();
    bool usableAfterRelease = false;
    QObject context;
    QObject::connect(timer.get(), &QTimer::timeout, &context, [&] {
        // Taken before the reset, after which timer.get() is null.
        QTimer *self = timer.get();
        timer.reset();
        // Still inside the object's own signal: it must be there for the code that follows.
        usableAfterRelease = watch && !self->isActive();
    });
    timer->setSingleShot(true);
    timer->start(0);

    ASSERT_TRUE(testsupport::pumpUntil([&] { return !timer; }));
    EXPECT_TRUE(usableAfterRelease);
    // Deletion is left to the event loop, so it is waited for separately from the release.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return !watch; }));
}
