/*
 * Drives the repositories against a local backend and checks which alerts their actions, or the
 * mere passing of time, leave open. The fixture seeds two vans, a depot and two shifts, and ties
 * the backend's clock to the application's, so a case moves both at once. Helpers act as the
 * driver or the office and then read the open alerts back, reduced to the parts worth comparing.
 * The longer cases are tables of steps run in order on one backend, so an expected list holds what
 * earlier steps raised as well.
 */
#include <functional>
#include <gtest/gtest.h>

#include "attendance/attendance_repository.h"
#include "backend/repository_factory.h"
#include "backend/supabase_client_provider.h"
#include "checks/defect_repository.h"
#include "comms/alert.h"
#include "comms/alert_repository.h"
#include "fleet/driver_vehicle_job_repository.h"
#include "fleet/fleet_usage_repository.h"
#include "fleet/vehicle_repository.h"
#include "platform/time/clock.h"
#include "rota/shift_repository.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace raised_alerts_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;

// The ids are fixed so that cases can name the seeded rows, and expected values can hold the shift
// ids.
const QString kAlertVan = QStringLiteral("4f000000-0000-4000-8000-000000000001");
const QString kBrokenVan = QStringLiteral("4f000000-0000-4000-8000-000000000003");
const QString kAlertDepot = QStringLiteral("4f000000-0000-4000-8000-000000000002");
const QString kAmysShift = QStringLiteral("4f000000-0000-4000-8000-0000000000a1");
const QString kBensShift = QStringLiteral("4f000000-0000-4000-8000-0000000000a2");

// The part of an alert the cases can predict. Ids and times are left out, so whole lists can be
// compared with one expectation.
struct Raised
{
    AlertType type;
    QString title;
    std::optional<QString> shiftId;
    bool operator==(const Raised &) const = default;
};

// GoogleTest finds this by its name in the namespace of the type and uses it to print readable
// values when a comparison fails.
void PrintTo(const Raised &raised, std::ostream *out)
{
    *out << int(raised.type) << ": " << raised.title.toStdString() << " / "
         << raised.shiftId.value_or(QStringLiteral("-")).toStdString();
}

// Alpha Haulage at 05:50 UTC on a June morning (06:50 in London) with a van, a depot and two
// 06:00 UTC shifts, Amy's and Ben's; the backend's clock is the one the case moves.
class RaisedAlertsTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        // The clock is fixed before the base set-up runs, so anything that reads the time there
        // already sees 05:50.
        platform::Clock::setFixedNow(m_now);
        SignedInBackendFixture::SetUp();
    }

    void TearDown() override
    {
        SignedInBackendFixture::TearDown();
        // The fixed time is global to the process, so it has to be lifted or later tests would run
        // on it.
        platform::Clock::reset();
    }

    void configure(localbackend::LocalBackendOptions &options) override
    {
        SignedInBackendFixture::configure(options);
        // The function reads the clock on each call instead of capturing a time, so moving the
        // clock moves the backend too.
        options.clock = [] { return platform::Clock::nowUtc().toQDateTime(); };
    }

    void seedWorkplace() override
    {
        seed(QStringLiteral("depots"),
             Json{{"id", kAlertDepot}, {"company_id", kCompany}, {"name", "North yard"}});
        seed(QStringLiteral("vehicles"),
             Json{{"id", kAlertVan},
                  {"company_id", kCompany},
                  {"registration", "AB12 CDE"},
                  {"operational_status", "available"}});
        seed(QStringLiteral("vehicles"),
             Json{{"id", kBrokenVan},
                  {"company_id", kCompany},
                  {"registration", "XY34 ZZZ"},
                  {"operational_status", "outOfService"}});
        // Both shifts run from 06:00 to 14:00 UTC and differ just in id and driver, so a case can
        // treat one driver as the counterexample to the other.
        for (const auto &[id, driver, name] :
             {std::tuple{kAmysShift, amy, "Amy Driver"}, std::tuple{kBensShift, ben, "Ben Driver"}})
            seed(QStringLiteral("shifts"),
                 Json{{"id", id},
                      {"company_id", kCompany},
                      {"driver_id", driver},
                      {"driver_name_snapshot", name},
                      {"depot_id", kAlertDepot},
                      {"scheduled_start", DateTime::utc(2025, 6, 18, 6).toUtcIsoString()},
                      {"scheduled_end", DateTime::utc(2025, 6, 18, 14).toUtcIsoString()}});
    }

    void minutesLater(int minutes)
    {
        // The member and the global clock move together because fill() takes its event date from
        // the member.
        m_now = m_now.addMinutes(minutes);
        platform::Clock::setFixedNow(m_now);
    }

    // Merges the settings into the company rows: keys given here win and other columns stay. The
    // table is emptied first because the changed rows go back in under their old ids.
    void setCompany(const Json &settings)
    {
        QList<Json> rows = backend().rows(QStringLiteral("companies"));
        backend().clearTable(QStringLiteral("companies"));
        for (Json row : rows) {
            row.update(settings);
            backend().insertRows(QStringLiteral("companies"), row);
        }
    }

    // The open alerts as the office's inbox reads them.
    QList<Raised> openAlerts()
    {
        QList<Raised> raised;
        for (const Alert &alert :
             awaitTask(RepositoryFactory::alert(CompanyScope())->getOpenAlerts()))
            raised.append({alert.type, alert.title, alert.shiftId});
        // Sorting by title makes the comparison independent of the order the repository returns,
        // so expected lists have to be written in title order.
        std::sort(raised.begin(), raised.end(),
                  [](const Raised &a, const Raised &b) { return a.title < b.title; });
        return raised;
    }

    // Reports as Amy, then signs the office in again, so the caller can read alerts or change the
    // defect straight away. The operation id tells a repeated report from a new one.
    Defect report(DefectSeverity severity, const QString &operation)
    {
        signInAs(UserRole::driver, amy);
        DefectRepository::Report report;
        report.category = QStringLiteral("Brakes");
        report.clientOperationId = operation;
        report.description = QStringLiteral("Handbrake does not hold");
        report.severity = severity;
        report.vehicle.id = kAlertVan;
        report.vehicle.registration = QStringLiteral("AB12 CDE");
        const Defect defect
            = awaitTask(RepositoryFactory::defect(CompanyScope())->reportDefect(report));
        signInAs(UserRole::office, office);
        return defect;
    }

    // The open alerts of one type, by title.
    QStringList openTitles(AlertType type)
    {
        QStringList titles;
        // Equal titles are not merged, so two alerts for the same van show up as two entries.
        for (const Raised &raised : openAlerts()) {
            if (raised.type == type)
                titles.append(raised.title);
        }
        return titles;
    }

    // The open fleet usage alerts of one type, by message.
    QStringList openUsage(FleetUsageAlertType type)
    {
        // The helpers for readings and fills leave Amy signed in, so the office has to be signed
        // in again before the alerts are listed.
        signInAs(UserRole::office, office);
        QStringList messages;
        for (const FleetUsageAlert &alert :
             awaitTask(RepositoryFactory::fleetUsage()->listAlerts(FleetUsageAlertStatus::open))) {
            if (alert.alertType == type)
                messages.append(alert.message);
        }
        // Sorted by message text, not by time, which decides the order where two alerts of one
        // type are expected.
        std::sort(messages.begin(), messages.end());
        return messages;
    }

    // Each call allocates a separate job, even for the same driver and vehicle, and runs under
    // whatever session is current.
    void allocateJob(const QString &vehicleId)
    {
        DriverVehicleJobAllocation allocation;
        allocation.driverId = amy;
        allocation.vehicleId = vehicleId;
        awaitTask(RepositoryFactory::driverVehicleJobs(CompanyScope())->allocateJob(allocation));
    }

    // Amy's shift saved from the rota with the vehicle on it.
    void giveAmysShift(const QString &vehicleId)
    {
        const std::unique_ptr<ShiftRepository> shifts = RepositoryFactory::shift(CompanyScope());
        std::optional<Shift> shift = awaitTask(shifts->getShiftById(kAmysShift));
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(shift);
        // Replaces the list of vehicles on the shift that was read, leaving its times and driver
        // as they were.
        shift->assignedVehicleIds = {vehicleId};
        shift->vehicleAssignmentMode = VehicleAssignmentMode::fixed;
        awaitTask(shifts->updateShift(*shift));
    }

    // Both times are passed on each call, so a case that moves one of them repeats the other.
    void adjustBen(const DateTime &start, const DateTime &end)
    {
        awaitTask(RepositoryFactory::attendance(CompanyScope())
                      ->officeAdjust(kBensShift, start, end, QStringLiteral("Forgot to clock")));
    }

    // The override flag stands for the driver confirming a reading that looks wrong, such as one
    // below the last.
    void readMileage(double mileage, bool override)
    {
        signInAs(UserRole::driver, amy);
        MileageRecording recording;
        recording.vehicleId = kAlertVan;
        recording.mileage = mileage;
        recording.overrideConfirmed = override;
        awaitTask(RepositoryFactory::fleetUsage()->recordMileage(recording));
    }

    // A fill as the phone's server function takes it, with the litres of each kind.
    void fill(const char *type, double odometer, const char *column, double litres)
    {
        signInAs(UserRole::driver, amy);
        // The counter is padded to twelve digits, so the first fill gets an id ending in
        // 000000000001. Each fill thus has its own operation id and counts as a new event.
        Json params{
            {"p_vehicle_id", kAlertVan},
            {"p_event_type", type},
            {"p_odometer", odometer},
            {"p_event_date", m_now.toUtcIsoString()},
            {"p_client_operation_id",
             QStringLiteral("8b000000-0000-4000-8000-%1").arg(++m_fills, 12, 10, QChar('0'))}};
        // The column name becomes the parameter name: fuel_litres is sent as p_fuel_litres.
        params[std::string("p_") + column] = litres;
        awaitTask(SupabaseClientProvider::client().rpc(QStringLiteral("upsert_fleet_usage_event"),
                                                       params));
    }

    VehicleOperationalStatus vanStatus()
    {
        const std::optional<Vehicle> van
            = awaitTask(RepositoryFactory::vehicle(CompanyScope())->getVehicleById(kAlertVan));
        // A van that cannot be found reads as available.
        return van ? van->operationalStatus : VehicleOperationalStatus::available;
    }

private:
    // Ten minutes before both shifts start, so nothing is late when a case begins.
    DateTime m_now = DateTime::utc(2025, 6, 18, 5, 50);
    int m_fills = 0;
};

TEST_F(RaisedAlertsTest, ACriticalDefectRaisesOneAlertHoweverOftenItIsReported)
{
    report(DefectSeverity::critical, QStringLiteral("8a000000-0000-4000-8000-000000000001"));
    // The same operation id as the line above, as when a report is sent twice. It must not raise a
    // second alert, and the minor defect after it raises none.
    report(DefectSeverity::critical, QStringLiteral("8a000000-0000-4000-8000-000000000001"));
    const Defect minor
        = report(DefectSeverity::minor, QStringLiteral("8a000000-0000-4000-8000-000000000002"));
    ASSERT_EQ(
        openAlerts(),
        (QList<Raised>{{AlertType::criticalDefect, "Critical defect: AB12 CDE", std::nullopt}}));

    // A defect the office later judges critical raises its own.
    awaitTask(RepositoryFactory::defect(CompanyScope())
                  ->updateSeverity(minor.id, DefectSeverity::critical));
    // Judging it critical a second time adds nothing: the total stays at two, one alert for each
    // defect.
    awaitTask(RepositoryFactory::defect(CompanyScope())
                  ->updateSeverity(minor.id, DefectSeverity::critical));
    EXPECT_EQ(openAlerts().size(), 2);
}

TEST_F(RaisedAlertsTest, ACriticalDefectTakesTheVehicleOutOfServiceOnlyWhereTheCompanySaysSo)
{
    // The company has not asked for it yet, so even a critical defect leaves the van available.
    report(DefectSeverity::critical, QStringLiteral("8a000000-0000-4000-8000-000000000003"));
    EXPECT_EQ(vanStatus(), VehicleOperationalStatus::available);

    setCompany(Json{{"auto_out_of_service_on_critical_defect", true}});
    // With the setting on, a major defect is still not enough.
    report(DefectSeverity::major, QStringLiteral("8a000000-0000-4000-8000-000000000004"));
    EXPECT_EQ(vanStatus(), VehicleOperationalStatus::available);
    const Defect critical
        = report(DefectSeverity::critical, QStringLiteral("8a000000-0000-4000-8000-000000000005"));
    EXPECT_EQ(vanStatus(), VehicleOperationalStatus::outOfService);
    // Read back from the backend, to show that the stored defect carries the new vehicle status as
    // well as the van.
    const std::optional<Defect> stored
        = awaitTask(RepositoryFactory::defect(CompanyScope())->getDefectById(critical.id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->vehicleStatus, VehicleOperationalStatus::outOfService);
}

// A driver not arrived once the grace period is over, and a walkaround missing once its own
// grace is over where the company asks for one: each once, whoever looks how often.
TEST_F(RaisedAlertsTest, ADriverNotArrivedAndAMissingCheckAreRaisedOnceWhenTheirTimeComes)
{
    // With shifts starting at 06:00, the check falls due at 06:30 and, by the ten minutes set
    // next, the arrival at 06:10.
    setCompany(Json{{"require_walkaround_for_shift", true}, {"walkaround_grace_minutes", 30}});
    seed(QStringLiteral("office_notification_settings"),
         Json{{"company_id", kCompany}, {"grace_period_minutes", 10}});
    // Ben clocked in at 05:55 and his check follows at 06:20, so he must not appear in either
    // alert; what is raised concerns Amy alone.
    seed(QStringLiteral("attendance"),
         Json{{"shift_id", kBensShift},
              {"company_id", kCompany},
              {"driver_id", ben},
              {"scheduled_start", DateTime::utc(2025, 6, 18, 6).toUtcIsoString()},
              {"scheduled_end", DateTime::utc(2025, 6, 18, 14).toUtcIsoString()},
              {"actual_start", DateTime::utc(2025, 6, 18, 5, 55).toUtcIsoString()}});
    seed(QStringLiteral("walkaround_checks"),
         Json{{"company_id", kCompany},
              {"driver_id", ben},
              {"vehicle_id", kAlertVan},
              {"submitted_at", DateTime::utc(2025, 6, 18, 6, 20).toUtcIsoString()}});

    minutesLater(19); // 06:09, inside the grace period
    EXPECT_TRUE(openAlerts().isEmpty());
    minutesLater(2); // 06:11
    const Raised notArrived{AlertType::driverNotArrived, "Amy Driver has not arrived", kAmysShift};
    EXPECT_EQ(openAlerts(), (QList<Raised>{notArrived}));
    minutesLater(20); // 06:31
    const Raised noCheck{AlertType::walkaroundMissing, "Walkaround check missing", kAmysShift};
    EXPECT_EQ(openAlerts(), (QList<Raised>{notArrived, noCheck}));
    // Now 08:01. Both causes still hold and the alerts have been read several times, yet there is
    // still one of each.
    minutesLater(90);
    EXPECT_EQ(openAlerts(), (QList<Raised>{notArrived, noCheck}));
}

// A reading below the last one or far beyond it is flagged once, on the reading that showed it.
TEST_F(RaisedAlertsTest, ImplausibleMileageRaisesOneFleetUsageAlertPerReading)
{
    signInAs(UserRole::driver, amy);
    const auto record = [&](double mileage, bool override) {
        MileageRecording recording;
        recording.vehicleId = kAlertVan;
        recording.mileage = mileage;
        recording.overrideConfirmed = override;
        awaitTask(RepositoryFactory::fleetUsage()->recordMileage(recording));
        // A minute between readings gives each its own time, so "the last one" is never in doubt.
        minutesLater(1);
    };
    record(10000, false);
    record(10120, false);
    record(9900, true);
    // Measured against 9900, the latest reading, not against the highest: 15000 - 9900 = 5100. The
    // step from 10000 to 10120 is small enough to pass.
    record(15000, false);
    signInAs(UserRole::office, office);

    QList<std::pair<FleetUsageAlertType, QString>> raised;
    for (const FleetUsageAlert &alert :
         awaitTask(RepositoryFactory::fleetUsage()->listAlerts(FleetUsageAlertStatus::open)))
        raised.append({alert.alertType, alert.message});
    // Compared in the order the repository lists them, with no sorting, so the later alert has to
    // come first.
    EXPECT_EQ(raised,
              (QList<std::pair<FleetUsageAlertType, QString>>{
                  {FleetUsageAlertType::largeMileageJump,
                   "The reading of 15000 is 5100 beyond the last one."},
                  {FleetUsageAlertType::mileageDecreased,
                   "The reading of 9900 is below the last one of 10120."}}));
}

// One step of a day's operations and the open alerts of one type it leaves.
struct RaisedStep
{
    const char *what;
    std::function<void()> act;
    std::function<QStringList()> open;
    QStringList expected;
};

void runRaisedSteps(const QList<RaisedStep> &steps)
{
    for (const RaisedStep &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // A mismatch does not stop the loop, so the steps after it still run and report under
        // their own names.
        EXPECT_EQ(step.open(), step.expected);
    }
}

// A shift ended with no clock-in, an out-of-service vehicle given to a job or a shift and the
// office moving a driver's times: each raised once for its cause, and nothing for the case beside
// it.
TEST_F(RaisedAlertsTest, OfficeAlertsAreRaisedOncePerCause)
{
    // Ben's clock-in keeps him out of the missed shifts, although his shift ends at the same time
    // as Amy's.
    seed(QStringLiteral("attendance"),
         Json{{"shift_id", kBensShift},
              {"company_id", kCompany},
              {"driver_id", ben},
              {"scheduled_start", DateTime::utc(2025, 6, 18, 6).toUtcIsoString()},
              {"scheduled_end", DateTime::utc(2025, 6, 18, 14).toUtcIsoString()},
              {"actual_start", DateTime::utc(2025, 6, 18, 5, 55).toUtcIsoString()}});
    const auto missed = [&] { return openTitles(AlertType::shiftMissed); };
    const auto outOfService = [&] { return openTitles(AlertType::vehicleOutOfServiceAssigned); };
    const auto adjusted = [&] { return openTitles(AlertType::attendanceAdjusted); };
    const QStringList amyMissed{"Amy Driver missed a shift"};
    const QString assigned = QStringLiteral("Out-of-service vehicle assigned: XY34 ZZZ");
    const QString moved = QStringLiteral("Attendance adjusted");
    // Five minutes after Ben's clock-in of 05:55, so the first adjustment really changes his
    // start.
    const DateTime six = DateTime::utc(2025, 6, 18, 6);
    const DateTime two = DateTime::utc(2025, 6, 18, 14);
    // The clock goes from 05:50 to 13:50, ten minutes before the shifts end, then to 14:01, then
    // on by a day. After that the cause is what counts: two jobs on the broken van raise two
    // alerts, while saving Amy's shift twice with the same van raises one. Likewise, repeating
    // Ben's times adds nothing, but moving his end to 14:30 does.
    runRaisedSteps({
        {"the shifts are under way", [&] { minutesLater(8 * 60); }, missed, {}},
        {"the shifts have ended", [&] { minutesLater(11); }, missed, amyMissed},
        {"later still", [&] { minutesLater(24 * 60); }, missed, amyMissed},
        {"a job on a van in service", [&] { allocateJob(kAlertVan); }, outOfService, {}},
        {"a job on the broken van", [&] { allocateJob(kBrokenVan); }, outOfService, {assigned}},
        {"another job on it", [&] { allocateJob(kBrokenVan); }, outOfService, {assigned, assigned}},
        {"Amy's shift given it",
         [&] { giveAmysShift(kBrokenVan); },
         outOfService,
         {assigned, assigned, assigned}},
        {"her shift saved again",
         [&] { giveAmysShift(kBrokenVan); },
         outOfService,
         {assigned, assigned, assigned}},
        {"Ben's times moved", [&] { adjustBen(six, two); }, adjusted, {moved}},
        {"the same times again", [&] { adjustBen(six, two); }, adjusted, {moved}},
        {"his end moved", [&] { adjustBen(six, two.addMinutes(30)); }, adjusted, {moved, moved}},
    });
}

// A reading repeated on a later day, a third override within the window, a fill larger than its
// tank and a van idle for two weeks: each once, on the record or idle spell that showed it, and
// nothing at the limit beside it.
TEST_F(RaisedAlertsTest, FleetUsageAlertsAreRaisedOncePerCause)
{
    // The readers are passed to the steps as functions, so each lists the alerts after its step
    // has acted, not while the table is built.
    const auto duplicate = [&] { return openUsage(FleetUsageAlertType::duplicateOdometer); };
    const auto overrides = [&] { return openUsage(FleetUsageAlertType::repeatedOverride); };
    const auto fuel = [&] { return openUsage(FleetUsageAlertType::fuelAbnormal); };
    const auto adblue = [&] { return openUsage(FleetUsageAlertType::adblueAbnormal); };
    const QStringList repeated{"The reading of 10000 is the same as on an earlier day."};
    // The fourth override leaves this text as it is: the alert already open is neither repeated
    // nor rewritten to 4.
    const QStringList thrice{"The mileage was overridden 3 times in 30 days."};
    // The van out of service stays idle without an alert.
    const auto unused = [&] { return openUsage(FleetUsageAlertType::vehicleUnused); };
    // 19 June is the second day of this case, when the last readings and fills before the idle
    // spell are made.
    const QStringList idle{"AB12 CDE has not been used, checked or read since Thu 19/06/2025."};
    runRaisedSteps({
        {"a first reading", [&] { readMileage(10000, false); }, duplicate, {}},
        {"the same reading that day",
         [&] {
             // Moves 05:50 to 06:50 on 18 June, still the same day, so the repeated reading is not
             // flagged.
             minutesLater(60);
             readMileage(10000, false);
         },
         duplicate,
         {}},
        {"the same reading next day",
         [&] {
             // Now 06:50 on 19 June: the same 10000 on a later day is what raises the alert.
             minutesLater(24 * 60);
             readMileage(10000, false);
         },
         duplicate, repeated},
        {"two overrides",
         [&] {
             // Each of these readings is below the one before it, so the override is confirmed.
             // Two of them stay under the three that raise an alert.
             readMileage(9990, true);
             minutesLater(1);
             readMileage(9980, true);
         },
         overrides,
         {}},
        {"a third", [&] { readMileage(9970, true); }, overrides, thrice},
        {"a fourth in the same window", [&] { readMileage(9960, true); }, overrides, thrice},
        {"a full tank of fuel",
         [&] { fill("fuel_purchase", 10100, "fuel_litres", 1500); },
         fuel,
         {}},
        {"more than a tank",
         [&] { fill("fuel_purchase", 10200, "fuel_litres", 1600); },
         fuel,
         {"A fill of 1600 L of fuel is more than the tank's 1500 L."}},
        {"a full tank of AdBlue",
         [&] { fill("adblue_refill", 10300, "adblue_litres", 100); },
         adblue,
         {}},
        {"more than that",
         [&] { fill("adblue_refill", 10400, "adblue_litres", 140); },
         adblue,
         {"A fill of 140 L of AdBlue is more than the tank's 100 L."}},
        {"nearly two weeks idle", [&] { minutesLater(14 * 24 * 60 - 1); }, unused, {}},
        {"two weeks idle", [&] { minutesLater(2); }, unused, idle},
        {"idle on", [&] { minutesLater(30 * 24 * 60); }, unused, idle},
        {"read again and idle two weeks more",
         [&] {
             // This reading on 2 August ends the first idle spell. The minute past fourteen days
             // then starts a second alert beside the first, and "Sat" sorts before "Thu", so the
             // newer one is expected first.
             readMileage(10500, false);
             minutesLater(14 * 24 * 60 + 1);
         },
         unused,
         {"AB12 CDE has not been used, checked or read since Sat 02/08/2025.", idle.front()}},
    });
}

} // namespace

} // namespace raised_alerts_test
