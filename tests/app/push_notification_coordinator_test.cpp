#include "app/push_notification_coordinator.h"

#include <gtest/gtest.h>
#include <memory>

#include "app/app_session.h"
#include "app/target_platform.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "platform/services/device_services.h"
#include "support/await_task.h"

TEST(PushNotificationCoordinator, StaysInertWithTheNoopGateway)
{
    AppSession::resetForTests();
    // The test keeps its own pointer to the gateway so that it can emit the gateway's signals
    // itself.
    auto gateway = std::make_shared<NoopPushMessagingGateway>();
    PushNotificationCoordinator coordinator(gateway, AppSession::instance());
    QStringList failures;
    // Collects the service names of reported failures. The list must still be empty at the end,
    // because missing push support is a normal state and not a failure.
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
    // Both calls must finish on a coordinator that never initialized, leaving no registered token
    // and no report.
    testsupport::awaitTask(coordinator.onWorkplaceActivated());
    testsupport::awaitTask(coordinator.onSignOut());
    EXPECT_FALSE(coordinator.registeredToken());
    EXPECT_TRUE(failures.isEmpty());
}

namespace {

// A gateway that works: push is available, nothing is granted, and messages arrive when a case
// sends them.
class PushCoordinatorWorkingGateway final : public PushMessagingGateway
{
public:
    // Read when initialize() runs, so a test must set it before it starts the coordinator.
    bool failInitialize = false;

    // The co_return makes this a coroutine, so the exception is kept in the task and reaches
    // whoever awaits it instead of leaving the call itself.
    QCoro::Task<bool> initialize() override
    {
        if (failInitialize)
            throw platform::StateError(QStringLiteral("push service unavailable"));
        co_return true;
    }
    // Denied differs from unsupported: the coordinator must still initialize and follow messages
    // when permission is refused and there is no token.
    QCoro::Task<PushPermissionStatus> getPermissionStatus() override
    {
        co_return PushPermissionStatus::denied;
    }
    QCoro::Task<PushPermissionStatus> requestPermission() override
    {
        co_return PushPermissionStatus::denied;
    }
    QCoro::Task<std::optional<QString>> token() override { co_return std::nullopt; }
};

RemotePushMessage pushCoordinatorMessage(std::optional<QString> title, std::optional<QString> body,
                                         QVariantMap data = {})
{
    return RemotePushMessage{std::move(title), std::move(body), std::move(data)};
}

} // namespace

TEST(PushNotificationCoordinator, AMessageThatOpenedTheAppFollowsItsPathOnTheRouter)
{
    AppSession::resetForTests();
    auto gateway = std::make_shared<PushCoordinatorWorkingGateway>();
    PushNotificationCoordinator coordinator(gateway, AppSession::instance());
    // The pages are given null because the test looks only at the location and the stack. The
    // second route takes the last path segment as a parameter, so s-1 matches it.
    auto router = std::make_unique<platform::Router>(QList<platform::RouteNode>{
        platform::RouteNode::page(QStringLiteral("/driver"), nullptr),
        platform::RouteNode::page(QStringLiteral("/driver/shift/:shiftId"), nullptr)});
    router->go(QStringLiteral("/driver"));
    coordinator.setRouter(router.get());
    QStringList shown;
    QObject::connect(&coordinator, &PushNotificationCoordinator::foregroundMessageArrived,
                     [&](const QString &text) { shown.append(text); });

    testsupport::awaitTask(coordinator.initialize());
    ASSERT_TRUE(coordinator.isInitialized());

    // Only the app's own paths are followed.
    for (const char *route : {"https://example.invalid/driver/shift/s-1", "//evil/driver", ""})
        Q_EMIT gateway->openedMessage(pushCoordinatorMessage(
            std::nullopt, std::nullopt, {{QStringLiteral("route"), QString::fromUtf8(route)}}));
    // None of the three moved the router: the first has a scheme and host, the second starts with
    // two slashes and so would name a host, and the third is empty.
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/driver"));
    Q_EMIT gateway->openedMessage(
        pushCoordinatorMessage(QStringLiteral("Shift changed"), std::nullopt,
                               {{QStringLiteral("route"), QStringLiteral(" /driver/shift/s-1 ")}}));
    // The route arrived with a space at both ends, so it is trimmed before it is followed.
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/driver/shift/s-1"));
    // The message's page lies on top of /driver instead of replacing it, so the user can go back.
    EXPECT_TRUE(router->canPop());

    // One that arrives in front is shown as its title and text; an empty one is not.
    Q_EMIT gateway->foregroundMessage(
        pushCoordinatorMessage(QStringLiteral(" Shift changed "), QStringLiteral("Start 06:00")));
    Q_EMIT gateway->foregroundMessage(pushCoordinatorMessage(QStringLiteral(" "), std::nullopt));
    // Title and body are trimmed and joined with a dash. The second message had only a blank
    // title, so the list keeps a single entry.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Shift changed \u2014 Start 06:00")});

    // The router's window may go first; a later message then opens nothing.
    router.reset();
    // The coordinator does not own the router and must notice its destruction. The message emitted
    // next has a valid path, so it would reach a dangling pointer if the coordinator still held
    // one.
    EXPECT_EQ(coordinator.router(), nullptr);
    Q_EMIT gateway->openedMessage(pushCoordinatorMessage(
        std::nullopt, std::nullopt, {{QStringLiteral("route"), QStringLiteral("/driver")}}));
}

TEST(PushNotificationCoordinator, AFailedStartIsReportedAsAnOptionalServiceAndSubscribesNothing)
{
    AppSession::resetForTests();
    auto gateway = std::make_shared<PushCoordinatorWorkingGateway>();
    gateway->failInitialize = true;
    PushNotificationCoordinator coordinator(gateway, AppSession::instance());
    QStringList failures;
    coordinator.setFailureReporter([&](const QString &service, const QString &error) {
        failures.append(service + QStringLiteral(": ") + error);
    });
    QStringList shown;
    QObject::connect(&coordinator, &PushNotificationCoordinator::foregroundMessageArrived,
                     [&](const QString &text) { shown.append(text); });

    testsupport::awaitTask(coordinator.initialize());
    EXPECT_FALSE(coordinator.isInitialized());
    // The error goes to the reporter and not to the caller awaiting initialize(). It carries the
    // bare message, without the "Bad state: " prefix of the error's text form.
    EXPECT_EQ(failures,
              QStringList{QStringLiteral("push_notifications: push service unavailable")});
    // If listeners had been connected before the start failed, this message would be appended to
    // shown.
    Q_EMIT gateway->foregroundMessage(
        pushCoordinatorMessage(QStringLiteral("Shift changed"), std::nullopt));
    EXPECT_TRUE(shown.isEmpty());
}

TEST(DeviceTokenService, RowIdIsTheUserAndA30BitHashOfTheToken)
{
    struct Case
    {
        QString token;
        const char *expected;
    };
    // The expected ids are fixed numbers because the id has to be the same on each run for one
    // user and token. An empty token is accepted and hashes to 1, and characters outside ASCII are
    // hashed too. A 30-bit value stays below 1073741824.
    const Case cases[] = {
        {QStringLiteral("fcm-token-abc"), "u-1_124381699"},
        {QString(), "u-1_1"},
        {QStringLiteral("\u00a3\u20ac"), "u-1_572851064"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        // The token is passed first, although the user id comes first in the result.
        EXPECT_EQ(DeviceTokenService::tokenId(c.token, QStringLiteral("u-1")),
                  QString::fromLatin1(c.expected));
    }
    // The desktop build registers under its own platform name; the phone build as the system
    // it runs on.
    if (buildTargetPlatform() == TargetPlatform::desktop)
        EXPECT_EQ(DeviceTokenService::buildPlatformName(), QStringLiteral("web"));
    else
        EXPECT_EQ(DeviceTokenService::buildPlatformName(), platform::operatingSystemName());
}

TEST(DeviceTokenService, ARegistrationIsStoredUnderTheBuildsOwnPlatformName)
{
    struct Case
    {
        const char *name;
        TargetPlatform platform;
        // Passed in instead of read from the system, so that the phone names can be checked on any
        // machine.
        const char *operatingSystem;
        const char *expected;
    };
    // A desktop build ignores the system name, so linux and macos both give web. A phone build
    // passes the name through unchanged.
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
    // Ties the two functions together: the name used for registration must be the tabled rule
    // applied to this build and the system it runs on.
    EXPECT_EQ(DeviceTokenService::buildPlatformName(),
              DeviceTokenService::platformNameFor(buildTargetPlatform(),
                                                  platform::operatingSystemName()));
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    // Qt defines Q_OS_LINUX on Android as well, which is why the condition also has to exclude
    // Q_OS_ANDROID.
    EXPECT_EQ(platform::operatingSystemName(), QStringLiteral("linux"));
#endif
}
