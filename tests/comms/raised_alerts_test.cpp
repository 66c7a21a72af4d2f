#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "checks/defect_repository.h"
#include "comms/alert.h"
#include "comms/alert_repository.h"
#include "fleet/fleet_usage_repository.h"
#include "fleet/vehicle_repository.h"
#include "platform/time/clock.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace raised_alerts_test {

namespace {

using platform::DateTime;
using testsupport::awaitTask;
using testsupport::kCompany;

const QString kAlertVan = QStringLiteral("4f000000-0000-4000-8000-000000000001");
const QString kAlertDepot = QStringLiteral("4f000000-0000-4000-8000-000000000002");
const QString kAmysShift = QStringLiteral("4f000000-0000-4000-8000-0000000000a1");
const QString kBensShift = QStringLiteral("4f000000-0000-4000-8000-0000000000a2");

struct Raised
{
    AlertType type;
    QString title;
    std::optional<QString> shiftId;
    bool operator==(const Raised &) const = default;
};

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
        platform::Clock::setFixedNow(m_now);
        SignedInBackendFixture::SetUp();
    }

    void TearDown() override
    {
        SignedInBackendFixture::TearDown();
        platform::Clock::reset();
    }

    void configure(localbackend::LocalBackendOptions &options) override
    {
        SignedInBackendFixture::configure(options);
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
        m_now = m_now.addMinutes(minutes);
        platform::Clock::setFixedNow(m_now);
    }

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
        std::sort(raised.begin(), raised.end(),
                  [](const Raised &a, const Raised &b) { return a.title < b.title; });
        return raised;
    }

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

    VehicleOperationalStatus vanStatus()
    {
        const std::optional<Vehicle> van
            = awaitTask(RepositoryFactory::vehicle(CompanyScope())->getVehicleById(kAlertVan));
        return van ? van->operationalStatus : VehicleOperationalStatus::available;
    }

private:
    DateTime m_now = DateTime::utc(2025, 6, 18, 5, 50);
};

TEST_F(RaisedAlertsTest, ACriticalDefectRaisesOneAlertHoweverOftenItIsReported)
{
    report(DefectSeverity::critical, QStringLiteral("8a000000-0000-4000-8000-000000000001"));
    report(DefectSeverity::critical, QStringLiteral("8a000000-0000-4000-8000-000000000001"));
    const Defect minor
        = report(DefectSeverity::minor, QStringLiteral("8a000000-0000-4000-8000-000000000002"));
    ASSERT_EQ(
        openAlerts(),
        (QList<Raised>{{AlertType::criticalDefect, "Critical defect: AB12 CDE", std::nullopt}}));

    // A defect the office later judges critical raises its own.
    awaitTask(RepositoryFactory::defect(CompanyScope())
                  ->updateSeverity(minor.id, DefectSeverity::critical));
    awaitTask(RepositoryFactory::defect(CompanyScope())
                  ->updateSeverity(minor.id, DefectSeverity::critical));
    EXPECT_EQ(openAlerts().size(), 2);
}

TEST_F(RaisedAlertsTest, ACriticalDefectTakesTheVehicleOutOfServiceOnlyWhereTheCompanySaysSo)
{
    report(DefectSeverity::critical, QStringLiteral("8a000000-0000-4000-8000-000000000003"));
    EXPECT_EQ(vanStatus(), VehicleOperationalStatus::available);

    setCompany(Json{{"auto_out_of_service_on_critical_defect", true}});
    report(DefectSeverity::major, QStringLiteral("8a000000-0000-4000-8000-000000000004"));
    EXPECT_EQ(vanStatus(), VehicleOperationalStatus::available);
    const Defect critical
        = report(DefectSeverity::critical, QStringLiteral("8a000000-0000-4000-8000-000000000005"));
    EXPECT_EQ(vanStatus(), VehicleOperationalStatus::outOfService);
    const std::optional<Defect> stored
        = awaitTask(RepositoryFactory::defect(CompanyScope())->getDefectById(critical.id));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->vehicleStatus, VehicleOperationalStatus::outOfService);
}

// A driver not arrived once the grace period is over, and a walkaround missing once its own
// grace is over where the company asks for one: each once, whoever looks how often.
TEST_F(RaisedAlertsTest, ADriverNotArrivedAndAMissingCheckAreRaisedOnceWhenTheirTimeComes)
{
    setCompany(Json{{"require_walkaround_for_shift", true}, {"walkaround_grace_minutes", 30}});
    seed(QStringLiteral("office_notification_settings"),
         Json{{"company_id", kCompany}, {"grace_period_minutes", 10}});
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
        minutesLater(1);
    };
    record(10000, false);
    record(10120, false);
    record(9900, true);
    record(15000, false);
    signInAs(UserRole::office, office);

    QList<std::pair<FleetUsageAlertType, QString>> raised;
    for (const FleetUsageAlert &alert :
         awaitTask(RepositoryFactory::fleetUsage()->listAlerts(FleetUsageAlertStatus::open)))
        raised.append({alert.alertType, alert.message});
    EXPECT_EQ(raised,
              (QList<std::pair<FleetUsageAlertType, QString>>{
                  {FleetUsageAlertType::largeMileageJump,
                   "The reading of 15000 is 5100 beyond the last one."},
                  {FleetUsageAlertType::mileageDecreased,
                   "The reading of 9900 is below the last one of 10120."}}));
}

} // namespace

} // namespace raised_alerts_test
