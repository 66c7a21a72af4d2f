#include "screens/office/dashboard/office_dashboard_screen.h"

#include <QLabel>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

#include "app/app_session.h"
#include "app/target_platform.h"
#include "backend/realtime_gateway.h"
#include "backend/realtime_subscription.h"
#include "screens/app_flow_fixture.h"
#include "screens/office/office_app_shell.h"
#include "support/manual_time.h"
#include "time/company_clock.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace office_dashboard_screen_test {

using namespace std::chrono_literals;
using testsupport::pumpUntil;

// The wording of every heading on the page, in order.
QStringList headings(const QWidget *root)
{
    QStringList result;
    for (const QLabel *label : root->findChildren<QLabel *>(QStringLiteral("sectionTitle")))
        result.append(label->text());
    return result;
}

QStringList kpiLabels(const QWidget *root)
{
    QStringList result;
    for (const QLabel *label : root->findChildren<QLabel *>(QStringLiteral("kpiLabel")))
        result.append(label->text());
    return result;
}

class OfficeDashboardScreenTest : public testsupport::AppFlowFixture
{
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        if (buildTargetPlatform() != TargetPlatform::desktop)
            GTEST_SKIP() << "the desktop board is the desktop build's";
        setStoredDeviceMode(QStringLiteral("personal"));
    }

    // Today's rows in London time: one driver on time, one 12 minutes late with a reason, one
    // not arrived with an open alert, a critical defect and an MOT overdue.
    void seedDay()
    {
        const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
        const CompanyDateTime now = clock.nowLocal();
        // Starts an hour ago so every shift is live whatever the hour of the run.
        const platform::DateTime start = now.instant().addSeconds(-3600);
        const auto iso = [](const platform::DateTime &value) { return value.toIso8601String(); };
        const QString driver = createMember(driverEmail, QStringLiteral("driver"));
        driverId = driver;
        const QString vehicle = platform::json::stringAt(
            seed(QStringLiteral("vehicles"),
                 Json{{"company_id", company}, {"registration", "DB12 ARD"}})
                .front(),
            "id");
        vehicleId = vehicle;
        const char *names[] = {"Ava On Time", "Ben Late", "Cal Absent"};
        QStringList shiftIds;
        for (int i = 0; i < 3; ++i) {
            const Json row = seed(QStringLiteral("shifts"),
                                  Json{{"company_id", company},
                                       {"driver_id", driver},
                                       {"driver_name_snapshot", names[i]},
                                       {"scheduled_start", iso(start)},
                                       {"scheduled_end", iso(start.addSeconds(8 * 3600))},
                                       {"status", "scheduled"}})
                                 .front();
            shiftIds.append(platform::json::stringAt(row, "id"));
        }
        // A later shift, for the rest of today (or tomorrow near midnight: then none).
        laterShift = clock.isSameLocalDay(now.instant().addSeconds(1800), now.instant());
        if (laterShift) {
            seed(QStringLiteral("shifts"),
                 Json{{"company_id", company},
                      {"driver_id", driver},
                      {"driver_name_snapshot", "Dee Later"},
                      {"scheduled_start", iso(now.instant().addSeconds(1800))},
                      {"scheduled_end", iso(now.instant().addSeconds(1800 + 3600))},
                      {"status", "scheduled"}});
        }
        const auto attendance = [&](int i, const platform::DateTime &at, const char *reason) {
            Json row{
                {"shift_id", shiftIds.at(i)},    {"company_id", company},
                {"driver_id", driver},           {"driver_name_snapshot", names[i]},
                {"scheduled_start", iso(start)}, {"scheduled_end", iso(start.addSeconds(8 * 3600))},
                {"actual_start", iso(at)},       {"status", "onShift"}};
            if (reason)
                row["manual_start_reason"] = reason;
            seed(QStringLiteral("attendance"), row);
        };
        attendance(0, start, nullptr);
        attendance(1, start.addSeconds((12 + 5) * 60), "Traffic on the A38");
        seed(QStringLiteral("alerts"),
             Json{{"company_id", company},
                  {"type", "driverNotArrived"},
                  {"severity", "warning"},
                  {"status", "open"},
                  {"shift_id", shiftIds.at(2)},
                  {"driver_name_snapshot", names[2]},
                  {"title", "Driver not arrived"}});
        defectId = platform::json::stringAt(
            seed(QStringLiteral("defects"),
                 Json{{"company_id", company},
                      {"vehicle_id", vehicle},
                      {"vehicle_registration_snapshot", "DB12 ARD"},
                      {"reported_by_driver_id", driver},
                      {"reported_by_name_snapshot", "Ava On Time"},
                      {"category", "Brakes"},
                      {"description", "Brake pedal spongy"},
                      {"severity", "critical"},
                      {"status", "open"},
                      {"reported_at", iso(now.instant().addSeconds(-600))}})
                .front(),
            "id");
    }

    void setSections(Json sections)
    {
        // The store has no row update: the companies are written back with the one changed.
        QList<Json> rows = backend().rows(QStringLiteral("companies"));
        Json all = Json::array();
        for (Json &row : rows) {
            if (platform::json::stringAt(row, "id") == company)
                row["office_dashboard_sections"] = sections;
            all.push_back(row);
        }
        backend().clearTable(QStringLiteral("companies"));
        backend().insertRows(QStringLiteral("companies"), all);
    }

    OfficeDashboardScreen *signInToDashboard()
    {
        createMember(officeEmail, QStringLiteral("office"));
        startApp();
        if (location() != QStringLiteral("/login"))
            return nullptr;
        type(QStringLiteral("login_identifier_field"), officeEmail);
        type(QStringLiteral("loginPasswordField"), password);
        click(find<QPushButton>(QStringLiteral("login_primary_button")));
        if (!pumpUntil([&] { return location() == QStringLiteral("/office"); }))
            return nullptr;
        OfficeDashboardScreen *screen = nullptr;
        pumpUntil([&] {
            screen = app->findChild<OfficeDashboardScreen *>();
            return screen != nullptr && screen->shownData() != nullptr && screen->isVisible()
                && !screen->refresher().isSoftRefreshRunning();
        });
        // The sign-in's session change reloads once more; the rows of that record are the ones
        // left on the page.
        testsupport::drainEvents();
        return screen;
    }

    QString driverId;
    QString vehicleId;
    QString defectId;
    bool laterShift = false;
};

TEST_F(OfficeDashboardScreenTest, AfterOfficeSignInTheBoardShowsTheDayAndRowsOpenTheirPages)
{
    seedDay();
    OfficeDashboardScreen *screen = signInToDashboard();
    ASSERT_NE(screen, nullptr);

    QStringList expected{"Needs attention", "On now"};
    if (laterShift)
        expected.append(QStringLiteral("Rest of today"));
    expected.append(QStringLiteral("Upcoming"));
    EXPECT_EQ(headings(screen), expected);
    EXPECT_EQ(kpiLabels(screen), QStringList({"Open defects", "Checks", "Out of service"}));

    // Late by clock-in and late by an open not-arrived alert rank alike, kept in start order
    // (Ben was seeded first); the driver on time comes last.
    const QList<OfficeDashboardTapRow *> rows
        = screen->findChild<QWidget *>(QStringLiteral("onNowTable"))
              ->findChildren<OfficeDashboardTapRow *>(QStringLiteral("liveShiftRow"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0)->accessibleName(), QStringLiteral("Ben Late"));
    EXPECT_EQ(rows.at(1)->accessibleName(), QStringLiteral("Cal Absent"));
    EXPECT_EQ(rows.at(2)->accessibleName(), QStringLiteral("Ava On Time"));
    EXPECT_EQ(rows.at(0)->marker(), OfficePalette::amber);
    EXPECT_EQ(rows.at(1)->marker(), OfficePalette::amber);
    EXPECT_FALSE(rows.at(2)->marker().isValid());
    QStringList benTexts;
    for (const QLabel *label : rows.at(0)->findChildren<QLabel *>())
        benTexts.append(label->text());
    EXPECT_TRUE(benTexts.contains(QStringLiteral("Traffic on the A38")))
        << benTexts.join(u'|').toStdString();
    EXPECT_TRUE(benTexts.contains(QStringLiteral("12m")));

    click(rows.at(2));
    ASSERT_TRUE(
        pumpUntil([&] { return location() == QStringLiteral("/office/driver/") + driverId; }));
}

TEST_F(OfficeDashboardScreenTest, AnAttentionRowOpensTheDefect)
{
    seedDay();
    OfficeDashboardScreen *screen = signInToDashboard();
    ASSERT_NE(screen, nullptr);
    const QList<OfficeDashboardTapRow *> attention
        = screen->findChildren<OfficeDashboardTapRow *>(QStringLiteral("attentionRow"));
    ASSERT_FALSE(attention.isEmpty());
    EXPECT_EQ(attention.first()->accessibleName(), QStringLiteral("Critical defect · DB12 ARD"));
    click(attention.first());
    ASSERT_TRUE(
        pumpUntil([&] { return location() == QStringLiteral("/office/defect/") + defectId; }));
}

TEST_F(OfficeDashboardScreenTest, PreferencesHideStripItemsButUpcomingStays)
{
    seedDay();
    setSections(Json{{"open_defects", false}, {"off_road", false}, {"due_soon", false}});
    OfficeDashboardScreen *screen = signInToDashboard();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(kpiLabels(screen), QStringList({"Checks"}));
    EXPECT_TRUE(headings(screen).contains(QStringLiteral("Upcoming")));
}

TEST_F(OfficeDashboardScreenTest, AFailedFirstLoadShowsOnlyTheErrorCard)
{
    // Nobody signed in: the company read fails.
    auto screen = std::make_unique<OfficeDashboardScreen>(nullptr);
    screen->resize(1200, 800);
    screen->show();
    ASSERT_TRUE(pumpUntil([&] {
        return screen->findChild<AsyncStateCard *>(QStringLiteral("overviewErrorCard")) != nullptr;
    }));
    const QList<AsyncStateCard *> cards = screen->findChildren<AsyncStateCard *>();
    QStringList messages;
    for (const AsyncStateCard *card : cards) {
        if (card->isVisibleTo(screen.get()))
            messages.append(card->message());
    }
    EXPECT_EQ(messages, QStringList({"Unable to load the overview."}));
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("tryAgainButton")), nullptr)
        << "the desktop layout offers no retry";
}

} // namespace office_dashboard_screen_test
