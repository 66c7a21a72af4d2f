#include "app/push_notification_coordinator.h"

#include <gtest/gtest.h>
#include <memory>

#include "app/app_session.h"
#include "platform/services/device_services.h"
#include "support/await_task.h"

TEST(PushNotificationCoordinator, StaysInertWithTheNoopGateway)
{
    AppSession::resetForTests();
    auto gateway = std::make_shared<NoopPushMessagingGateway>();
    PushNotificationCoordinator coordinator(gateway, AppSession::instance());
    QStringList failures;
    coordinator.setFailureReporter(
        [&](const QString &service, const QString &) { failures.append(service); });

    testsupport::awaitTask(coordinator.initialize());
    EXPECT_FALSE(coordinator.isInitialized());
    // No listener was added: a token refresh registers nothing.
    Q_EMIT gateway->tokenRefreshed(QStringLiteral("late-token"));
    EXPECT_EQ(testsupport::awaitTask(coordinator.permissionStatus()),
              PushPermissionStatus::unsupported);
    EXPECT_EQ(testsupport::awaitTask(coordinator.requestPermission()),
              PushPermissionStatus::unsupported);
    testsupport::awaitTask(coordinator.onWorkplaceActivated());
    testsupport::awaitTask(coordinator.onSignOut());
    EXPECT_FALSE(coordinator.registeredToken());
    EXPECT_TRUE(failures.isEmpty());
}

TEST(DeviceTokenService, RowIdIsTheUserAndA30BitHashOfTheToken)
{
    struct Case
    {
        QString token;
        const char *expected;
    };
    const Case cases[] = {
        {QStringLiteral("fcm-token-abc"), "u-1_124381699"},
        {QString(), "u-1_1"},
        {QStringLiteral("\u00a3\u20ac"), "u-1_572851064"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(DeviceTokenService::tokenId(c.token, QStringLiteral("u-1")),
                  QString::fromLatin1(c.expected));
    }
    // The desktop build registers under its own platform name.
    EXPECT_EQ(DeviceTokenService::buildPlatformName(), QStringLiteral("web"));
}

TEST(DeviceTokenService, ARegistrationIsStoredUnderTheBuildsOwnPlatformName)
{
    struct Case
    {
        const char *name;
        TargetPlatform platform;
        const char *operatingSystem;
        const char *expected;
    };
    const Case cases[] = {
        // The backend knows the desktop office application by this name whatever it runs on.
        {"the desktop build on Linux", TargetPlatform::desktop, "linux", "web"},
        {"the desktop build on macOS", TargetPlatform::desktop, "macos", "web"},
        {"a phone build on an iPhone", TargetPlatform::phone, "ios", "ios"},
        {"a phone build on Android", TargetPlatform::phone, "android", "android"},
        // The phone build run here, on our own platform layer, is no Android phone.
        {"the phone build on Linux", TargetPlatform::phone, "linux", "linux"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            DeviceTokenService::platformNameFor(c.platform, QString::fromLatin1(c.operatingSystem)),
            QString::fromLatin1(c.expected));
    }
    EXPECT_EQ(DeviceTokenService::buildPlatformName(),
              DeviceTokenService::platformNameFor(buildTargetPlatform(),
                                                  platform::operatingSystemName()));
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    EXPECT_EQ(platform::operatingSystemName(), QStringLiteral("linux"));
#endif
}
