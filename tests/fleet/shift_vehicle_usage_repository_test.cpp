/*
 * Runs the Supabase shift vehicle usage repository against a local test backend and checks both
 * what it returns and what it sends. Refusals are compared by their exception message, and
 * outgoing calls through the backend's request log or the parameters of a named server function.
 * Several tests open a usage first and then carry it on through lookup, linking, ending or
 * closing. Where the server's reply or the stored times matter, the reply is replaced or the rows
 * are seeded directly.
 */
#include <gtest/gtest.h>

#include "fleet/shift_vehicle_usage_exception.h"
#include "fleet/supabase_shift_vehicle_usage_repository.h"
#include "support/backend/checks_backend_fixture.h"

namespace shift_vehicle_usage_repository_test {

namespace {

using namespace checkstest;
using testsupport::awaitTask;

// Runs the call and hands back the message of the ShiftVehicleUsageException it throws. Any other
// exception type passes through uncaught, so a wrong type fails the test instead of being compared
// by its text.
template <typename F> QString usageMessage(F &&call)
{
    try {
        call();
    } catch (const ShiftVehicleUsageException &e) {
        return e.message();
    }
    // ADD_FAILURE records the failure without ending the test, so in a table of cases the
    // remaining rows still run.
    ADD_FAILURE() << "no ShiftVehicleUsageException was thrown";
    return {};
}

class ShiftVehicleUsageRepositoryTest : public ChecksBackendFixture
{
protected:
    // Sets just the id, company and driver. Passing a different driver is how a test turns the
    // shift into someone else's.
    Shift shift(const QString &id, const QString &driver)
    {
        Shift value;
        value.id = id;
        value.companyId = kCompanyA;
        value.driverId = driver;
        return value;
    }

    // Opens a usage on the driver's own shift at mileage 84210, the figure the assertions on sent
    // and stored values rely on. A restricted vehicle needs acknowledge set to true, otherwise the
    // repository refuses it.
    ShiftVehicleUsage start(const QString &vehicleId, bool acknowledge = false)
    {
        return awaitTask(repository.startUsage(acknowledge, amy, shift(kAmysShift, amy), 84210,
                                               vehicle(vehicleId)));
    }

    SupabaseShiftVehicleUsageRepository repository{CompanyScope()};
};

// The first two rows each break two rules at once, and the expected message shows which check
// comes first: shift ownership and workplace are both tested before the out of service status. The
// last two rows break one rule each.
TEST_F(ShiftVehicleUsageRepositoryTest, StartRefusesInOrderBeforeAnyTraffic)
{
    Vehicle foreignBroken = vehicle(kOtherWorkplaceVan);
    // Without this status the row would break the workplace rule alone and prove nothing about the
    // order.
    foreignBroken.operationalStatus = VehicleOperationalStatus::outOfService;
    struct Case
    {
        const char *name;
        QString shiftDriver;
        Vehicle vehicle;
        const char *message;
    };
    const Case cases[] = {
        {"another driver's shift, vehicle out of service", ben, vehicle(kBrokenVan),
         "You can only start vehicle usage on your own shift."},
        {"another workplace's vehicle out of service", amy, foreignBroken,
         "Cross-company vehicle not allowed."},
        {"out of service", amy, vehicle(kBrokenVan),
         "This vehicle is out of service and cannot be used."},
        {"restricted, not acknowledged", amy, vehicle(kRestrictedVan),
         "This vehicle is restricted. Confirm before use."},
    };
    // Cleared after the vehicles are built, so the empty log at the end speaks for the refused
    // starts alone.
    backend().clearRequestLog();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(usageMessage([&] {
                      awaitTask(repository.startUsage(false, amy, shift(kAmysShift, c.shiftDriver),
                                                      std::nullopt, c.vehicle));
                  }),
                  QString::fromLatin1(c.message));
    }
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

// An empty company id on the vehicle does not count as a mismatch with the shift's company. The
// absent start mileage must reach the server as an explicit null.
TEST_F(ShiftVehicleUsageRepositoryTest, AVehicleWithoutAWorkplacePassesTheWorkplaceCheck)
{
    Vehicle unscoped = vehicle(kVan);
    unscoped.companyId.clear();
    const ShiftVehicleUsage usage = awaitTask(
        repository.startUsage(false, amy, shift(kAmysShift, amy), std::nullopt, unscoped));
    EXPECT_EQ(usage.vehicleId, kVan);
    EXPECT_TRUE(sentOnceTo(QStringLiteral("start_vehicle_usage"))["p_start_mileage"].is_null());
}

TEST_F(ShiftVehicleUsageRepositoryTest, AnAcknowledgedRestrictedVehicleStartsAndTheUsageIsStored)
{
    const ShiftVehicleUsage usage = start(kRestrictedVan, true);

    const Json params = sentOnceTo(QStringLiteral("start_vehicle_usage"));
    EXPECT_EQ(params["p_acknowledge_restricted"], true);
    EXPECT_EQ(params["p_start_mileage"], 84210);
    // Presence is checked separately from the value because the key has to be sent even when there
    // is no operation id.
    EXPECT_TRUE(params.contains("p_client_operation_id"));
    EXPECT_TRUE(params["p_client_operation_id"].is_null());
    EXPECT_EQ(usage.status, ShiftVehicleUsageStatus::active);
    EXPECT_EQ(usage.vehicleId, kRestrictedVan);
    EXPECT_EQ(usage.driverId, amy);
    EXPECT_EQ(usage.startMileage, 84210);
}

TEST_F(ShiftVehicleUsageRepositoryTest, AUsageRunsFromStartThroughLinkToEnd)
{
    const ShiftVehicleUsage started = start(kVan);
    EXPECT_EQ(awaitTask(repository.getActiveUsageForDriver(amy))->id, started.id);
    EXPECT_EQ(awaitTask(repository.getActiveUsageForVehicle(kVan))->id, started.id);

    // The check is seeded as a table row, since linking needs the id of an existing one; seed
    // returns the stored rows and front() is the single row inserted.
    const Json check = seed(QStringLiteral("walkaround_checks"),
                            Json{{"company_id", kCompanyA},
                                 {"vehicle_id", kVan},
                                 {"driver_id", amy},
                                 {"status", "pass"}})
                           .front();
    const QString checkId = platform::json::stringAt(check, "id");
    EXPECT_EQ(awaitTask(repository.linkWalkaroundCheck(started.id, checkId)).walkaroundCheckIds,
              QStringList{checkId});

    const ShiftVehicleUsage ended = awaitTask(repository.endUsage(started.id, 84290));
    EXPECT_EQ(ended.status, ShiftVehicleUsageStatus::completed);
    EXPECT_EQ(ended.endMileage, 84290);
    // Once ended, the usage leaves the active lookups by driver and by company but still counts in
    // the vehicle's history.
    EXPECT_FALSE(awaitTask(repository.getActiveUsageForDriver(amy)).has_value());
    EXPECT_TRUE(awaitTask(repository.getActiveUsagesForCompany()).isEmpty());
    EXPECT_EQ(
        awaitTask(repository.getUsagesForVehicle(kVan, std::nullopt, std::nullopt, 100)).size(), 1);
}

// Both server functions answer with JSON null. A start without an id gets its own sentence, while
// an end without a result falls back to the general one about saving.
TEST_F(ShiftVehicleUsageRepositoryTest, MissingAnswersFailWithTheirSentences)
{
    answer(QStringLiteral("start_vehicle_usage"), Json());
    answer(QStringLiteral("end_vehicle_usage"), Json());
    EXPECT_EQ(usageMessage([&] { start(kVan); }),
              QStringLiteral("Vehicle usage operation returned no id."));
    EXPECT_EQ(usageMessage([&] { awaitTask(repository.endUsage(QStringLiteral("u-1"), 1)); }),
              QStringLiteral("Unable to save. Check the details and try again."));
}

TEST_F(ShiftVehicleUsageRepositoryTest, CancelAndCloseAnswerNoneWhenNothingWasOpen)
{
    // A usage id of spaces alone is treated as no id: the call is still sent, with null in its
    // place.
    EXPECT_FALSE(awaitTask(repository.cancelIncompleteUsage(QStringLiteral("   "))).has_value());
    EXPECT_TRUE(
        sentOnceTo(QStringLiteral("cancel_incomplete_vehicle_usage"))["p_usage_id"].is_null());
    EXPECT_FALSE(awaitTask(repository.closeAbandonedUsageForPlimsorra(kVan, 84210)).has_value());

    const ShiftVehicleUsage left = start(kVan);
    // The usage was opened by one driver and is closed by another, so closing goes by the vehicle
    // and not by who started it.
    signInAs(UserRole::driver, ben);
    const std::optional<ShiftVehicleUsage> closed
        = awaitTask(repository.closeAbandonedUsageForPlimsorra(kVan, 84300));
    // A fatal assertion, because the lines below dereference the optional.
    ASSERT_TRUE(closed.has_value());
    EXPECT_EQ(closed->id, left.id);
    EXPECT_EQ(closed->status, ShiftVehicleUsageStatus::completed);
}

// Three usages start at 08:00, 12:00 and 16:00, and the window runs from 08:00 to 16:00. The first
// sits on the included start and the third on the excluded end, which leaves 2 and 1, newest
// first. The cancelled one stays in the history.
TEST_F(ShiftVehicleUsageRepositoryTest, HistoryWindowsIncludeTheirStartAndExcludeTheirEnd)
{
    const auto usageRow = [this](const char *id, const char *startedAt, const char *status) {
        return Json{{"id", id},         {"company_id", kCompanyA}, {"shift_id", kAmysShift},
                    {"driver_id", amy}, {"vehicle_id", kVan},      {"started_at", startedAt},
                    {"status", status}};
    };
    seed(QStringLiteral("shift_vehicle_usage"),
         Json::array(
             {usageRow("8b000000-0000-4000-8000-000000000001", "2026-12-15T08:00:00Z", "completed"),
              usageRow("8b000000-0000-4000-8000-000000000002", "2026-12-15T12:00:00Z", "cancelled"),
              usageRow("8b000000-0000-4000-8000-000000000003", "2026-12-15T16:00:00Z",
                       "completed")}));
    const platform::DateTime start = *platform::DateTime::parseIso8601("2026-12-15T08:00:00Z");
    const platform::DateTime end = *platform::DateTime::parseIso8601("2026-12-15T16:00:00Z");
    // Reduces each id to its last digit, the one part in which the seeded ids differ, so that
    // order and membership show in a short list.
    const auto lastDigits = [](const QList<ShiftVehicleUsage> &usages) {
        QStringList digits;
        for (const ShiftVehicleUsage &u : usages)
            digits.append(u.id.right(1));
        return digits;
    };
    EXPECT_EQ(lastDigits(awaitTask(repository.getUsagesInRange(start, end))),
              (QStringList{"2", "1"}));
    EXPECT_EQ(lastDigits(awaitTask(repository.getUsagesForDriver(amy, start, end, 200))),
              (QStringList{"2", "1"}));
    EXPECT_EQ(lastDigits(awaitTask(repository.getUsagesForVehicle(kVan, start, end, 100))),
              (QStringList{"2", "1"}));
    // With no window the limit does the cutting: of 3, 2, 1 in newest-first order, a limit of 2
    // keeps 3 and 2.
    EXPECT_EQ(
        lastDigits(awaitTask(repository.getUsagesForVehicle(kVan, std::nullopt, std::nullopt, 2))),
        (QStringList{"3", "2"}));
}

} // namespace

} // namespace shift_vehicle_usage_repository_test
