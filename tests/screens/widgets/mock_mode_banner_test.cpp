#include "widgets/mock_mode_banner.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

#include "backend/demo_mode.h"
#include "support/await_task.h"

TEST(MockModeBanner, OnTheDemoWorkplaceShowsTheSeededSignInAboveThePage)
{
    DemoMode::activate({QStringLiteral("office@depot.demo"), QStringLiteral("k7Pq2mXw9TzR4n")});
    auto *page = new QLabel(QStringLiteral("page"));
    MockModeBanner banner(page);
    banner.resize(800, 600);
    banner.show();
    DemoMode::resetForTests();

    const QLabel *band = banner.findChild<QLabel *>(QStringLiteral("mockModeBand"));
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());
    EXPECT_TRUE(band->text().contains(QStringLiteral("office@depot.demo")));
    EXPECT_TRUE(band->text().contains(QStringLiteral("k7Pq2mXw9TzR4n")));
    EXPECT_LT(band->geometry().bottom(), page->geometry().top() + 1);
    EXPECT_EQ(banner.child(), page);
}

TEST(MockModeBanner, OffTheDemoShowsThePageAloneAndReplacesItWhole)
{
    auto *first = new QLabel(QStringLiteral("first"));
    MockModeBanner banner(first);
    banner.resize(400, 300);
    banner.show();
    EXPECT_EQ(banner.findChild<QLabel *>(QStringLiteral("mockModeBand")), nullptr);
    EXPECT_TRUE(banner.bannerText().isEmpty());
    EXPECT_EQ(first->geometry(), banner.rect());

    QPointer<QLabel> old(first);
    auto *second = new QLabel(QStringLiteral("second"));
    banner.setChild(second);
    EXPECT_EQ(banner.child(), second);
    EXPECT_TRUE(testsupport::pumpUntil([&] { return old.isNull(); }));
}

TEST(MockModeBanner, APhoneBuildGivesTheDemoDriverSignInAndOtherBuildsTheOfficeOne)
{
    const DemoSignInDetails both{
        QStringLiteral("office@depot.demo"), QStringLiteral("k7Pq2mXw9TzR4n"),
        QStringLiteral("ghughes@drivers.depot.demo"), QStringLiteral("Zt4bQ8mRw2Lx6p")};
    const DemoSignInDetails officeOnly{QStringLiteral("office@depot.demo"),
                                       QStringLiteral("k7Pq2mXw9TzR4n")};
    const struct
    {
        const char *name;
        DemoSignInDetails signIn;
        TargetPlatform platform;
        QString shown;
        QString hidden;
    } cases[] = {
        {"phone", both, TargetPlatform::phone, both.driverPassword, both.password},
        {"desktop", both, TargetPlatform::desktop, both.password, both.driverPassword},
        {"phone without a driver", officeOnly, TargetPlatform::phone, officeOnly.password,
         QStringLiteral("Driver")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = MockModeBanner::textFor(c.signIn, c.platform);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Demo mode: "))) << text.toStdString();
        EXPECT_TRUE(text.contains(c.shown)) << text.toStdString();
        EXPECT_FALSE(text.contains(c.hidden)) << text.toStdString();
    }
    EXPECT_TRUE(MockModeBanner::textFor(both, TargetPlatform::phone)
                    .contains(QStringLiteral("Driver sign-in: ghughes@drivers.depot.demo")));
}

TEST(MockModeBanner, TheInviteAndSetupCodesFollowTheSignInOnEveryBuild)
{
    DemoSignInDetails signIn{QStringLiteral("office@depot.demo"), QStringLiteral("k7Pq2mXw9TzR4n"),
                             QStringLiteral("ghughes@drivers.depot.demo"),
                             QStringLiteral("Zt4bQ8mRw2Lx6p")};
    signIn.inviteCode = QStringLiteral("QV-SOLENT7K");
    signIn.setupCode = QStringLiteral("204817");
    for (const TargetPlatform platform : {TargetPlatform::desktop, TargetPlatform::phone}) {
        SCOPED_TRACE(targetPlatformName(platform).toStdString());
        const QString text = MockModeBanner::textFor(signIn, platform);
        EXPECT_TRUE(text.endsWith(QStringLiteral(". Invite code: QV-SOLENT7K. Shared-device "
                                                 "setup code: 204817")))
            << text.toStdString();
    }
}
