#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "backend/supabase_client_provider.h"
#include "maintenance/maintenance_repository.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/supabase/supabase_auth_client.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace maintenance_local_functions_test {

using testsupport::awaitTask;
using testsupport::kCompany;

// The local backend's own maintenance reads, as the app calls them: only the caller's workplace.
class MaintenanceLocalFunctionsTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        otherCompany = platform::json::stringAt(
            seed(QStringLiteral("companies"), Json{{"name", "Rival Coaches"}}).front(), "id");
        ownVehicle = vehicle(kCompany, "OWN 1", "outOfService");
        vehicle(kCompany, "OWN 2", "available");
        Json retired = Json{{"company_id", kCompany},
                            {"registration", "OWN 3"},
                            {"operational_status", "outOfService"},
                            {"is_active", false}};
        seed(QStringLiteral("vehicles"), retired);
        otherVehicle = vehicle(otherCompany, "RIV 1", "outOfService");
    }

    QString vehicle(const QString &company, const char *registration, const char *status)
    {
        return platform::json::stringAt(seed(QStringLiteral("vehicles"),
                                             Json{{"company_id", company},
                                                  {"registration", registration},
                                                  {"operational_status", status}})
                                            .front(),
                                        "id");
    }

    void item(const QString &company, const QString &vehicleId, const char *title, const char *due,
              bool archived = false)
    {
        Json row{{"company_id", company},
                 {"vehicle_id", vehicleId},
                 {"schedule_type", "mot"},
                 {"title", title},
                 {"created_by", office}};
        if (due)
            row["next_due_date"] = due;
        if (archived)
            row["archived_at"] = "2026-12-01T08:00:00Z";
        seed(QStringLiteral("vehicle_maintenance_items"), row);
    }

    QStringList titles(std::optional<QString> vehicleId = std::nullopt, bool archived = false)
    {
        QStringList result;
        for (const VehicleMaintenanceItem &i :
             awaitTask(repository->listMaintenanceItems(vehicleId, archived)))
            result.append(i.title);
        return result;
    }

    std::unique_ptr<MaintenanceRepository> repository = RepositoryFactory::maintenance();
    QString otherCompany;
    QString ownVehicle;
    QString otherVehicle;
};

TEST_F(MaintenanceLocalFunctionsTest, ItemsAreTheCallersWorkplaceOnlySoonestFirst)
{
    item(kCompany, ownVehicle, "Later", "2027-02-01");
    item(kCompany, ownVehicle, "Undated", nullptr);
    item(kCompany, ownVehicle, "Sooner", "2027-01-05");
    item(kCompany, ownVehicle, "Archived", "2027-01-01", true);
    item(otherCompany, otherVehicle, "Rival's MOT", "2027-01-01");

    EXPECT_EQ(titles(), QStringList({"Sooner", "Later", "Undated"}));
    EXPECT_EQ(titles(std::nullopt, true), QStringList({"Archived", "Sooner", "Later", "Undated"}));
    // Naming another workplace's vehicle still reads nothing of it.
    EXPECT_TRUE(titles(otherVehicle).isEmpty());
}

TEST_F(MaintenanceLocalFunctionsTest, OffRoadCountsTheWorkplacesActiveVehiclesOutOfService)
{
    EXPECT_EQ(awaitTask(repository->getDashboardSummary()).vehiclesOffRoad, 1);
}

TEST_F(MaintenanceLocalFunctionsTest, ItemRowsCarryEveryColumnTheAppReadsWithItsDefaults)
{
    seed(QStringLiteral("vehicle_maintenance_items"),
         Json{{"company_id", kCompany},
              {"vehicle_id", ownVehicle},
              {"schedule_type", "preventative_maintenance_inspection"},
              {"title", "Six-weekly PMI"},
              {"next_due_date", "2027-01-05"},
              {"mileage_due", 120000},
              {"created_by", office}});
    const QList<VehicleMaintenanceItem> items
        = awaitTask(repository->listMaintenanceItems(std::nullopt, false));
    ASSERT_EQ(items.size(), 1);
    const VehicleMaintenanceItem &item = items.first();
    EXPECT_EQ(item.companyId, kCompany);
    EXPECT_EQ(item.vehicleId, ownVehicle);
    EXPECT_EQ(item.scheduleType, MaintenanceScheduleType::preventativeMaintenanceInspection);
    ASSERT_TRUE(item.nextDueDate.has_value());
    EXPECT_EQ(item.nextDueDate->toIso8601String().left(10), QStringLiteral("2027-01-05"));
    EXPECT_EQ(item.mileageDue, 120000);
    EXPECT_EQ(item.reminderDays, 30);
    EXPECT_EQ(item.status, VehicleMaintenanceStatus::current);
    EXPECT_EQ(item.triggerMethod, MaintenanceIntervalTrigger::calendarDays);
    EXPECT_FALSE(item.archivedAt.has_value());

    const Json summary = awaitTask(
        SupabaseClientProvider::client().rpc(QStringLiteral("get_maintenance_dashboard_summary")));
    EXPECT_TRUE(summary.at("vehicles_off_road").is_number_integer()) << summary.dump();
}

TEST_F(MaintenanceLocalFunctionsTest, OnlyAnOfficeMemberMayReadEitherFunction)
{
    const Json listParams{
        {"p_vehicle_id", nullptr}, {"p_status", nullptr}, {"p_include_archived", false}};
    const struct
    {
        const char *function;
        Json params;
    } functions[] = {
        {"list_vehicle_maintenance_items", listParams},
        {"get_maintenance_dashboard_summary", Json::object()},
    };
    const auto refusal = [](const char *function, const Json &params) -> QString {
        try {
            awaitTask(SupabaseClientProvider::client().rpc(QString::fromLatin1(function), params));
        } catch (const platform::RestError &error) {
            return error.code();
        }
        return QStringLiteral("answered");
    };
    for (const auto &f : functions) {
        SCOPED_TRACE(f.function);
        signInAs(UserRole::office, office);
        EXPECT_EQ(refusal(f.function, f.params), QStringLiteral("answered"));
        signInAs(UserRole::driver, amy);
        EXPECT_EQ(refusal(f.function, f.params), QStringLiteral("42501")) << "a driver";
        awaitTask(SupabaseClientProvider::client().auth().signOut());
        EXPECT_NE(refusal(f.function, f.params), QStringLiteral("answered")) << "nobody";
    }
}

} // namespace maintenance_local_functions_test
