/*
 * Checks the wording and rounding of the fleet usage figures, then the dashboard that shows them.
 * The first tests call the formatters directly with fixed inputs. The others seed a local backend,
 * open the real screen and read its labels, buttons and table by object name. Rows and refusals
 * are put in place before open(), which makes the screen and waits for its load to end. The
 * device's time zone is set through the process-wide Clock, so whatever sets it has to reset it.
 */
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "backend/user_facing_error.h"
#include "fleet/fleet_usage_service.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"
#include "screens/office/fleet_usage/fleet_usage_formatters.h"
#include "screens/office/fleet_usage/office_fleet_usage_dashboard_screen.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/office_shell_host.h"
#include "widgets/async_state_card.h"

namespace office_fleet_usage_dashboard_test {

using platform::Clock;
using testsupport::kCompany;
using testsupport::pumpUntil;

// Rounding goes by the value the double really holds, not by the decimal that was typed. Only an
// exact half is a tie, and a tie moves away from zero.
TEST(FleetUsageFormat, FixedDecimalsRoundTheStoredNumberHalvesAwayFromZero)
{
    struct Case
    {
        double value;
        int decimals;
        const char *expected;
    };
    // 9.995 is stored just under the half and stays 9.99, while 99.95 is stored just over it and
    // carries to 100.0. Rounding halves to even would turn 2.5 into 2 instead of 3. A small
    // negative such as -0.004 rounds to zero and must lose its minus sign.
    const Case cases[] = {
        {598.125, 2, "598.13"}, // exactly half in binary: away from zero
        {1.005, 2, "1.00"}, // stored just below the half
        {412.5, 1, "412.5"},    {0.0, 1, "0.0"},    {0.0, 2, "0.00"},    {2.5, 0, "3"},
        {-2.5, 0, "-3"},        {9.995, 2, "9.99"}, {99.95, 1, "100.0"}, {-0.004, 2, "0.00"},
        {1234.0, 0, "1234"},    {0.125, 2, "0.13"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(FleetUsageFormat::fixedDecimals(row.value, row.decimals),
                  QString::fromLatin1(row.expected));
    }
}

TEST(FleetUsageFormat, ColumnsForEachGroupSize)
{
    // The index is the number of cells in the group: 4 sit in 2 columns, 5 and 6 in 3, 7 and 8 in
    // 2 again, 9 in 3. An empty group still answers 1.
    const int expected[] = {1, 1, 2, 3, 2, 3, 3, 2, 2, 3};
    for (int n = 0; n <= 9; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(FleetUsageFormat::columnsFor(n), expected[n]);
    }
}

TEST(FleetUsageFormat, WhenIsWrittenInTheDeviceZoneWithEnglishMonths)
{
    // 00:07 UTC plus nine hours is 09:07 on the same day in Tokyo, a reading that neither UTC nor
    // London time would give.
    Clock::setDeviceTimeZone(QTimeZone("Asia/Tokyo"));
    // Tokyo is UTC+9; the company (London) would read 00:07.
    EXPECT_EQ(FleetUsageFormat::formatWhen(platform::DateTime::utc(2025, 3, 5, 0, 7)),
              QStringLiteral("5 Mar 2025, 09:07"));
    // Text without a designator is device-local already and is shown unchanged.
    const std::optional<platform::DateTime> local
        = platform::DateTime::parseIso8601(QStringLiteral("2025-12-24T18:30:00"));
    // Reading an empty optional is undefined, so a text that doesn't parse has to stop the test
    // here.
    ASSERT_TRUE(local.has_value());
    EXPECT_EQ(FleetUsageFormat::formatWhen(*local), QStringLiteral("24 Dec 2025, 18:30"));
    // The zone would otherwise stay set for the tests that follow in this process.
    Clock::reset();
}

TEST(FleetUsageFormat, OdometerAndTotalsReadAsTheTilesShowThem)
{
    // A reading has one decimal even when it is whole, except zero, which is written without any.
    EXPECT_EQ(FleetUsageFormat::odometerText(48210), QStringLiteral("48210.0 mi"));
    EXPECT_EQ(FleetUsageFormat::odometerText(48210.4), QStringLiteral("48210.4 mi"));
    EXPECT_EQ(FleetUsageFormat::odometerText(0), QStringLiteral("0 mi"));

    FleetUsageDashboardSummary zero;
    QStringList values;
    // Flattens the groups into one list, so the order of the groups and of the cells within them
    // is checked together with the texts. With all figures at zero no cell may carry a colour.
    for (const FleetUsageMetricGroup &group : FleetUsageFormat::metricGroups(zero)) {
        for (const FleetUsageMetricCell &cell : group.cells) {
            values.append(cell.value);
            EXPECT_FALSE(cell.accent.has_value()) << cell.label.toStdString();
        }
    }
    EXPECT_EQ(values,
              (QStringList{"0", "0", "0.0 L · £0.00", "0.0 L · £0.00", "£0.00", "£0.00", "—", "—",
                           "0", "0", "0"}));

    FleetUsageDashboardSummary busy;
    busy.fuelPurchasedLitres = 412.5;
    // An exact half in the third decimal, so the cost also shows that the tiles use the rounding
    // tested above: £598.13, not £598.12.
    busy.fuelPurchasedCost = 598.125;
    busy.vehiclesWithAlerts = 1;
    busy.openAlerts = 2;
    const QList<FleetUsageMetricGroup> groups = FleetUsageFormat::metricGroups(busy);
    EXPECT_EQ(groups.at(1).cells.at(0).value, QStringLiteral("412.5 L · £598.13"));
    // The two alert counts sit at places 3 and 4 of the third group, and each takes a colour of
    // its own once it is above zero.
    EXPECT_EQ(groups.at(2).cells.at(3).accent, QColor(0xFFF59E0B));
    EXPECT_EQ(groups.at(2).cells.at(4).accent, QColor(0xFFDC2626));
}

// The dashboard over the local backend: one van, its events and alerts.
class FleetUsageDashboardTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // Signed in before the backend's clock is fixed: the session is issued for real time.
        signInAs(UserRole::office, office);
        // Alert times are seeded in UTC and read nine hours later on the page, so a page that
        // ignored the device's zone would fail.
        Clock::setDeviceTimeZone(QTimeZone("Asia/Tokyo"));
        backend().setClock(
            [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc()); });
        // seed answers with the stored rows; the id given to the van is kept so that alerts and
        // events can point to it.
        van = platform::json::stringAt(
            seed(QStringLiteral("vehicles"),
                 Json{{"company_id", kCompany}, {"registration", "SF23 VAN"}})
                .front(),
            "id");
    }

    void TearDown() override
    {
        // The screen goes while the clock and the backend it was opened on are still in place.
        screen.reset();
        Clock::reset();
        SignedInBackendFixture::TearDown();
    }

    // Seeds one open alert. Without a vehicle the row has no vehicle_id at all, and the page then
    // names the fleet instead of a registration.
    void alert(const char *message, bool withVehicle, const char *detectedAt)
    {
        Json row{{"company_id", kCompany},
                 {"alert_type", "large_mileage_jump"},
                 {"message", message},
                 {"detected_at", detectedAt}};
        if (withVehicle)
            row["vehicle_id"] = van;
        seed(QStringLiteral("fleet_usage_alerts"), row);
    }

    void open()
    {
        screen = std::make_unique<OfficeFleetUsageDashboardScreen>();
        screen->resize(1400, 900);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
        QApplication::processEvents();
    }

    // With a name only the labels of that object name are read. Without one every label on the
    // page is, which serves as a picture of the page in a failure message.
    QStringList labelTexts(const char *name = nullptr) const
    {
        QStringList texts;
        for (const QLabel *label : name ? screen->findChildren<QLabel *>(QString::fromLatin1(name))
                                        : screen->findChildren<QLabel *>())
            texts.append(label->text());
        return texts;
    }

    std::unique_ptr<OfficeFleetUsageDashboardScreen> screen;
    QString van;
};

TEST_F(FleetUsageDashboardTest, AnIdleFleetShowsDashesAndPlainCountsThenAlertsColourThem)
{
    open();
    const QStringList values = labelTexts("fleetUsageMetricValue");
    // The same two figures that the formatter test expects as dashes for an empty summary.
    EXPECT_EQ(values.count(QStringLiteral("—")), 2);
    for (const QLabel *value :
         screen->findChildren<QLabel *>(QStringLiteral("fleetUsageMetricValue")))
        EXPECT_TRUE(value->property("accent").toString().isEmpty());
    EXPECT_TRUE(
        labelTexts("fleetUsageEmptyText").contains(QStringLiteral("No open fleet usage alerts.")));
    EXPECT_TRUE(
        labelTexts("fleetUsageEmptyText").contains(QStringLiteral("No fleet usage events yet.")));

    alert("Mileage jumped by 900 miles.", true, "2025-03-05T00:07:00Z");
    // A new screen is opened so that the alert is part of its first load.
    screen.reset();
    open();
    QStringList accents;
    for (const QLabel *value :
         screen->findChildren<QLabel *>(QStringLiteral("fleetUsageMetricValue")))
        accents.append(value->property("accent").toString());
    // Figures without a colour give empty strings. Once these are dropped, one alert on one van
    // leaves two entries, the vehicle count's and the open count's, in the order of the tiles.
    accents.removeAll(QString());
    EXPECT_EQ(accents, (QStringList{QColor(0xFFF59E0B).name(), QColor(0xFFDC2626).name()}));
    EXPECT_EQ(labelTexts("fleetUsageAlertMeta"),
              QStringList{QStringLiteral("SF23 VAN · 5 Mar 2025, 09:07")});
}

TEST_F(FleetUsageDashboardTest, TwentyOfTwentyFiveEventsAreListedInTheOrderReceived)
{
    // Event i falls on day i + 1, padded to two digits, with the odometer at 48000 + i: the first
    // is 2026-12-01 at 48000, the last 2026-12-25 at 48024. The odometer thus tells which event a
    // row shows.
    for (int i = 0; i < 25; ++i)
        seed(QStringLiteral("fleet_usage_events"),
             Json{{"company_id", kCompany},
                  {"vehicle_id", van},
                  {"driver_id", amy},
                  {"event_type", "fuel_purchase"},
                  {"odometer", 48000 + i},
                  {"event_date",
                   QStringLiteral("2026-12-%1T08:00:00Z").arg(i + 1, 2, 10, QLatin1Char('0'))},
                  {"fuel_litres", 50},
                  {"fuel_total_cost", 72.5}});
    open();
    const auto *table = screen->findChild<QTableWidget *>(QStringLiteral("fleetUsageEventsTable"));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rowCount(), 20);
    // Newest first, as the backend answers.
    EXPECT_EQ(table->item(0, 4)->text(), QStringLiteral("48024.0 mi"));
    // Twenty rows down from 48024 end at 48024 - 19 = 48005, so the five oldest events are the
    // ones left out.
    EXPECT_EQ(table->item(19, 4)->text(), QStringLiteral("48005.0 mi"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Fuel purchase"));
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("SF23 VAN"));
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("Amy Driver"));
    // The totals take in all 25 events, not only the 20 listed: 25 × 50 = 1250 litres and 25 ×
    // 72.5 = 1812.50.
    EXPECT_TRUE(
        labelTexts("fleetUsageMetricValue").contains(QStringLiteral("1250.0 L · £1812.50")));
}

TEST_F(FleetUsageDashboardTest, AcknowledgingTheLastAlertLeavesNoOpenAlerts)
{
    alert("Fuel without mileage progression.", false, "2026-12-15T10:00:00Z");
    open();
    ASSERT_EQ(labelTexts("fleetUsageAlertMeta").size(), 1);
    EXPECT_TRUE(labelTexts("fleetUsageAlertMeta").front().startsWith(QStringLiteral("Fleet · ")));
    QTest::mouseClick(
        screen->findChild<QPushButton *>(QStringLiteral("fleetUsageAcknowledgeButton")),
        Qt::LeftButton);
    // Not loading could already hold just after the click, before the answer is in, so the empty
    // text is waited for as well.
    ASSERT_TRUE(pumpUntil([&] {
        return !screen->isLoading()
            && labelTexts("fleetUsageEmptyText")
                   .contains(QStringLiteral("No open fleet usage alerts."));
    }));
    EXPECT_EQ(sentTo(QStringLiteral("acknowledge_fleet_usage_alert")).size(), 1)
        << labelTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(FleetUsageDashboardTest, AFailedAcknowledgementShowsItsSentenceAndKeepsTheAlert)
{
    alert("Mileage jumped.", true, "2026-12-15T10:00:00Z");
    // Refused before the page opens; the page still loads, since only the acknowledgement is
    // turned down.
    refuse(QStringLiteral("acknowledge_fleet_usage_alert"),
           QStringLiteral("You do not have permission to do this."), QStringLiteral("42501"));
    open();
    QTest::mouseClick(
        screen->findChild<QPushButton *>(QStringLiteral("fleetUsageAcknowledgeButton")),
        Qt::LeftButton);
    // The error label doesn't exist until the refusal has come back, so its appearance marks the
    // end of the attempt.
    ASSERT_TRUE(pumpUntil([&] {
        return screen->findChild<QLabel *>(QStringLiteral("fleetUsageAcknowledgeError")) != nullptr;
    }));
    EXPECT_FALSE(screen->findChild<QLabel *>(QStringLiteral("fleetUsageAcknowledgeError"))
                     ->text()
                     .isEmpty());
    // The alert must stay listed and its button enabled, so that the user can try again.
    EXPECT_EQ(labelTexts("fleetUsageAlertMeta").size(), 1);
    EXPECT_TRUE(screen->findChild<QPushButton *>(QStringLiteral("fleetUsageAcknowledgeButton"))
                    ->isEnabled());
}

TEST_F(FleetUsageDashboardTest, AFailedSummaryShowsItsOwnTextAndNoSections)
{
    refuse(QStringLiteral("get_fleet_usage_dashboard"), QStringLiteral("Dashboard offline"),
           QStringLiteral("XX000"));
    // The page writes the failure as it is, not as a friendlier sentence.
    QString expected;
    // The expected text comes from making the same refused call directly and putting its exception
    // through the display function, so the test doesn't repeat the wording of the error.
    try {
        FleetUsageService service;
        testsupport::awaitTask(service.getDashboardSummary());
    } catch (const std::exception &error) {
        expected = UserFacingError::displayText(error);
    }
    // If the call had not thrown, expected would be empty and the test stops here instead of
    // comparing the card with nothing.
    ASSERT_TRUE(expected.startsWith(QLatin1String("Bad state: "))) << expected.toStdString();
    open();
    const AsyncStateCard *card = screen->findChild<AsyncStateCard *>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->message(), expected);
    // The sections must be missing altogether, so no figures stand beside the error.
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("fleetUsageSections")), nullptr);
}

} // namespace office_fleet_usage_dashboard_test
