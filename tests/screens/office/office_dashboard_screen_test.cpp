/*
 * Runs the office dashboard screen and its parts, from a full sign-in against the local backend
 * down to single widgets built from a hand-made record. The sign-in fixtures seed rows first and
 * then sign in, since the first load reads whatever the backend holds by then. Tests about the
 * order of loads use HeldScreen instead, whose loads stay open until the test ends them, and whose
 * feed is a RecordedGateway writing to a shared FeedRecord. Records are compared by pointer, so an
 * equal but reloaded record counts as a new one. The last part seeds the demo workplace and uses
 * FirstPaint to time and count the dashboards that a sign-in makes.
 */
#include "screens/office/dashboard/office_dashboard_screen.h"

#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <chrono>
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

#include "app/app_session.h"
#include "app/target_platform.h"
#include "app/ui/app_theme.h"
#include "backend/realtime_gateway.h"
#include "backend/realtime_subscription.h"
#include "localbackend/demo_dashboard_seed.h"
#include "localbackend/demo_seed.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"
#include "screens/app_flow_fixture.h"
#include "screens/office/dashboard/office_dashboard_compact_content.h"
#include "screens/office/office_app_shell.h"
#include "support/await_task.h"
#include "support/backend/auth_test_support.h"
#include "support/manual_time.h"
#include "support/office_shell_host.h"
#include "support/sanitizer.h"
#include "time/company_clock.h"
#include "widgets/async_state_card.h"
#include "widgets/attendance_status_badge.h"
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

// Lists the strip's captions in widget-tree order. Visibility is not asked about, so an item that
// is switched off has to be absent and not merely hidden.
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
    // The offset has to be known before configure() copies it into the server's clock, which is
    // why it is worked out ahead of the base class's set-up.
    void SetUp() override
    {
        // The seeded day starts an hour before "now": near midnight in London that hour would
        // fall on the day before. The app and the server both run at London's midday instead,
        // and time still passes as the case runs.
        const QTimeZone london("Europe/London");
        const QDateTime real = QDateTime::currentDateTimeUtc();
        const QDateTime midday(real.toTimeZone(london).date(), QTime(12, 0), london);
        // Milliseconds from the real time to today's midday in London, negative in the afternoon.
        // A winter run at 23:40 UTC gets -42,000,000, which is 11 hours 40 minutes back.
        clockOffsetMs = real.msecsTo(midday);
        // A local copy, so that the clock function holds a plain number and does not reach back
        // into the fixture.
        const qint64 offset = clockOffsetMs;
        platform::Clock::setNow([offset] {
            return platform::DateTime::fromQDateTime(
                QDateTime::currentDateTimeUtc().addMSecs(offset));
        });
        AppFlowFixture::SetUp();
        if (buildTargetPlatform() != TargetPlatform::desktop)
            GTEST_SKIP() << "the desktop board is the desktop build's";
        setStoredDeviceMode(QStringLiteral("personal"));
    }

    // Today's rows in London time: one driver on time, one 12 minutes late with a reason, one
    // not arrived with an open alert, a critical defect and an MOT overdue.
    void seedDay()
    {
        // The day is reckoned in the company's zone, as isSameLocalDay() below needs.
        const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
        const CompanyDateTime now = clock.nowLocal();
        // Starts an hour ago so every shift is live whatever the hour of the run.
        const platform::DateTime start = now.instant().addSeconds(-3600);
        const auto iso = [](const platform::DateTime &value) { return value.toIso8601String(); };
        // One driver account carries every shift seeded here, and the rows differ by their name
        // snapshot alone. Clicking any of them therefore leads to this driver's page.
        const QString driver = createMember(driverEmail, QStringLiteral("driver"));
        driverId = driver;
        // The backend hands back the inserted rows, and the id is read from there.
        const QString vehicle = platform::json::stringAt(
            seed(QStringLiteral("vehicles"),
                 Json{{"company_id", company}, {"registration", "DB12 ARD"}})
                .front(),
            "id");
        vehicleId = vehicle;
        const char *names[] = {"Ava On Time", "Ben Late", "Cal Absent"};
        QStringList shiftIds;
        for (int i = 0; i < 3; ++i) {
            // Ids are collected in the order of the names, so index i means the same driver in the
            // names, the shifts and the attendance.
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
        // Repeats the shift's planned times beside the actual start, which is what lateness is
        // worked out from. Without a reason the key is left out altogether.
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
        // Ben clocks in 17 minutes after the start, at 11:17 for an 11:00 shift, and the board is
        // expected to say 12m: the first five minutes are not counted as late.
        attendance(1, start.addSeconds((12 + 5) * 60), "Traffic on the A38");
        // Cal has no attendance row; this alert, tied to the shift by its id, is what marks the
        // driver as late.
        seed(QStringLiteral("alerts"),
             Json{{"company_id", company},
                  {"type", "driverNotArrived"},
                  {"severity", "warning"},
                  {"status", "open"},
                  {"shift_id", shiftIds.at(2)},
                  {"driver_name_snapshot", names[2]},
                  {"title", "Driver not arrived"}});
        // Reported ten minutes before now. The id is kept for the test that opens the defect's
        // page.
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

    // Replaces the company's whole set of section preferences with the given object. Called before
    // the sign-in, so that the company the app reads already has them.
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

    // Goes through the real login form and returns the dashboard screen, or null when the login
    // page or the office page does not come up. Rows have to be seeded before the call if the
    // first record is to hold them.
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
        // The screen is looked up afresh on each turn, because it does not exist until the office
        // page is built. Waiting for soft refreshes to end keeps the rows from being replaced
        // while a test holds pointers to them.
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

    // Gives the server the same shifted clock as the app. With the two apart, rows stamped by one
    // would lie in the other's past or future.
    void configure(localbackend::LocalBackendOptions &options) override
    {
        AppFlowFixture::configure(options);
        options.clock
            = [offset = clockOffsetMs] { return QDateTime::currentDateTimeUtc().addMSecs(offset); };
    }

    // The ids seedDay() was given, from which the tests build the locations they expect after a
    // click.
    QString driverId;
    QString vehicleId;
    QString defectId;
    // True once the "Dee Later" shift has been seeded. It adds a heading to the board and one to
    // the number of drivers working.
    bool laterShift = false;
    // Added to the real UTC time by both clocks, so time still passes at its normal pace.
    qint64 clockOffsetMs = 0;
};

// Covers the whole path from sign-in to a click on a row. It needs the three live shifts to rank
// by lateness and not by the order they were seeded in, where Ava came first.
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
    // The wide layout follows the window's first resize, which may land after the record.
    QWidget *onNow = nullptr;
    // The table is waited for by its object name, as the wide layout may replace a narrower one
    // after the first record.
    ASSERT_TRUE(pumpUntil([&] {
        onNow = screen->findChild<QWidget *>(QStringLiteral("onNowTable"));
        return onNow != nullptr;
    }));
    const QList<OfficeDashboardTapRow *> rows
        = onNow->findChildren<OfficeDashboardTapRow *>(QStringLiteral("liveShiftRow"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0)->accessibleName(), QStringLiteral("Ben Late"));
    EXPECT_EQ(rows.at(1)->accessibleName(), QStringLiteral("Cal Absent"));
    EXPECT_EQ(rows.at(2)->accessibleName(), QStringLiteral("Ava On Time"));
    // Both kinds of lateness get the same amber marker. An invalid colour is how a row says it has
    // none.
    EXPECT_EQ(rows.at(0)->marker(), OfficePalette::amber);
    EXPECT_EQ(rows.at(1)->marker(), OfficePalette::amber);
    EXPECT_FALSE(rows.at(2)->marker().isValid());
    // The reason and the delay are looked for among the row's labels without regard to their
    // place, so moving a column does not break the test.
    QStringList benTexts;
    for (const QLabel *label : rows.at(0)->findChildren<QLabel *>())
        benTexts.append(label->text());
    EXPECT_TRUE(benTexts.contains(QStringLiteral("Traffic on the A38")))
        << benTexts.join(u'|').toStdString();
    EXPECT_TRUE(benTexts.contains(QStringLiteral("12m")));

    // Ava's row is the last of the three; the page it opens belongs to the account that all three
    // share.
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
    // The critical defect outranks the open not-arrived alert from the same seeded day, so it must
    // be the first row.
    EXPECT_EQ(attention.first()->accessibleName(), QStringLiteral("Critical defect · DB12 ARD"));
    click(attention.first());
    ASSERT_TRUE(
        pumpUntil([&] { return location() == QStringLiteral("/office/defect/") + defectId; }));
}

// Three preferences go off before the sign-in, leaving Checks alone in the strip. The Upcoming
// heading stays although due_soon is off; in the compact content that preference governs the Due
// soon card.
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
    // 1200 is wide enough for the desktop layout, whose error card comes without a retry button.
    // The compact layout does have one, as a later test shows.
    screen->resize(1200, 800);
    testsupport::standInOfficeShell(screen.get());
    screen->show();
    ASSERT_TRUE(pumpUntil([&] {
        return screen->findChild<AsyncStateCard *>(QStringLiteral("overviewErrorCard")) != nullptr;
    }));
    const QList<AsyncStateCard *> cards = screen->findChildren<AsyncStateCard *>();
    QStringList messages;
    for (const AsyncStateCard *card : cards) {
        // Asks whether the card would show if the screen did, so the answer does not depend on the
        // window being mapped. Cards kept hidden in the tree are left out of the list.
        if (card->isVisibleTo(screen.get()))
            messages.append(card->message());
    }
    EXPECT_EQ(messages, QStringList({"Unable to load the overview."}));
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("tryAgainButton")), nullptr)
        << "the desktop layout offers no retry";
}

// A feed the test drives: it records what the page asked of it and lets the case push changes.
struct FeedRecord
{
    // One list for every gateway and subscription of a test, so the order of events across an old
    // feed and a new one can be checked.
    QStringList events;
    // The callback of the latest subscription, and empty until there is one. Tests wait for it
    // before they push a change.
    RealtimeGateway::ChangeCallback onChange;
};

// Notes that it was cancelled and finishes at once. It shares the record's ownership, so a cancel
// that arrives after the screen is gone still has somewhere to write.
class RecordedSubscription final : public RealtimeSubscription
{
public:
    explicit RecordedSubscription(std::shared_ptr<FeedRecord> record)
        : m_record(std::move(record))
    { }
    QCoro::Task<> cancel() override
    {
        m_record->events.append(QStringLiteral("cancel"));
        co_return;
    }

private:
    std::shared_ptr<FeedRecord> m_record;
};

// Stands in for the live feed: it notes each call and delivers nothing by itself. The list of
// tables is ignored, so a test may push a change for whichever table it likes.
class RecordedGateway final : public RealtimeGateway
{
public:
    explicit RecordedGateway(std::shared_ptr<FeedRecord> record)
        : m_record(std::move(record))
    { }
    std::shared_ptr<RealtimeSubscription>
    subscribeCompanyChanges(const QString &companyId, ChangeCallback onChange,
                            const QList<RealtimeTable> &) override
    {
        m_record->events.append(QStringLiteral("subscribe ") + companyId);
        // A second subscription overwrites the first one's callback, so changes pushed later reach
        // the newest feed.
        m_record->onChange = std::move(onChange);
        return std::make_shared<RecordedSubscription>(m_record);
    }
    QCoro::Task<> dispose() override
    {
        m_record->events.append(QStringLiteral("dispose"));
        co_return;
    }

private:
    std::shared_ptr<FeedRecord> m_record;
};

TEST_F(OfficeDashboardScreenTest,
       ChangesReloadQuietlyANewWorkplaceRevisionResubscribesAndLeavingEndsTheFeed)
{
    seedDay();
    // This sign-in is needed for its session: it gives the app an active workplace, which the
    // screen made below then loads and follows.
    ASSERT_NE(signInToDashboard(), nullptr);
    auto record = std::make_shared<FeedRecord>();
    OfficeDashboardScreen::Options options;
    options.gateways = [record] { return std::make_unique<RecordedGateway>(record); };
    auto screen = std::make_unique<OfficeDashboardScreen>(std::move(options), nullptr);
    screen->resize(1200, 800);
    testsupport::standInOfficeShell(screen.get());
    screen->show();
    // Both are needed before going on: a record to compare with later and a callback to push
    // changes through.
    ASSERT_TRUE(pumpUntil([&] { return screen->shownData() != nullptr && record->onChange; }));
    EXPECT_EQ(record->events, QStringList({QStringLiteral("subscribe ") + company}));
    // Counts loading cards that are visible whenever a record is shown. It must stay at zero, as
    // neither a change nor a new revision may blank the page.
    int loadingCardsShown = 0;
    QObject::connect(screen.get(), &OfficeDashboardScreen::recordShown, screen.get(), [&] {
        for (const AsyncStateCard *card : screen->findChildren<AsyncStateCard *>()) {
            if (card->isLoading() && card->isVisibleTo(screen.get()))
                ++loadingCardsShown;
        }
    });

    // Installed after the first load, so that load runs on real time. From here the waiting
    // between changes moves on when the test says so.
    testsupport::ManualTimers manual;
    const OfficeDashboardDataPtr first = screen->shownData();
    // Ten changes 40 ms apart keep the burst going for 400 ms of manual time, and the record must
    // still be the same object at the end of it.
    for (int i = 0; i < 10; ++i) {
        record->onChange(RealtimeTable::attendance);
        manual.advance(40ms);
    }
    EXPECT_EQ(screen->shownData(), first) << "nothing reloads before the burst has settled";
    // A quiet half second ends the burst and lets the reload start. The load itself goes through
    // the local backend, so it is waited for by pumping.
    manual.advance(500ms);
    ASSERT_TRUE(pumpUntil([&] { return screen->shownData() != first; }));
    ASSERT_TRUE(pumpUntil([&] { return !screen->refresher().isSoftRefreshRunning(); }));

    // Choosing the workplace again is a new session revision: the feed is taken afresh and the
    // record reloaded, with no loading card.
    const OfficeDashboardDataPtr second = screen->shownData();
    const std::optional<CompanyMembership> membership = AppSession::instance().activeMembership();
    ASSERT_TRUE(membership.has_value());
    // Selecting the membership that is already active leaves the company unchanged and still
    // counts as a new revision.
    testsupport::awaitTask(AppSession::instance().selectWorkplace(*membership));
    ASSERT_TRUE(pumpUntil([&] { return screen->shownData() != second; }));
    // The old feed is cancelled, then its gateway disposed, and the new subscription comes last,
    // so the page never follows two feeds at once.
    EXPECT_EQ(record->events,
              QStringList({QStringLiteral("subscribe ") + company, QStringLiteral("cancel"),
                           QStringLiteral("dispose"), QStringLiteral("subscribe ") + company}));
    EXPECT_EQ(loadingCardsShown, 0);

    // Leaving with a reload in flight: the feed ends in order and the late load touches nothing.
    screen->refreshDashboard();
    // Destroys the screen straight after the refresh was asked for, while its load is still under
    // way.
    screen.reset();
    // Four events were recorded before this point; cancel and dispose make six. The record
    // outlives the screen, so they can be counted here.
    ASSERT_TRUE(pumpUntil([&] { return record->events.size() == 6; }));
    EXPECT_EQ(record->events.mid(4), QStringList({"cancel", "dispose"}));
    // Gives the late load time to end while the test is still running, so that touching the
    // destroyed screen would show up here.
    testsupport::drainEvents();
}

TEST_F(OfficeDashboardScreenTest, ThePhoneWidthContentStacksItsCardsAndTheSnapshotCountsLastEvening)
{
    seedDay();
    setSections(Json{{"due_soon", true}});
    // A night shift from last evening that ends this morning is working today.
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const QDate today = clock.nowLocal().date();
    // Runs from 22:00 yesterday to 06:00 today. At the fixture's midday it is over, but part of it
    // lies in today, so its driver counts.
    seed(QStringLiteral("shifts"),
         Json{{"company_id", company},
              {"driver_id", driverId},
              {"driver_name_snapshot", "Nia Nights"},
              {"scheduled_start",
               clock.combineLocal(today.addDays(-1), 22, 0).instant().toIso8601String()},
              {"scheduled_end", clock.combineLocal(today, 6, 0).instant().toIso8601String()},
              {"status", "scheduled"}});
    OfficeDashboardScreen *screen = signInToDashboard();
    ASSERT_NE(screen, nullptr);

    // The content is built directly from the record the signed-in screen shows, at a phone's width
    // and in the scroll form.
    OfficeDashboardCompactContent content(screen->shownData(), {}, false);
    content.resize(360, 1600);
    content.show();
    EXPECT_EQ(headings(&content),
              QStringList({"Today", "Attention required", "Today's shifts", "Recent activity",
                           "Due soon"}));
    EXPECT_EQ(content.findChildren<OfficeDashboardTapRow *>(QStringLiteral("metricTile")).size(),
              4);
    auto *card = content.findChild<OfficeDashboardOperationsSnapshotCard *>();
    ASSERT_NE(card, nullptr);
    // The card fetches its figures by itself, so they arrive some time after the content is built.
    ASSERT_TRUE(pumpUntil([&] { return card->snapshot().has_value(); }));
    // Counts three live shifts and the later one if it was seeded. With the night shift that comes
    // to five at most.
    const int startedToday = 3 + (laterShift ? 1 : 0);
    EXPECT_EQ(card->snapshot()->driversWorking, startedToday + 1);
    // The one vehicle seeded has no out-of-service status.
    EXPECT_EQ(card->snapshot()->vehiclesOffRoad, 0);
    // Two to a row, 2.05 times as wide as high, 10 apart.
    testsupport::drainEvents();
    const QList<QWidget *> tiles = card->findChildren<QWidget *>(QStringLiteral("snapshotMetric"));
    ASSERT_EQ(tiles.size(), 4);
    // In Qt a rectangle's right() is x + width - 1, hence the extra 1. A tile at 0 that is 150
    // wide has right() 149, and its neighbour at 160 gives 160 - 149 - 1 = 10.
    EXPECT_EQ(tiles.at(1)->x() - tiles.at(0)->geometry().right() - 1, 10);
    EXPECT_EQ(tiles.at(2)->y() - tiles.at(0)->geometry().bottom() - 1, 10);
    // A tile 150 wide should be about 73.2 high, so both 73 and 74 are accepted.
    for (const QWidget *tile : tiles)
        EXPECT_NEAR(tile->height(), tile->width() / 2.05, 1) << tile->width() << " wide";
}

// The strip chooses its form from its own width: three items fit side by side at 360, while at 300
// they wrap into two columns and so two rows. Events are drained after each resize because the new
// arrangement follows the resize event.
TEST(OfficeDashboardKpiStripLayout, ThreeItemsAreARowAt360AndAGridAt300)
{
    OfficeDashboardData::Fields fields;
    fields.now = platform::DateTime::utc(2025, 3, 10, 9);
    auto strip = std::make_unique<OfficeDashboardKpiStrip>(
        std::make_shared<const OfficeDashboardData>(fields));
    ASSERT_EQ(strip->itemCount(), 3);
    strip->resize(360, 80);
    strip->show();
    testsupport::drainEvents();
    EXPECT_TRUE(strip->isRow());
    strip->resize(300, 160);
    testsupport::drainEvents();
    EXPECT_FALSE(strip->isRow());
    EXPECT_EQ(strip->columnCount(), 2);

    // Each call returns a changed copy, so the three are chained and the last result is stored.
    fields.company.dashboardSections
        = fields.company.dashboardSections.withSection(OfficeDashboardSection::openDefects, false)
              .withSection(OfficeDashboardSection::checks, false)
              .withSection(OfficeDashboardSection::offRoad, false);
    // A strip without items must ask for no height, or it would leave an empty band in the page.
    OfficeDashboardKpiStrip none(std::make_shared<const OfficeDashboardData>(fields));
    EXPECT_EQ(none.itemCount(), 0);
    EXPECT_EQ(none.sizeHint().height(), 0) << "with every item off the strip takes no space";
}

// Runs the case as the phone build would lay it out, and gives the build's own back after.
class PhoneLayoutForTest
{
public:
    // The override holds for the whole process, so it has to be undone even when a failed
    // assertion leaves the test early. The destructor sees to that.
    PhoneLayoutForTest() { setBuildTargetPlatformForTests(TargetPlatform::phone); }
    ~PhoneLayoutForTest() { setBuildTargetPlatformForTests(std::nullopt); }
    // A copy going out of scope would clear the override while the original still relies on it.
    PhoneLayoutForTest(const PhoneLayoutForTest &) = delete;
    PhoneLayoutForTest &operator=(const PhoneLayoutForTest &) = delete;
};

using HeldPromises = QList<std::shared_ptr<QPromise<OfficeDashboardDataPtr>>>;

// A load that starts at once and then waits for the test. The shared list is a parameter taken by
// value, so it lives in the coroutine's own frame; a lambda's capture would be gone once the
// lambda was.
QCoro::Task<OfficeDashboardDataPtr> heldDashboardLoad(std::shared_ptr<HeldPromises> held)
{
    auto promise = std::make_shared<QPromise<OfficeDashboardDataPtr>>();
    promise->start();
    // Stored before the wait begins, so a load's index is the order in which it was started, and
    // started() counts it from then on.
    held->append(promise);
    QFuture<OfficeDashboardDataPtr> future = promise->future();
    // An exception put into the promise is thrown from here, and so reaches the screen as a failed
    // load.
    OfficeDashboardDataPtr data = co_await future;
    co_return data;
}

// Dashboard loads that end when the test says, in the order it says.
class HeldLoads
{
public:
    // The function returned shares ownership of the list, so it stays usable even if a screen
    // calls it after this object is gone.
    std::function<QCoro::Task<OfficeDashboardDataPtr>()> loader() const
    {
        return [held = m_held] { return heldDashboardLoad(held); };
    }
    // How many loads have been asked for so far. Tests wait for this number before they use the
    // matching index, which is one less.
    int started() const { return int(m_held->size()); }
    // Ends the load at the given index, counted from 0 in starting order. That load must have been
    // started, and each one can be ended once.
    void finish(int index, OfficeDashboardDataPtr data)
    {
        QPromise<OfficeDashboardDataPtr> &promise = *m_held->at(index);
        promise.addResult(std::move(data));
        promise.finish();
    }
    // Ends a load with an error. The exception must be stored before finish(), as the waiting side
    // looks at the outcome once the promise is finished.
    void fail(int index)
    {
        QPromise<OfficeDashboardDataPtr> &promise = *m_held->at(index);
        promise.setException(std::make_exception_ptr(
            platform::StateError(QStringLiteral("The backend is unreachable."))));
        promise.finish();
    }

private:
    std::shared_ptr<HeldPromises> m_held = std::make_shared<HeldPromises>();
};

// Every call makes a separate record, so tests can tell by pointer which load the screen is
// showing.
OfficeDashboardDataPtr heldRecord(const char *companyName)
{
    OfficeDashboardData::Fields fields;
    fields.company.id = QStringLiteral("company-1");
    fields.company.name = QString::fromLatin1(companyName);
    fields.now = platform::DateTime::utc(2026, 1, 12, 10);
    return std::make_shared<const OfficeDashboardData>(std::move(fields));
}

// A screen with held loads and a recorded feed, needing no backend. The screen is declared last
// and so is destroyed first, while its loads and feed are still there.
struct HeldScreen
{
    HeldLoads loads;
    std::shared_ptr<FeedRecord> feed = std::make_shared<FeedRecord>();
    std::unique_ptr<OfficeDashboardScreen> screen;

    // Builds and shows the screen, which sets off load 0. The width decides the layout: 1200 gives
    // the desktop board, and 700 the compact content when the phone layout is on.
    void make(int width)
    {
        OfficeDashboardScreen::Options options;
        options.gateways = [feed = feed] { return std::make_unique<RecordedGateway>(feed); };
        options.load = loads.loader();
        screen = std::make_unique<OfficeDashboardScreen>(std::move(options), nullptr);
        screen->resize(width, 800);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
    }
};

// Starts an older and a newer load, ends the newer one first and then the older. The record of the
// newer must stay, whichever way each of the two was started.
TEST(OfficeDashboardScreenLoads, AnOlderLoadFinishingLastNeverReplacesANewerRecord)
{
    enum class Kind { explicitRefresh, softRefresh };
    const struct
    {
        const char *name;
        Kind older;
        Kind newer;
    } cases[] = {
        {"an explicit refresh overtaken by a soft one", Kind::explicitRefresh, Kind::softRefresh},
        {"a soft refresh overtaken by an explicit one", Kind::softRefresh, Kind::explicitRefresh},
        {"two explicit refreshes", Kind::explicitRefresh, Kind::explicitRefresh},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HeldScreen held;
        held.make(1200);
        ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 1; }));
        const OfficeDashboardDataPtr first = heldRecord("First");
        held.loads.finish(0, first);
        ASSERT_TRUE(pumpUntil([&] { return held.screen->shownData() == first; }));

        // The soft refresh is a task that nobody here awaits, so it is run detached; the explicit
        // one is a plain call.
        const auto start = [&](Kind kind) {
            if (kind == Kind::explicitRefresh)
                held.screen->refreshDashboard();
            else
                platform::runDetached(held.screen->refresher().softRefresh(),
                                      QStringLiteral("test soft refresh"));
        };
        start(c.older);
        // Each load is waited for before the next is started. That fixes the indexes: 0 is the
        // first record, 1 the older load and 2 the newer.
        ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 2; }));
        start(c.newer);
        ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 3; }));

        const OfficeDashboardDataPtr newer = heldRecord("Newer");
        held.loads.finish(2, newer);
        ASSERT_TRUE(pumpUntil([&] { return held.screen->shownData() == newer; }));
        const OfficeDashboardDataPtr older = heldRecord("Older");
        held.loads.finish(1, older);
        // The late result needs a turn of the event loop to reach the screen; without it the next
        // check would pass before anything could go wrong.
        testsupport::drainEvents();
        EXPECT_EQ(held.screen->shownData(), newer);
        // A soft refresh that was overtaken still has to end and clear its flag, or the screen
        // would seem busy for good.
        EXPECT_FALSE(held.screen->refresher().isSoftRefreshRunning());
    }
}

TEST(OfficeDashboardScreenLoads, F5ReloadsInTheBackgroundAndKeepsTheRecordUntilTheNewOneIsIn)
{
    HeldScreen held;
    held.make(1200);
    // A key shortcut takes effect in the active window, so the test waits for that before it
    // presses F5.
    held.screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(held.screen.get()));
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 1; }));
    const OfficeDashboardDataPtr first = heldRecord("First");
    held.loads.finish(0, first);
    ASSERT_TRUE(pumpUntil([&] { return held.screen->shownData() == first; }));

    QTest::keyClick(held.screen.get(), Qt::Key_F5);
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 2; }));
    // Load 1 is still held at this point, so what is on the page must be the first record in its
    // desktop layout.
    EXPECT_EQ(held.screen->shownData(), first);
    EXPECT_NE(held.screen->findChild<QWidget *>(QStringLiteral("officeDashboardDesktopContent")),
              nullptr);
    const OfficeDashboardDataPtr second = heldRecord("Second");
    held.loads.finish(1, second);
    ASSERT_TRUE(pumpUntil([&] { return held.screen->shownData() == second; }));
}

// The first load fails and Try again succeeds. The feed must stay untouched throughout, so the
// record has no subscribe event at the end.
TEST(OfficeDashboardScreenLoads, CompactTryAgainShowsTheRecordWithoutStartingTheFeed)
{
    PhoneLayoutForTest phone;
    HeldScreen held;
    held.make(700);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(held.screen.get()));
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 1; }));
    held.loads.fail(0);
    QPushButton *retry = nullptr;
    // The button can be in the tree before it is on screen, so finding it and seeing it are waited
    // for separately.
    ASSERT_TRUE(pumpUntil([&] {
        retry = held.screen->findChild<QPushButton *>(QStringLiteral("tryAgainButton"));
        return retry != nullptr;
    }));
    QStringList messages;
    ASSERT_TRUE(pumpUntil([&] {
        // Collected anew on each turn, so the list holds the messages from the same moment the
        // button was found visible.
        messages.clear();
        for (const AsyncStateCard *card : held.screen->findChildren<AsyncStateCard *>()) {
            if (card->isVisible())
                messages.append(card->message());
        }
        return retry->isVisible();
    }));
    EXPECT_EQ(messages, QStringList({"Unable to load the overview."}));

    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return held.loads.started() == 2; }));
    // While it retries, the loading card stands where the failure was, without "Try again".
    const auto shownCards = [&] {
        QStringList shown;
        for (const AsyncStateCard *card : held.screen->findChildren<AsyncStateCard *>()) {
            if (card->isVisibleTo(held.screen.get()))
                shown.append(card->message());
        }
        return shown;
    };
    EXPECT_TRUE(pumpUntil([&] { return shownCards() == QStringList({"Loading overview…"}); }))
        << shownCards().join(u'|').toStdString();
    // The old button may stay in the tree for a while before it is deleted, so being hidden is as
    // good as being gone.
    const QWidget *staleRetry = held.screen->findChild<QWidget *>(QStringLiteral("tryAgainButton"));
    EXPECT_TRUE(staleRetry == nullptr || !staleRetry->isVisibleTo(held.screen.get()));
    const OfficeDashboardDataPtr data = heldRecord("Retried");
    held.loads.finish(1, data);
    ASSERT_TRUE(pumpUntil([&] { return held.screen->shownData() == data; }));
    testsupport::drainEvents();
    EXPECT_NE(held.screen->findChild<OfficeDashboardCompactContent *>(), nullptr);
    EXPECT_EQ(held.screen->findChild<QWidget *>(QStringLiteral("tryAgainButton")), nullptr);
    // The failure message lists whatever the screen asked of the feed.
    EXPECT_TRUE(held.feed->events.isEmpty()) << held.feed->events.join(u',').toStdString();
    EXPECT_FALSE(held.screen->refresher().isFollowing());
}

TEST_F(OfficeDashboardScreenTest,
       AResizeAcrossThePhoneWidthReLaysTheRecordAndOnlyANewRecordReloadsTheSnapshot)
{
    seedDay();
    setSections(Json{{"due_soon", true}});
    ASSERT_NE(signInToDashboard(), nullptr);
    // Switched on after the sign-in, so that the login and the first dashboard run as the desktop
    // build and just the screen made below uses the phone layout.
    PhoneLayoutForTest phone;
    auto feed = std::make_shared<FeedRecord>();
    OfficeDashboardScreen::Options options;
    options.gateways = [feed] { return std::make_unique<RecordedGateway>(feed); };
    // Inside a page area of the window, as in the shell: a window of its own would be held at
    // the minimum width of the form it shows.
    QWidget window;
    window.resize(1200, 800);
    auto screen = std::make_unique<OfficeDashboardScreen>(std::move(options), &window);
    // Placed by hand inside the window with no layout, so each width set later is taken as given.
    screen->setGeometry(0, 0, 700, 800);
    testsupport::standInOfficeShell(&window);
    window.show();
    OfficeDashboardCompactContent *content = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        content = screen->findChild<OfficeDashboardCompactContent *>();
        return content != nullptr && content->snapshotCard() != nullptr
            && content->snapshotCard()->snapshot().has_value();
    }));
    // These pointers turn null if their object is deleted, so a rebuilt content or card cannot
    // pass for the one seen first.
    const QPointer<OfficeDashboardCompactContent> shownContent(content);
    const QPointer<OfficeDashboardOperationsSnapshotCard> card(content->snapshotCard());
    // Counts the requests for the maintenance summary. The card makes one for each load of its
    // figures, so an unchanged count means that nothing was fetched again.
    const auto summaries
        = [&] { return sentTo(QStringLiteral("get_maintenance_dashboard_summary")).size(); };
    const qsizetype loaded = summaries();

    // The steps cross between the two compact forms in both directions: 500 and 360 scroll, 650
    // and 899 fill.
    const struct
    {
        int width;
        bool fills;
    } widths[] = {{500, false}, {650, true}, {360, false}, {899, true}};
    for (const auto &step : widths) {
        SCOPED_TRACE(step.width);
        screen->resize(step.width, 800);
        ASSERT_TRUE(pumpUntil([&] { return screen->width() == step.width; }));
        testsupport::drainEvents();
        // The content object itself has to survive a change of form; just its inner arrangement is
        // rebuilt.
        ASSERT_EQ(screen->findChild<OfficeDashboardCompactContent *>(), shownContent.data());
        EXPECT_EQ(shownContent->fills(), step.fills);
        EXPECT_EQ(shownContent->findChild<QScrollArea *>(QStringLiteral("dashboardScroll"))
                      != nullptr,
                  !step.fills);
        EXPECT_EQ(shownContent->snapshotCard(), card.data()) << "the same card moves across";
        EXPECT_EQ(card->fills(), step.fills);
        EXPECT_EQ(summaries(), loaded) << "a resize never reloads the figures";
    }

    // At 1000 the desktop board takes over. The compact content leaves the screen's tree but is
    // kept, as the step back to 700 shows.
    screen->resize(1000, 800);
    ASSERT_TRUE(pumpUntil([&] {
        return screen->findChild<QWidget *>(QStringLiteral("officeDashboardDesktopContent"))
            != nullptr;
    }));
    EXPECT_EQ(screen->findChild<OfficeDashboardCompactContent *>(), nullptr);
    screen->resize(700, 800);
    ASSERT_TRUE(pumpUntil([&] { return screen->findChild<OfficeDashboardCompactContent *>(); }));
    EXPECT_EQ(screen->findChild<OfficeDashboardCompactContent *>(), shownContent.data())
        << "back from the desktop board, the same record's content returns";
    testsupport::drainEvents();
    // The content and its card were out of view while the board was up, so they must be made
    // visible again as well as put back.
    EXPECT_TRUE(shownContent->isVisible());
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(summaries(), loaded);

    // A new record is a new card, which loads its own figures again.
    const OfficeDashboardDataPtr before = screen->shownData();
    // Counted anew, so that the one request expected below belongs to the refresh.
    const qsizetype beforeRefresh = summaries();
    screen->refreshDashboard();
    // All three conditions matter: the record has changed, the content is there for it, and its
    // card has received its figures.
    ASSERT_TRUE(pumpUntil([&] {
        auto *now = screen->findChild<OfficeDashboardCompactContent *>();
        return screen->shownData() != before && now != nullptr && now->snapshotCard() != nullptr
            && now->snapshotCard()->snapshot().has_value();
    }));
    EXPECT_EQ(summaries(), beforeRefresh + 1);
    testsupport::drainEvents();
}

// The card's figures come from more than one source. When the maintenance summary fails, its
// number becomes 0 and the drivers' number must stay as it was.
TEST_F(OfficeDashboardScreenTest, AFailingMaintenanceSummaryOnlyZeroesTheVehiclesOffRoad)
{
    seedDay();
    seed(QStringLiteral("vehicles"),
         Json{{"company_id", company},
              {"registration", "OFF 1"},
              {"operational_status", "outOfService"}});
    ASSERT_NE(signInToDashboard(), nullptr);
    // Each call makes a new card, which loads for itself. The lambda returns a value, where
    // gtest's ASSERT macros cannot be used, so a timeout is reported by EXPECT and an empty
    // snapshot is returned.
    const auto snapshotNow = [] {
        auto card = std::make_unique<OfficeDashboardOperationsSnapshotCard>(false);
        EXPECT_TRUE(pumpUntil([&] { return card->snapshot().has_value(); }));
        return card->snapshot().value_or(OfficeDashboardOperationsSnapshotCard::Snapshot{});
    };
    const OfficeDashboardOperationsSnapshotCard::Snapshot answered = snapshotNow();
    EXPECT_EQ(answered.vehiclesOffRoad, 1);
    // The three live shifts and the later one, if seeded. No night shift is added in this test.
    EXPECT_EQ(answered.driversWorking, 3 + (laterShift ? 1 : 0));

    // Comes after the first snapshot, so that one was answered normally and can serve as the
    // baseline.
    refuse(QStringLiteral("get_maintenance_dashboard_summary"),
           QStringLiteral("canceling statement due to statement timeout"), QStringLiteral("57014"));
    // The earlier snapshot with one field changed. Comparing the whole of it proves that the
    // failure spreads to nothing else.
    OfficeDashboardOperationsSnapshotCard::Snapshot expected = answered;
    expected.vehiclesOffRoad = 0;
    EXPECT_EQ(snapshotNow(), expected);
}

// The strip's height depends on its width, so the column has to ask again after each resize. The
// widths go from one row to two and back to one, which checks growing as well as shrinking.
TEST(OfficeDashboardKpiStripLayout, InAColumnTheStripTakesTheHeightOfItsRowsOfCells)
{
    OfficeDashboardData::Fields fields;
    fields.now = platform::DateTime::utc(2025, 3, 10, 9);
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *strip
        = new OfficeDashboardKpiStrip(std::make_shared<const OfficeDashboardData>(fields), &column);
    layout->addWidget(strip);
    // The stretch takes up the spare height of the column. Without it the strip could be given all
    // 600 pixels and any height would look sufficient.
    layout->addStretch(1);
    column.show();
    for (const auto &[width, rows] : {std::pair{360, 1}, {300, 2}, {700, 1}}) {
        SCOPED_TRACE(width);
        column.resize(width, 600);
        ASSERT_TRUE(pumpUntil([&] { return strip->width() == width; }));
        testsupport::drainEvents();
        const QList<QWidget *> cells = strip->findChildren<QWidget *>(QStringLiteral("kpiCell"));
        ASSERT_EQ(cells.size(), 3);
        EXPECT_GE(strip->height(), rows * cells.first()->sizeHint().height());
        // The lower edge of each cell, in the strip's coordinates, must lie inside the strip;
        // otherwise the last row would be cut off.
        for (const QWidget *cell : cells)
            EXPECT_LE(cell->mapTo(strip, QPoint(0, cell->height())).y(), strip->height());
    }
}

// How many pixels of the widget as drawn are close to the colour.
int pixelsNear(QWidget *widget, const QColor &color)
{
    // Draws the widget to an image and compares each pixel by the summed difference of its three
    // channels. Against slate (31, 41, 55), a pixel (36, 46, 60) differs by 15 and counts, while
    // (41, 51, 65) differs by 30 and does not.
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green())
                    + std::abs(pixel.blue() - color.blue())
                < 24)
                ++count;
        }
    }
    return count;
}

TEST(OfficeDashboardKpiStripLayout, CountsNeedingActionAreDrawnInTheirColourUnderTheAppTheme)
{
    // The application's own style sheet is on, as in the running app.
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::lightStyleSheet());
    // The colour expected of a count that asks for no action, on the checks figure in both cases.
    const QColor slate(0x1F, 0x29, 0x37);
    const struct
    {
        const char *name;
        int openDefects;
        bool outOfService;
        QColor defectsColour;
        QColor outOfServiceColour;
    } cases[] = {
        {"nothing to act on", 0, false, slate, slate},
        {"one open defect and one vehicle off the road", 1, true, OfficePalette::amber,
         OfficePalette::red},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OfficeDashboardData::Fields fields;
        fields.now = platform::DateTime::utc(2025, 3, 10, 9);
        // Every defect gets its own id and the open status, which is what makes it count in the
        // first figure.
        for (int i = 0; i < c.openDefects; ++i) {
            Defect defect;
            defect.id = QStringLiteral("defect-%1").arg(i);
            defect.status = DefectStatus::open;
            fields.defects.append(defect);
        }
        if (c.outOfService) {
            Vehicle vehicle;
            vehicle.id = QStringLiteral("vehicle-1");
            vehicle.operationalStatus = VehicleOperationalStatus::outOfService;
            fields.vehicles.append(vehicle);
        }
        OfficeDashboardKpiStrip strip(std::make_shared<const OfficeDashboardData>(fields));
        strip.resize(480, 90);
        strip.show();
        testsupport::drainEvents();
        const QList<QLabel *> values = strip.findChildren<QLabel *>(QStringLiteral("kpiValue"));
        // The values are then taken by position: open defects, checks, out of service.
        ASSERT_EQ(values.size(), 3);
        // A few pixels are enough to show the colour is in use. The edges of letters blend into
        // the background, so an exact number would depend on the font.
        EXPECT_GT(pixelsNear(values.at(0), c.defectsColour), 10) << "open defects";
        EXPECT_GT(pixelsNear(values.at(1), slate), 10) << "checks";
        EXPECT_GT(pixelsNear(values.at(2), c.outOfServiceColour), 10) << "out of service";
    }
    qApp->setStyleSheet(before);
}

// Lays the same board out wide and narrow. A cell that has to cut its text ends it with an
// ellipsis, and still holds the whole text in text() and in its tooltip.
TEST(OfficeDashboardDesktopBoard, ANarrowBoardCutsTableTextWithAnEllipsisAndKeepsItWhole)
{
    OfficeDashboardData::Fields fields;
    fields.now = platform::DateTime::utc(2026, 1, 12, 10);
    Shift shift;
    shift.id = QStringLiteral("shift-1");
    shift.driverId = QStringLiteral("driver-1");
    shift.driverNameSnapshot = QStringLiteral("Priya Sharma-Jones");
    shift.depotNameSnapshot = QStringLiteral("Southampton Docks Yard");
    // Runs from 09:00 to 17:00 around a "now" of 10:00, so the board shows it among the live
    // shifts.
    shift.scheduledStart = platform::DateTime::utc(2026, 1, 12, 9);
    shift.scheduledEnd = platform::DateTime::utc(2026, 1, 12, 17);
    fields.shifts.append(shift);
    OfficeDashboardDesktopContent board(std::make_shared<const OfficeDashboardData>(fields), {});
    board.show();
    // Matches on the full text and not on what is drawn, so the same cell is found at both widths.
    const auto cellNamed = [&](const QString &text) -> OfficeDashboardCellLabel * {
        for (auto *cell : board.findChildren<OfficeDashboardCellLabel *>()) {
            if (cell->text() == text)
                return cell;
        }
        return nullptr;
    };
    const struct
    {
        int width;
        bool cut;
    } widths[] = {{1600, false}, {420, true}};
    for (const auto &w : widths) {
        SCOPED_TRACE(w.width);
        board.resize(w.width, 900);
        testsupport::drainEvents();
        for (const QString &text : {shift.driverNameSnapshot, *shift.depotNameSnapshot}) {
            const OfficeDashboardCellLabel *cell = cellNamed(text);
            ASSERT_NE(cell, nullptr) << text.toStdString();
            EXPECT_EQ(cell->toolTip(), text);
            if (w.cut) {
                // U+2026 is the single ellipsis character, so chopped(1) below removes exactly
                // that, and what is left must be the beginning of the full text.
                EXPECT_TRUE(cell->shownText().endsWith(QChar(0x2026)))
                    << cell->shownText().toStdString();
                EXPECT_TRUE(text.startsWith(cell->shownText().chopped(1)));
            } else {
                EXPECT_EQ(cell->shownText(), text);
            }
        }
        // The status is never cut, and its heading stays above it.
        const auto *badge = board.findChild<AttendanceStatusBadge *>();
        ASSERT_NE(badge, nullptr);
        // At 420 the other columns give way while the badge keeps at least the width it asks for.
        EXPECT_GE(badge->width(), badge->sizeHint().width());
        const OfficeDashboardCellLabel *heading = cellNamed(QStringLiteral("Status"));
        ASSERT_NE(heading, nullptr);
        // The heading and the badge have different parents, so both are mapped to the board before
        // their left edges are compared.
        EXPECT_NEAR(heading->mapTo(&board, QPoint()).x(),
                    badge->parentWidget()->mapTo(&board, QPoint()).x(), 2);
    }
}

} // namespace office_dashboard_screen_test

namespace office_dashboard_demo_test {

using testsupport::pumpUntil;

// Counts the paints of the board a record was laid out in, and when the first came. The time is
// the UI thread's own CPU time: the work between the record and its paint, which a busy machine
// running other tests does not stretch the way it stretches the wall clock.
class FirstPaint final : public QObject
{
public:
    // Watches the whole application, so every dashboard is armed as it is made, before its
    // first load can finish, whatever the order in which the test would find it. The shell may
    // make a page more than once while it settles; the first record shown on any counts.
    void watch() { qApp->installEventFilter(this); }
    // The filter sits on the application, which outlives this object.
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *made = qobject_cast<OfficeDashboardScreen *>(watched)) {
            // The first event a page gets once its own constructor runs (its first child being
            // added) comes before any load, which waits on the backend.
            if (!armed.contains(made)) {
                // A page goes on receiving events, so it is remembered before it is armed;
                // otherwise each event would add another connection.
                armed.append(made);
                arm(made);
            }
        } else if (started && !painted && watched == board && event->type() == QEvent::Paint) {
            // A filter sees the event before the widget does, so the time stops when the first
            // paint reaches the board. Later paints are ignored.
            painted = true;
            elapsedMs = testsupport::threadCpuMs() - startedMs;
        }
        // The base class lets every event through, so watching changes nothing for the app.
        return QObject::eventFilter(watched, event);
    }

    // The number of dashboard screens seen since watch(), whether or not they ever showed a
    // record.
    qsizetype dashboardsMade() const { return armed.size(); }

    // The page whose record started the clock, and null if it has been deleted since.
    QPointer<OfficeDashboardScreen> screen;
    // Set by the first record that has a desktop board to go with it; later records leave the
    // start time alone.
    bool started = false;
    qint64 startedMs = 0;
    bool painted = false;
    // Stays at -1 until the paint has been seen, so tests wait for the painted flag before reading
    // it.
    qint64 elapsedMs = -1;

private:
    // Hooks one page up so that its first shown record starts the clock. The page is held weakly,
    // as it may be deleted before it shows anything.
    void arm(OfficeDashboardScreen *made)
    {
        QPointer<OfficeDashboardScreen> page(made);
        // The clock starts when the first record is laid out; the paint is that board's own.
        QObject::connect(made, &OfficeDashboardScreen::recordShown, this, [this, page] {
            if (started || !page)
                return;
            // A record shown without the desktop board does not count; the clock then waits for
            // the next one.
            board = page->findChild<QWidget *>(QStringLiteral("officeDashboardDesktopContent"));
            if (!board)
                return;
            screen = page;
            startedMs = testsupport::threadCpuMs();
            started = true;
        });
    }

    // Kept for comparing addresses and for the count, and not used to reach the pages.
    QList<QObject *> armed;
    // The one widget whose paint ends the measurement; paints elsewhere in the window are passed
    // over.
    QPointer<QWidget> board;
};

class OfficeDashboardDemoTest : public testsupport::AppFlowFixture
{
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        if (buildTargetPlatform() != TargetPlatform::desktop)
            GTEST_SKIP() << "the desktop board is the desktop build's";
        setStoredDeviceMode(QStringLiteral("personal"));
        // Today in London, used for both seeds, so the workplace and its dashboard day agree on
        // the date.
        const QDate today
            = CompanyClock::forTimezone(QStringLiteral("Europe/London")).nowLocal().date();
        signIns = localbackend::seedDemoWorkplace(backend(), today, password, password);
        localbackend::seedDemoDashboardDay(backend(), today);
        // The demo's office user also runs a sister company: this device last worked in the
        // demo workplace (the office user's oldest membership), so signing in opens it.
        const QString officeId = testsupport::authUserIdForEmail(backend(), signIns.office.email);
        // Takes the first membership row of this user and stops there. The preference is written
        // before any test starts the app, so it is in place when the sign-in picks a company.
        for (const Json &membership : backend().rows(QStringLiteral("company_memberships"))) {
            if (platform::json::stringAt(membership, "user_id") == officeId) {
                preferences->setString(AppSession::lastCompanyIdKey,
                                       platform::json::stringAt(membership, "company_id"));
                break;
            }
        }
    }

    // The accounts the seed created, with the passwords the tests type into the login form.
    localbackend::DemoSignIns signIns;
};

TEST_F(OfficeDashboardDemoTest, TheDemoBoardIsFirstPaintedWithin300MsOfItsRecord)
{
    SKIP_UNDER_SANITIZER("the bound of 300 ms of real time from the record to the first paint");
    startApp();
    ASSERT_EQ(location(), QStringLiteral("/login"));
    FirstPaint paint;
    // Must come before the click, since a page made earlier could show its record without being
    // noticed.
    paint.watch();
    type(QStringLiteral("login_identifier_field"), signIns.office.email);
    type(QStringLiteral("loginPasswordField"), signIns.office.password);
    click(find<QPushButton>(QStringLiteral("login_primary_button")));
    ASSERT_TRUE(pumpUntil([&] { return paint.painted; }));
    OfficeDashboardScreen *screen = paint.screen;
    ASSERT_NE(screen, nullptr);
    EXPECT_LE(paint.elapsedMs, 300);

    // A reload still running could replace the rows while they are being read below.
    ASSERT_TRUE(pumpUntil([&] { return !screen->refresher().isSoftRefreshRunning(); }));
    testsupport::drainEvents();
    QStringList titles = office_dashboard_screen_test::headings(screen);
    EXPECT_TRUE(titles.contains(QStringLiteral("On now")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Upcoming")));
    EXPECT_FALSE(
        screen->findChildren<QWidget *>(QStringLiteral("upcomingMaintenanceRow")).isEmpty());
    // A look at the board: PLIMSORRA_DASHBOARD_SHOT names a PNG file to write the window to.
    const QString shot = qEnvironmentVariable("PLIMSORRA_DASHBOARD_SHOT");
    if (!shot.isEmpty()) {
        EXPECT_TRUE(app->window()->grab().save(shot));
    }
}

// A second dashboard would mean a second first load. The drain after the first paint gives a late
// one the chance to appear and be counted.
TEST_F(OfficeDashboardDemoTest, SigningInMakesOneDashboardAndSoOneFirstLoad)
{
    startApp();
    FirstPaint paint;
    paint.watch();
    type(QStringLiteral("login_identifier_field"), signIns.office.email);
    type(QStringLiteral("loginPasswordField"), signIns.office.password);
    click(find<QPushButton>(QStringLiteral("login_primary_button")));
    ASSERT_TRUE(pumpUntil([&] { return paint.painted; }));
    testsupport::drainEvents();
    EXPECT_EQ(location(), QStringLiteral("/office"));
    EXPECT_EQ(paint.dashboardsMade(), 1);
}

} // namespace office_dashboard_demo_test
