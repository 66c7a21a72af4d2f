#include "platform/registry/platform_services.h"

#include <gtest/gtest.h>

#include "platform/errors/errors.h"

using platform::PlatformServices;

TEST(PlatformServices, RefusesAServiceThatWasNeverRegistered)
{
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
    EXPECT_EQ(&PlatformServices::preferences(), prefs.get());
    EXPECT_EQ(&PlatformServices::secureStore(), secure.get());

    PlatformServices::preferences().setBool(QStringLiteral("k"), true);
    EXPECT_EQ(prefs->getBool(QStringLiteral("k")), true);

    PlatformServices::reset();
    EXPECT_THROW(PlatformServices::preferences(), platform::StateError);
    EXPECT_THROW(PlatformServices::secureStore(), platform::StateError);
}
