#include "screens/office/dashboard/office_dashboard_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <ctime>
#include <gtest/gtest.h>

#include "app/app_session.h"
#include "app/target_platform.h"
#include "backend/realtime_gateway.h"
#include "backend/realtime_subscription.h"
#include "localbackend/demo_dashboard_seed.h"
#include "localbackend/demo_seed.h"
#include "screens/app_flow_fixture.h"
#include "screens/office/dashboard/office_dashboard_compact_content.h"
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

// A feed the test drives: it records what the page asked of it and lets the case push changes.
struct FeedRecord
{
    QStringList events;
    RealtimeGateway::ChangeCallback onChange;
};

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
    ASSERT_NE(signInToDashboard(), nullptr);
    auto record = std::make_shared<FeedRecord>();
    OfficeDashboardScreen::Options options;
    options.gateways = [record] { return std::make_unique<RecordedGateway>(record); };
    auto screen = std::make_unique<OfficeDashboardScreen>(std::move(options), nullptr);
    screen->resize(1200, 800);
    screen->show();
    ASSERT_TRUE(pumpUntil([&] { return screen->shownData() != nullptr && record->onChange; }));
    EXPECT_EQ(record->events, QStringList({QStringLiteral("subscribe ") + company}));
    int loadingCardsShown = 0;
    QObject::connect(screen.get(), &OfficeDashboardScreen::recordShown, screen.get(), [&] {
        for (const AsyncStateCard *card : screen->findChildren<AsyncStateCard *>()) {
            if (card->isLoading() && card->isVisibleTo(screen.get()))
                ++loadingCardsShown;
        }
    });

    testsupport::ManualTimers manual;
    const OfficeDashboardDataPtr first = screen->shownData();
    for (int i = 0; i < 10; ++i) {
        record->onChange(RealtimeTable::attendance);
        manual.advance(40ms);
    }
    EXPECT_EQ(screen->shownData(), first) << "nothing reloads before the burst has settled";
    manual.advance(500ms);
    ASSERT_TRUE(pumpUntil([&] { return screen->shownData() != first; }));
    ASSERT_TRUE(pumpUntil([&] { return !screen->refresher().isSoftRefreshRunning(); }));

    // Choosing the workplace again is a new session revision: the feed is taken afresh and the
    // record reloaded, with no loading card.
    const OfficeDashboardDataPtr second = screen->shownData();
    const std::optional<CompanyMembership> membership = AppSession::instance().activeMembership();
    ASSERT_TRUE(membership.has_value());
    testsupport::awaitTask(AppSession::instance().selectWorkplace(*membership));
    ASSERT_TRUE(pumpUntil([&] { return screen->shownData() != second; }));
    EXPECT_EQ(record->events,
              QStringList({QStringLiteral("subscribe ") + company, QStringLiteral("cancel"),
                           QStringLiteral("dispose"), QStringLiteral("subscribe ") + company}));
    EXPECT_EQ(loadingCardsShown, 0);

    // Leaving with a reload in flight: the feed ends in order and the late load touches nothing.
    screen->refreshDashboard();
    screen.reset();
    ASSERT_TRUE(pumpUntil([&] { return record->events.size() == 6; }));
    EXPECT_EQ(record->events.mid(4), QStringList({"cancel", "dispose"}));
    testsupport::drainEvents();
}

TEST_F(OfficeDashboardScreenTest, ThePhoneWidthContentStacksItsCardsAndTheSnapshotCountsLastEvening)
{
    seedDay();
    setSections(Json{{"due_soon", true}});
    // A night shift from last evening that ends this morning is working today.
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const QDate today = clock.nowLocal().date();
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
    ASSERT_TRUE(pumpUntil([&] { return card->snapshot().has_value(); }));
    const int startedToday = 3 + (laterShift ? 1 : 0);
    EXPECT_EQ(card->snapshot()->driversWorking, startedToday + 1);
    EXPECT_EQ(card->snapshot()->vehiclesOffRoad, 0);
}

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

    fields.company.dashboardSections
        = fields.company.dashboardSections.withSection(OfficeDashboardSection::openDefects, false)
              .withSection(OfficeDashboardSection::checks, false)
              .withSection(OfficeDashboardSection::offRoad, false);
    OfficeDashboardKpiStrip none(std::make_shared<const OfficeDashboardData>(fields));
    EXPECT_EQ(none.itemCount(), 0);
    EXPECT_EQ(none.sizeHint().height(), 0) << "with every item off the strip takes no space";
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
    static qint64 uiThreadMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

    void start()
    {
        startedMs = uiThreadMs();
        started = true;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            elapsedMs = uiThreadMs() - startedMs;
        }
        return QObject::eventFilter(watched, event);
    }

    bool started = false;
    qint64 startedMs = 0;
    bool painted = false;
    qint64 elapsedMs = -1;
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
        const QDate today
            = CompanyClock::forTimezone(QStringLiteral("Europe/London")).nowLocal().date();
        signIns = localbackend::seedDemoWorkplace(backend(), today, password, password);
        localbackend::seedDemoDashboardDay(backend(), today);
    }

    localbackend::DemoSignIns signIns;
};

TEST_F(OfficeDashboardDemoTest, TheDemoBoardIsFirstPaintedWithin300MsOfItsRecord)
{
    startApp();
    ASSERT_EQ(location(), QStringLiteral("/login"));
    FirstPaint paint;
    bool armed = false;
    type(QStringLiteral("login_identifier_field"), signIns.office.email);
    type(QStringLiteral("loginPasswordField"), signIns.office.password);
    click(find<QPushButton>(QStringLiteral("login_primary_button")));
    OfficeDashboardScreen *screen = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        screen = app->findChild<OfficeDashboardScreen *>();
        if (screen != nullptr && !armed) {
            armed = true;
            // The clock starts when the record is laid out, the paint is the board's own.
            QObject::connect(screen, &OfficeDashboardScreen::recordShown, screen, [&, screen] {
                if (paint.painted || paint.started)
                    return;
                paint.start();
                if (auto *board
                    = screen->findChild<QWidget *>(QStringLiteral("officeDashboardDesktopContent")))
                    board->installEventFilter(&paint);
            });
        }
        return paint.painted;
    }));
    EXPECT_LE(paint.elapsedMs, 300);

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

} // namespace office_dashboard_demo_test
