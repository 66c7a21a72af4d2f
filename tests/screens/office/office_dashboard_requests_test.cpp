#include <QPushButton>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

#include "app/target_platform.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "screens/app_flow_fixture.h"
#include "screens/office/dashboard/office_dashboard_screen.h"
#include "support/await_task.h"

namespace office_dashboard_requests_test {

// An office sign-in through to the dashboard, counted in the local backend's request log.
class OfficeDashboardRequestsTest : public testsupport::AppFlowFixture
{
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        if (buildTargetPlatform() != TargetPlatform::desktop)
            GTEST_SKIP() << "the desktop board is the desktop build's";
        setStoredDeviceMode(QStringLiteral("personal"));
        createMember(officeEmail, QStringLiteral("office"));
        seed(QStringLiteral("vehicles"),
             Json{{"company_id", company}, {"registration", "RT50 LAG"}});
    }

    // Signs in and answers the board once it has followed its feed to its first live moment and
    // everything that moment started has ended.
    OfficeDashboardScreen *signInAndSettle()
    {
        startApp();
        if (location() != QStringLiteral("/login"))
            return nullptr;
        backend().clearRequestLog();
        type(QStringLiteral("login_identifier_field"), officeEmail);
        type(QStringLiteral("loginPasswordField"), password);
        click(find<QPushButton>(QStringLiteral("login_primary_button")));
        OfficeDashboardScreen *screen = nullptr;
        const bool shown = testsupport::pumpUntil([&] {
            screen = app->findChild<OfficeDashboardScreen *>();
            return screen != nullptr && screen->shownData() != nullptr;
        });
        if (!shown)
            return nullptr;
        // The feed's first live moment re-reads the day's attendance, whatever it then decides.
        if (!testsupport::pumpUntil([&] { return reads("attendance") >= 2; }))
            return nullptr;
        // Then the app comes to rest, with any reload that moment asked for done.
        const bool settled = testsupport::pumpUntil([&] {
            return testsupport::pumpUntilAtRest() && !screen->refresher().isSoftRefreshPending()
                && !screen->refresher().isSoftRefreshRunning();
        });
        if (!settled)
            return nullptr;
        return screen;
    }

    // The requests since the sign-in was pressed, a line each, for a failure's message.
    std::string requestLines()
    {
        QStringList lines;
        for (const localbackend::LoggedRequest &request : backend().requestLog())
            lines.append(QString::fromLatin1(request.method) + u' ' + request.path);
        return lines.join(u'\n').toStdString();
    }

    // The reads of a table since the sign-in was pressed.
    int reads(const char *table)
    {
        const QString path = QStringLiteral("/rest/v1/") + QLatin1String(table);
        int count = 0;
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.method == "GET" && request.path == path)
                ++count;
        }
        return count;
    }
};

TEST_F(OfficeDashboardRequestsTest, AnOfficeSignInReadsTheAccountOnceAndLoadsTheBoardOnce)
{
    OfficeDashboardScreen *screen = signInAndSettle();
    ASSERT_NE(screen, nullptr);
    // The profile, the memberships and the company are each read once; the board's own reads
    // (vehicles stand for them: nothing else at sign-in reads them) run once, as nothing changed
    // while its feed joined.
    const struct
    {
        const char *table;
        int reads;
    } cases[] = {{"profiles", 1}, {"company_memberships", 1}, {"companies", 1}, {"vehicles", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(reads(c.table), c.reads) << requestLines();
    }
}

TEST_F(OfficeDashboardRequestsTest, AChangeBeforeTheFeedJoinsStillRefreshesTheBoard)
{
    startApp();
    ASSERT_EQ(location(), QStringLiteral("/login"));
    // Right after the board's first read of the open alerts has been answered, and so before its
    // feed is even asked for, a driver's alert is raised: no event of the feed tells of it.
    bool raised = false;
    QObject watcher;
    QObject::connect(&backend(), &localbackend::LocalBackend::requestHandled, &watcher,
                     [&](const localbackend::LoggedRequest &request) {
                         if (raised || request.method != "GET"
                             || request.path != QStringLiteral("/rest/v1/alerts"))
                             return;
                         raised = true;
                         seed(QStringLiteral("alerts"),
                              Json{{"company_id", company},
                                   {"type", "driverNotArrived"},
                                   {"severity", "warning"},
                                   {"status", "open"},
                                   {"title", "Driver not arrived"}});
                     });
    type(QStringLiteral("login_identifier_field"), officeEmail);
    type(QStringLiteral("loginPasswordField"), password);
    click(find<QPushButton>(QStringLiteral("login_primary_button")));
    OfficeDashboardScreen *screen = nullptr;
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        screen = app->findChild<OfficeDashboardScreen *>();
        return screen != nullptr && screen->shownData() != nullptr;
    }));
    ASSERT_TRUE(raised);
    EXPECT_TRUE(screen->shownData()->openAlerts().isEmpty());
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        return screen->shownData() != nullptr && screen->shownData()->openAlerts().size() == 1;
    })) << "the alert raised before the feed joined never reached the board";
}

} // namespace office_dashboard_requests_test
