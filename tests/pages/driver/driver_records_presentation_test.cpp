/*
 * Checks the texts of a driver's vehicle jobs, and how the fleet usage form becomes a draft and a
 * saved event becomes a list row. Typed text is trimmed first; an unreadable odometer stops the
 * draft, while an unreadable litre figure is merely left out. The current time is passed in
 * wherever a draft is built. Only the row test touches process-wide state, the device time zone,
 * and it resets that at its end.
 */
#include <QTimeZone>
#include <gtest/gtest.h>

#include "pages/driver/driver_fleet_usage_presentation.h"
#include "pages/driver/driver_vehicle_job_presentation.h"
#include "platform/time/clock.h"

namespace driver_records_presentation_test {

using platform::DateTime;

// For a run out the first line is always the confirmation, with the reason after a colon if it is
// not blank, and typed notes follow on a line of their own. For other jobs only the trimmed notes
// are sent: the cleaning case has the reason "Deep clean", yet its result is just "Mats washed".
TEST(DriverVehicleJobPresentation, CompletionNotesConfirmTheReasonAndKeepTheDriversWords)
{
    struct Case
    {
        const char *name;
        bool runOut;
        const char *typed;
        std::optional<QString> reason;
        std::optional<QString> notes;
    };
    const Case cases[] = {
        {"cleaning without notes sends none", false, "   ", std::nullopt, std::nullopt},
        {"cleaning keeps the trimmed notes", false, "  Mats washed ", QStringLiteral("Deep clean"),
         QStringLiteral("Mats washed")},
        {"a blank reason confirms alone", true, "", QStringLiteral("  "),
         QStringLiteral("Confirmed complete")},
        {"no reason at all", true, " ", std::nullopt, QStringLiteral("Confirmed complete")},
        {"reason and notes", true, " Left at bay 4 ", QStringLiteral(" Tyre fitting "),
         QStringLiteral("Confirmed complete: Tyre fitting\nLeft at bay 4")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DriverVehicleJobPresentation::completedNotes(c.runOut, QString::fromUtf8(c.typed),
                                                               c.reason),
                  c.notes);
    }
    // A blank reason is treated like a missing one, so the sentence falls back to general wording
    // instead of ending in an empty reason.
    EXPECT_EQ(DriverVehicleJobPresentation::confirmText(QStringLiteral("  ")),
              QStringLiteral("I confirm this run out is complete"));
    EXPECT_EQ(DriverVehicleJobPresentation::reasonText(std::nullopt),
              QStringLiteral("No reason was provided by the office. Confirm completion below."));
}

// The odometer is written with one decimal and the unit of the vehicle; fuel and AdBlue follow,
// separated by middle dots.
TEST(DriverVehicleJobPresentation, ReadingsAndDueDatesAreWrittenAsStored)
{
    Vehicle miles;
    miles.odometerUnit = OdometerUnit::miles;
    EXPECT_EQ(DriverVehicleJobPresentation::readingsLine(45210.0, FuelLevelReading::half,
                                                         AdBlueLevelReading::full, miles),
              QStringLiteral("45210.0 mi · Fuel 1/2 · AdBlue Full"));
    // Missing levels vanish together with their separators, but a missing odometer keeps its place
    // as a dash. Without a vehicle the unit falls back to km.
    EXPECT_EQ(DriverVehicleJobPresentation::readingsLine(std::nullopt, std::nullopt, std::nullopt,
                                                         std::nullopt),
              QStringLiteral("— km"));
    DriverVehicleJob job;
    // 00:30 on 15 June in London summer time is 23:30 UTC on the 14th.
    job.dueAt = DateTime::utc(2026, 6, 14, 23, 30);
    // The date is taken from the stored UTC instant without converting it, hence the 14th.
    EXPECT_EQ(DriverVehicleJobPresentation::dueLine(job), QStringLiteral("Due 2026-06-14"));
    EXPECT_EQ(DriverVehicleJobPresentation::title(std::nullopt), QStringLiteral("Job"));
    EXPECT_EQ(DriverVehicleJobPresentation::subtitle(std::nullopt, false),
              QStringLiteral("This job could not be found."));
}

// An odometer must be above zero and have at most one decimal; outer spaces are allowed, a
// thousands comma is not. So " 0.5 " passes while "0" and "84210.35" fail. The test also holds
// canSave and draftFrom to the same answer, so a form reported as savable really yields a draft.
TEST(DriverFleetUsagePresentation, TheDialogSavesOnlyAReadableOdometerForAChosenVehicle)
{
    struct Case
    {
        const char *odometer;
        std::optional<double> saved;
    };
    const Case cases[] = {
        {"84210", 84210.0},         {"84210.3", 84210.3},     {" 0.5 ", 0.5},
        {"84210.35", std::nullopt}, {"84,210", std::nullopt}, {"-5", std::nullopt},
        {"0", std::nullopt},        {"", std::nullopt},
    };
    const DateTime now = DateTime::utc(2026, 7, 15, 9, 5, 0, 123, 456);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.odometer);
        DriverFleetUsageForm form;
        form.vehicleId = QStringLiteral("veh-9");
        form.odometer = QString::fromUtf8(c.odometer);
        const std::optional<FleetUsageEventDraft> draft
            = DriverFleetUsagePresentation::draftFrom(form, now);
        EXPECT_EQ(DriverFleetUsagePresentation::canSave(form), c.saved.has_value());
        // ASSERT, not EXPECT: if the two disagreed, the code below could dereference an empty
        // c.saved. It leaves the whole test at once, skipping the remaining cases.
        ASSERT_EQ(draft.has_value(), c.saved.has_value());
        if (draft) {
            EXPECT_DOUBLE_EQ(draft->odometer, *c.saved);
        }
    }
    DriverFleetUsageForm noVehicle;
    noVehicle.odometer = QStringLiteral("100");
    // A vehicle id of spaces counts as no vehicle, even with a good odometer.
    noVehicle.vehicleId = QStringLiteral("  ");
    EXPECT_FALSE(DriverFleetUsagePresentation::canSave(noVehicle));
    EXPECT_FALSE(DriverFleetUsagePresentation::draftFrom(noVehicle, now));
}

// The form has one cost field, and its type decides which cost member of the draft receives the
// value while the others stay empty. The form's default type is the fuel one, as the first draft
// shows.
TEST(DriverFleetUsagePresentation, CostsGoToTheirTypesParameterAndUnreadableNumbersAreLeftOut)
{
    // The odd 456 microseconds matter: an operation id built from milliseconds would differ from
    // the one expected below.
    const DateTime now = DateTime::utc(2026, 7, 15, 9, 5, 0, 123, 456);
    DriverFleetUsageForm form;
    form.vehicleId = QStringLiteral(" veh-9 ");
    form.odometer = QStringLiteral("100");
    // The decimal comma makes this unreadable. Unlike a bad odometer, it does not block the save;
    // the draft simply has no litres.
    form.litres = QStringLiteral("12,50");
    form.cost = QStringLiteral(" 64.20 ");
    form.notes = QStringLiteral("   ");
    const FleetUsageEventDraft fuel = *DriverFleetUsagePresentation::draftFrom(form, now);
    EXPECT_EQ(fuel.vehicleId, QStringLiteral("veh-9"));
    EXPECT_EQ(fuel.fuelLitres, std::nullopt);
    EXPECT_EQ(fuel.fuelTotalCost, 64.2);
    EXPECT_EQ(fuel.notes, std::nullopt);
    EXPECT_EQ(fuel.clientOperationId,
              QStringLiteral("fleet-") + QString::number(now.microsecondsSinceEpoch()));
    // The same form is reused with only its type changed, so any difference between the drafts
    // comes from the type. The subtype was never set on the form and arrives as miscellaneous.
    form.type = FleetUsageEventType::otherCost;
    const FleetUsageEventDraft other = *DriverFleetUsagePresentation::draftFrom(form, now);
    EXPECT_EQ(other.otherCost, 64.2);
    EXPECT_EQ(other.otherCostSubtype, FleetOtherCostSubtype::miscellaneous);
    EXPECT_EQ(other.fuelTotalCost, std::nullopt);
    EXPECT_EQ(other.fuelLitres, std::nullopt);
    form.type = FleetUsageEventType::evCharge;
    EXPECT_EQ(DriverFleetUsagePresentation::draftFrom(form, now)->evCost, 64.2);
    // The id follows from the time alone, so one microsecond is enough to change it, and equal
    // times give equal ids.
    EXPECT_NE(DriverFleetUsagePresentation::clientOperationId(now),
              DriverFleetUsagePresentation::clientOperationId(now.addMicroseconds(1)));
}

TEST(DriverFleetUsagePresentation, RowsShowTheVehicleTheUnitWhenKnownAndTheDeviceTime)
{
    // This zone applies to the whole process until the reset at the end. The checks here use
    // EXPECT, which carries on after a failure; a failing ASSERT would return early and leave the
    // zone set for later tests.
    platform::Clock::setDeviceTimeZone(QTimeZone(QByteArrayLiteral("Europe/London")));
    FleetUsageEvent event;
    event.eventType = FleetUsageEventType::adblueRefill;
    event.vehicleId = QStringLiteral("veh-9");
    event.odometer = 45210;
    event.eventDate = DateTime::utc(2025, 2, 3, 9, 5);
    EXPECT_EQ(DriverFleetUsagePresentation::rowTitle(event),
              QStringLiteral("AdBlue refill · veh-9"));
    // With no unit known, the number stands alone instead of guessing km. In February London
    // matches UTC, so 09:05 stays as it is; the July row below shows 10:05.
    EXPECT_EQ(DriverFleetUsagePresentation::rowSubtitle(event, std::nullopt),
              QStringLiteral("45210.0 · 2025-02-03 09:05:00.000"));
    event.vehicleRegistration = QStringLiteral("AB12 CDE");
    event.receiptStoragePath = QStringLiteral("receipts/1.jpg");
    event.eventDate = DateTime::utc(2025, 7, 3, 9, 5);
    // The registration replaces the vehicle id as soon as the event carries one.
    EXPECT_EQ(DriverFleetUsagePresentation::rowTitle(event),
              QStringLiteral("AdBlue refill · AB12 CDE"));
    EXPECT_EQ(DriverFleetUsagePresentation::rowSubtitle(event, OdometerUnit::miles),
              QStringLiteral("45210.0 mi · 2025-07-03 10:05:00.000 · Receipt attached"));
    platform::Clock::reset();
}

} // namespace driver_records_presentation_test
