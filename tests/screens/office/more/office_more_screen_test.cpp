#include "screens/office/more/office_more_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/app_session.h"
#include "support/await_task.h"
#include "widgets/office_shell_scope.h"
#include "workplace/company_membership.h"
#include "workplace/membership_session_bootstrap.h"

namespace office_more_screen_test {

namespace {

using testsupport::awaitTask;

CompanyMembership moreMembership(UserRole role, bool officeAccess)
{
    CompanyMembership membership;
    membership.id = QStringLiteral("m-more");
    membership.companyId = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a");
    membership.companyName = QStringLiteral("Alpha Haulage");
    membership.role = role;
    membership.officeAccess = officeAccess || role == UserRole::office;
    membership.isActive = true;
    membership.joinedAt = platform::DateTime::utc(2025, 1, 2);
    return membership;
}

class OfficeMoreScreenTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        page.reset();
        OfficeNavigation::setGoHandler(previousGo);
        AppSession::resetForTests();
    }

    void open()
    {
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); });
        page = std::make_unique<OfficeMoreScreen>();
        page->resize(1280, 1000);
        page->show();
    }

    // The session of one account in one membership, on a build of the platform.
    void signIn(TargetPlatform platform, UserRole role, bool officeAccess)
    {
        AppSession::resetForTests(platform);
        MembershipSessionBootstrap bootstrap;
        bootstrap.userId = QStringLiteral("u-dee");
        bootstrap.displayName = QStringLiteral("Dee");
        bootstrap.memberships = {moreMembership(role, officeAccess)};
        awaitTask(AppSession::instance().applySessionBootstrap(bootstrap));
    }

    QWidget *switchSection() const
    {
        return page->findChild<QWidget *>(QStringLiteral("sessionAppSwitchSection"));
    }

    std::unique_ptr<OfficeMoreScreen> page;
    QStringList visited;
    OfficeNavigation::GoHandler previousGo;
};

TEST_F(OfficeMoreScreenTest, TenLinksInTheirOrderEachOpenTheirRoute)
{
    open();
    const QStringList routes{"/office/drivers",
                             "/office/checklist-templates",
                             "/office/rota",
                             "/office/announcements",
                             "/office/send-notification",
                             "/office/compliance",
                             "/office/reports",
                             "/office/alerts",
                             "/office/devices",
                             "/office/settings"};
    QStringList groupTitles;
    for (const OfficeMoreScreen::Group &group : OfficeMoreScreen::groups())
        groupTitles.append(group.title);
    EXPECT_EQ(
        groupTitles,
        (QStringList{"Planning", "Communications", "Compliance & reporting", "Administration"}));
    const QList<QWidget *> rows = page->findChildren<QWidget *>(QStringLiteral("hubLinkRow"));
    QStringList shown;
    for (QWidget *row : rows) {
        shown.append(row->property("routePath").toString());
        QTest::mouseClick(row, Qt::LeftButton);
    }
    EXPECT_EQ(shown, routes);
    EXPECT_EQ(visited, routes);
}

TEST_F(OfficeMoreScreenTest, TheAppSwitchFollowsWhatTheSessionAllows)
{
    struct Case
    {
        const char *name;
        TargetPlatform platform;
        UserRole role;
        bool officeAccess;
        bool shown;
    };
    // Shown only for a driver membership with office access, on a build that runs both apps.
    const Case cases[] = {
        {"office member on the desktop", TargetPlatform::desktop, UserRole::office, true, false},
        {"driver with office access on the desktop", TargetPlatform::desktop, UserRole::driver,
         true, false},
        {"office member on a phone", TargetPlatform::phone, UserRole::office, true, false},
        {"driver without office access on a phone", TargetPlatform::phone, UserRole::driver, false,
         false},
        {"driver with office access on a phone", TargetPlatform::phone, UserRole::driver, true,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        signIn(c.platform, c.role, c.officeAccess);
        open();
        EXPECT_EQ(AppSession::instance().canSwitchSessionApp(), c.shown);
        EXPECT_EQ(switchSection() != nullptr, c.shown);
        page.reset();
    }
}

TEST_F(OfficeMoreScreenTest, TheSectionAppearsAndHidesWithTheSessionWithoutLeavingThePage)
{
    AppSession::resetForTests(TargetPlatform::phone);
    open();
    EXPECT_EQ(switchSection(), nullptr);

    MembershipSessionBootstrap bootstrap;
    bootstrap.userId = QStringLiteral("u-dee");
    bootstrap.memberships = {moreMembership(UserRole::driver, true)};
    awaitTask(AppSession::instance().applySessionBootstrap(bootstrap));
    ASSERT_NE(switchSection(), nullptr);
    const UserRole current = AppSession::instance().currentUser()->role;
    const QString title
        = switchSection()->findChild<QLabel *>(QStringLiteral("switchTitle"))->text();
    EXPECT_EQ(title, current == UserRole::office ? "Driver app" : "Office app");

    AppSession::instance().clearActiveWorkplace();
    EXPECT_EQ(switchSection(), nullptr);
}

} // namespace

} // namespace office_more_screen_test
