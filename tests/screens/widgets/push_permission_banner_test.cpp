/*
 * Checks the banner that invites the user to turn on push notifications: hidden, offering an
 * enable button, or offering the way to the settings. A scripted gateway supplies the permission
 * answers to a real coordinator, and the banner works through that coordinator. The Banner helper
 * builds this chain and waits for the first status. Status and requests are coroutines, so the
 * tests pump the event loop before checking, and one holds a request open with a promise to
 * examine the state in between.
 */
#include "widgets/push_permission_banner.h"

#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorofuture.h>

#include "app/app_session.h"
#include "app/push_notification_coordinator.h"
#include "platform/registry/platform_services.h"
#include "support/await_task.h"
#include "support/page_checks.h"
#include "widgets/surface_cards.h"

namespace {

// Answers the status it holds; a request answers what the test set for it.
class ScriptedGateway final : public PushMessagingGateway
{
public:
    PushPermissionStatus status = PushPermissionStatus::notDetermined;
    PushPermissionStatus afterRequest = PushPermissionStatus::granted;
    int requests = 0;
    // Set: a request waits until it is finished.
    std::shared_ptr<QPromise<void>> held;

    QCoro::Task<bool> initialize() override { co_return false; }
    QCoro::Task<PushPermissionStatus> getPermissionStatus() override { co_return status; }
    QCoro::Task<PushPermissionStatus> requestPermission() override
    {
        ++requests;
        if (held) {
            // The future is kept in a local so that it lives in the coroutine frame while the
            // request is suspended.
            const QFuture<void> released = held->future();
            co_await released;
        }
        // The status changes only after the wait, so a held request still reports the old one, and
        // afterRequest can be set until the release.
        status = afterRequest;
        co_return status;
    }
    QCoro::Task<std::optional<QString>> token() override { co_return std::nullopt; }
};

// Owns the whole chain under test. Members are destroyed in reverse order, so the banner goes
// before the coordinator it was given by reference; keep that declaration order.
struct Banner
{
    explicit Banner(PushPermissionStatus status)
    {
        // The session is a shared instance, so it is reset to keep one test's state out of the
        // next.
        AppSession::resetForTests();
        // Must be set before the banner exists, since the banner loads its first status from the
        // gateway.
        gateway->status = status;
        coordinator
            = std::make_unique<PushNotificationCoordinator>(gateway, AppSession::instance());
        banner = std::make_unique<PushPermissionBanner>(*coordinator);
        banner->show();
        // The first status arrives through the event loop; without this wait the tests would look
        // at a banner that does not know its state yet.
        testsupport::pumpUntil([&] { return banner->status().has_value(); });
    }
    QPushButton *button(const char *name) const
    {
        return banner->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    QWidget *card() const
    {
        return banner->findChild<QWidget *>(QStringLiteral("pushPermissionCard"));
    }

    std::shared_ptr<ScriptedGateway> gateway = std::make_shared<ScriptedGateway>();
    std::unique_ptr<PushNotificationCoordinator> coordinator;
    std::unique_ptr<PushPermissionBanner> banner;
};

} // namespace

TEST(PushPermissionBanner, ShowsNothingWhenPushIsUnsupportedOrGranted)
{
    for (const PushPermissionStatus status :
         {PushPermissionStatus::unsupported, PushPermissionStatus::granted}) {
        Banner b(status);
        EXPECT_FALSE(b.card()->isVisible());
        // A zero height hint means that a layout reserves no empty strip for the hidden banner.
        EXPECT_EQ(b.banner->sizeHint().height(), 0);
    }
}

TEST(PushPermissionBanner, EnablingAsksForPermissionThenHides)
{
    Banner b(PushPermissionStatus::notDetermined);
    ASSERT_TRUE(b.card()->isVisible());
    QPushButton *enable = b.button("enablePushButton");
    ASSERT_TRUE(enable->isVisible());
    EXPECT_FALSE(b.button("openSettingsButton")->isVisible());
    const QList<QLabel *> labels = b.card()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
        return label->text() == PushPermissionBanner::inviteText;
    }));

    QTest::mouseClick(enable, Qt::LeftButton);
    // The gateway answers granted unless told otherwise, so a successful request is what hides the
    // card here.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !b.card()->isVisible(); }));
    EXPECT_EQ(b.gateway->requests, 1);
    EXPECT_EQ(b.banner->status(), PushPermissionStatus::granted);
    EXPECT_FALSE(b.banner->isRequesting());
}

// From the press until the answer the filled button cannot be pressed again and shows a small
// spinner in place of its label, keeping its size; the invitation sits on a card.
TEST(PushPermissionBanner, WhileAskingTheButtonShowsASpinnerInsteadOfItsLabel)
{
    Banner b(PushPermissionStatus::notDetermined);
    EXPECT_NE(qobject_cast<SurfaceCard *>(b.card()), nullptr);
    // Has to be in place before the press, because requestPermission looks at it when called.
    // start() marks the promise as running, so that finish() can complete it later.
    b.gateway->held = std::make_shared<QPromise<void>>();
    b.gateway->held->start();
    // A refusal keeps the banner up after the answer, so the change from the enable button to the
    // settings button can be seen.
    b.gateway->afterRequest = PushPermissionStatus::denied;
    QPushButton *enable = b.button("enablePushButton");
    ASSERT_TRUE(testsupport::pumpUntil([&] { return enable->isVisible(); }));
    const QSize size = enable->size();
    auto *spinner = enable->findChild<QWidget *>(QStringLiteral("enablePushSpinner"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_FALSE(spinner->isVisible());

    QTest::mouseClick(enable, Qt::LeftButton);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return b.banner->isRequesting(); }));
    EXPECT_FALSE(enable->isEnabled());
    EXPECT_TRUE(enable->text().isEmpty());
    EXPECT_TRUE(spinner->isVisible());
    // The size is compared with the one taken before the press. It is pumped for because emptying
    // the label can trigger another layout pass.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return enable->size() == size; }));
    EXPECT_TRUE(enable->rect().contains(spinner->geometry()));
    testsupport::saveShotIfAsked(b.banner.get(), QStringLiteral("push_banner_requesting"));
    EXPECT_EQ(b.gateway->requests, 1);

    // Resumes the waiting request, which then stores denied and lets the banner leave its
    // requesting state.
    b.gateway->held->finish();
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !b.banner->isRequesting(); }));
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_EQ(b.banner->status(), PushPermissionStatus::denied);
    EXPECT_TRUE(b.button("openSettingsButton")->isVisible());
}

TEST(PushPermissionBanner, WhenRefusedOffersSettingsAndOpensOnlyWhatTheSystemCanOpen)
{
    auto launcher = std::make_shared<platform::RecordingUrlLauncher>();
    // Replaces the real launcher with one that records addresses, so no settings page opens during
    // the test.
    platform::PlatformServices::setUrlLauncher(launcher);
    Banner b(PushPermissionStatus::denied);
    QPushButton *settings = b.button("openSettingsButton");
    ASSERT_TRUE(settings->isVisible());
    EXPECT_FALSE(b.button("enablePushButton")->isVisible());

    QTest::mouseClick(settings, Qt::LeftButton);
    // No launch is expected, so there is no condition to wait for; the loop runs until idle before
    // the list is checked.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    EXPECT_TRUE(launcher->launched().isEmpty());

    // The same button works once the scheme is allowed, so whether it can be opened is asked at
    // each press and not remembered from the first.
    launcher->allowScheme(QStringLiteral("app-settings"));
    QTest::mouseClick(settings, Qt::LeftButton);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return !launcher->launched().isEmpty(); }));
    EXPECT_EQ(launcher->launched().first(), QUrl(QStringLiteral("app-settings:")));
}
