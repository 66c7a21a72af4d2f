/*
 * Checks the band that names the demo sign-ins above a page, both as a widget and as plain text.
 * The widget tests build a banner around a page with demo mode on or off, and look at where the
 * page lies and what happens when it is replaced. The text tests need no widget: they pass sign-in
 * details and a platform to textFor() and compare the wording and its order.
 */
#include "widgets/mock_mode_banner.h"

#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

#include "account/driver_login_identity.h"
#include "backend/demo_mode.h"
#include "support/await_task.h"

TEST(MockModeBanner, OnTheDemoWorkplaceShowsTheSeededSignInAboveThePage)
{
    // Demo mode is switched on before the banner is built and off again as soon as it is shown.
    // The band must therefore keep the text it was built with, and an assertion that ends the test
    // early cannot leave the mode on for the next test.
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
    // QRect::bottom() is the last row inside the rectangle: a band 40 high at the top has its
    // bottom at 39, so a page that starts at 40 passes, as 39 is less than 41.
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
    // With no band to make room for, the page covers the whole banner.
    EXPECT_EQ(first->geometry(), banner.rect());

    // Turns null when the first page is destroyed, which shows that setChild() disposes of it and
    // does not just hide it.
    QPointer<QLabel> old(first);
    auto *second = new QLabel(QStringLiteral("second"));
    banner.setChild(second);
    EXPECT_EQ(banner.child(), second);
    // Pumps events instead of checking at once, so that a deletion put off to a later event-loop
    // turn passes too.
    EXPECT_TRUE(testsupport::pumpUntil([&] { return old.isNull(); }));
}

TEST(MockModeBanner, EveryBuildGivesBothSignInsItsOwnAppsFirstAndADriverByTheUsernameThatWorks)
{
    // Built from the login domain itself, so the expected short username does not depend on which
    // domain that is.
    const QString atDomain = QLatin1Char('@') + DriverLoginIdentity::loginDomain();
    const DemoSignInDetails both{
        QStringLiteral("office@depot.demo"), QStringLiteral("k7Pq2mXw9TzR4n"),
        QStringLiteral("ghughes") + atDomain, QStringLiteral("Zt4bQ8mRw2Lx6p")};
    // The same driver name at a domain that is not the login domain: the banner has to spell out
    // the full address here, since the username alone would lead to another account.
    const DemoSignInDetails otherDomain{
        QStringLiteral("office@depot.demo"), QStringLiteral("k7Pq2mXw9TzR4n"),
        QStringLiteral("ghughes@drivers.depot.demo"), QStringLiteral("Zt4bQ8mRw2Lx6p")};
    // The driver's e-mail and password are left at their defaults, and the banner then leaves out
    // the driver's sentence and its separator.
    const DemoSignInDetails officeOnly{QStringLiteral("office@depot.demo"),
                                       QStringLiteral("k7Pq2mXw9TzR4n")};
    const QString office
        = QStringLiteral("Office sign-in: office@depot.demo, password k7Pq2mXw9TzR4n");
    const QString driver
        = QStringLiteral("Driver sign-in: username ghughes, password Zt4bQ8mRw2Lx6p");
    const QString prefix = QStringLiteral("Demo mode: sample data kept on this computer. ");
    const struct
    {
        const char *name;
        DemoSignInDetails signIn;
        TargetPlatform platform;
        QString text;
    } cases[] = {
        {"phone", both, TargetPlatform::phone, prefix + driver + QStringLiteral(". ") + office},
        {"desktop", both, TargetPlatform::desktop, prefix + office + QStringLiteral(". ") + driver},
        {"a driver at another domain", otherDomain, TargetPlatform::phone,
         prefix
             + QStringLiteral("Driver sign-in: ghughes@drivers.depot.demo, password "
                              "Zt4bQ8mRw2Lx6p. ")
             + office},
        {"phone without a driver", officeOnly, TargetPlatform::phone, prefix + office},
    };
    // The same details give both orders: the phone case reads driver then office, the desktop case
    // office then driver, and the prefix comes first in both.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MockModeBanner::textFor(c.signIn, c.platform), c.text);
    }
    // What the banner names is what the sign-in page turns into the driver's account.
    EXPECT_EQ(DriverLoginIdentity::authEmailForIdentifier(QStringLiteral("ghughes")),
              both.driverEmail);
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
        // Only the end of the text is compared, as the order of the sign-ins before it differs by
        // platform. The leading full stop and space show that the codes follow another sentence.
        EXPECT_TRUE(text.endsWith(QStringLiteral(". Invite code: QV-SOLENT7K. Shared-device "
                                                 "setup code: 204817")))
            << text.toStdString();
    }
}
