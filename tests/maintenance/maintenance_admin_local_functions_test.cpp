/*
 * Runs the maintenance repository against the local backend and checks what a caller gets back for
 * PMI counts, repairs and provider searches. The tests seed table rows directly and then read them
 * through the repository, so the backend's own selection, ordering and counting are under test. A
 * rival company with its own vehicle supplies rows that must stay out of the results. Refusals are
 * checked by signing in as a driver and calling the backend functions by name.
 */
#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "backend/supabase_client_provider.h"
#include "maintenance/maintenance_repository.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/supabase/supabase_auth_client.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace maintenance_admin_local_functions_test {

using testsupport::awaitTask;
using testsupport::kCompany;

// The local backend's reads behind the maintenance admin pages: repairs, PMI counts and the
// provider search, each for the caller's workplace only.
class MaintenanceAdminLocalFunctionsTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // Pins today to 16 December 2026, because overdue, due soon and "this month" all depend on
        // the day. The dates in the PMI test are chosen around it.
        backend().setClock(
            [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc()); });
        rival = platform::json::stringAt(
            seed(QStringLiteral("companies"), Json{{"name", "Rival Coaches"}}).front(), "id");
        van = vehicle(kCompany, "OWN 1", 50000);
        // The reading of 20000 matters: it is what brings the mileage-based schedule in the PMI
        // test inside its reminder range.
        lorry = vehicle(kCompany, "OWN 2", 20000);
        rivalVan = vehicle(rival, "RIV 1", 0);
    }

    QString vehicle(const QString &company, const char *registration, qint64 mileage)
    {
        return platform::json::stringAt(seed(QStringLiteral("vehicles"),
                                             Json{{"company_id", company},
                                                  {"registration", registration},
                                                  {"latest_mileage", mileage}})
                                            .front(),
                                        "id");
    }

    QString pmi(const QString &company, const QString &vehicleId, Json extra)
    {
        Json row{{"company_id", company},
                 {"vehicle_id", vehicleId},
                 {"schedule_type", "preventative_maintenance_inspection"},
                 {"title", "PMI"},
                 {"reminder_days", 7},
                 {"created_by", office}};
        // Merged last, so a key in extra replaces the default above. A due date is present only
        // when the caller passes one.
        row.update(extra);
        return platform::json::stringAt(
            seed(QStringLiteral("vehicle_maintenance_items"), row).front(), "id");
    }

    void inspection(const QString &company, const QString &vehicleId, const QString &itemId,
                    const char *day, const char *result)
    {
        seed(QStringLiteral("pmi_completions"),
             Json{{"company_id", company},
                  {"vehicle_id", vehicleId},
                  {"maintenance_item_id", itemId},
                  {"inspection_date", day},
                  {"odometer_at_inspection", 1},
                  {"result", result},
                  {"completed_by", office}});
    }

    // Created with the fixture object, before SetUp runs, and kept for the whole of one test.
    std::unique_ptr<MaintenanceRepository> repository = RepositoryFactory::maintenance();
    QString rival;
    QString van;
    QString lorry;
    QString rivalVan;
};

TEST_F(MaintenanceAdminLocalFunctionsTest,
       PmiCountsComeFromActivePmiSchedulesAndThisMonthsInspections)
{
    const QString overdue = pmi(kCompany, van, {{"next_due_date", "2026-12-01"}});
    // Due in 4 days, inside the 7 reminder days that pmi() sets, so it counts as due soon.
    pmi(kCompany, lorry, {{"next_due_date", "2026-12-20"}});
    // Within its reminder mileage of the due reading, and the date far off.
    pmi(kCompany, lorry,
        {{"next_due_date", "2027-06-01"}, {"next_due_mileage", 20400}, {"reminder_mileage", 500}});
    // Long past its date but archived, so it must not raise the overdue count above 1.
    pmi(kCompany, van, {{"next_due_date", "2026-01-01"}, {"archived_at", "2026-02-01T00:00:00Z"}});
    // An overdue schedule of another type. The schedule type has to decide what counts as a PMI,
    // not the title.
    seed(QStringLiteral("vehicle_maintenance_items"),
         Json{{"company_id", kCompany},
              {"vehicle_id", van},
              {"schedule_type", "mot"},
              {"title", "PMI-like MOT"},
              {"next_due_date", "2026-11-01"},
              {"created_by", office}});
    inspection(kCompany, van, overdue, "2026-12-03", "failed");
    inspection(kCompany, van, overdue, "2026-12-10", "passed");
    // The schedule named here is the van's while the vehicle is the lorry, so the
    // removed-from-service count has to follow the inspection's vehicle. Grouped by schedule, the
    // van's pass on 10 December would hide this row.
    inspection(kCompany, lorry, overdue, "2026-11-28", "vehicle_removed_from_service");
    inspection(kCompany, van, overdue, "2026-11-02", "vehicle_removed_from_service");
    const QString rivalItem = pmi(rival, rivalVan, {{"next_due_date", "2026-01-01"}});
    inspection(rival, rivalVan, rivalItem, "2026-12-05", "failed");

    PmiDashboardMetrics expected;
    expected.pmisOverdue = 1;
    // The lorry's schedule for 20 December, plus the mileage one: 20400 - 500 = 19900, which the
    // reading of 20000 has passed. That second schedule counts both here and in pmisDueByMileage.
    expected.pmisDueSoon = 2;
    expected.pmisDueByMileage = 1;
    // The van's inspections of 3 and 10 December. The two from November fall outside the month,
    // and the rival's of 5 December outside the workplace.
    expected.pmisCompletedThisMonth = 2;
    expected.pmiFailures = 1;
    // The van passed since it was taken off; the lorry's latest still says so.
    expected.vehiclesRemovedFromService = 1;
    EXPECT_EQ(awaitTask(repository->getPmiDashboardMetrics()), expected);
}

TEST_F(MaintenanceAdminLocalFunctionsTest, RepairsAreTheWorkplacesOwnNewestFirstArchivedIncluded)
{
    const auto repair = [&](const QString &company, const QString &vehicleId, const char *title,
                            const char *created, bool archived) {
        Json row{{"company_id", company}, {"vehicle_id", vehicleId},
                 {"title", title},        {"repair_status", "in_progress"},
                 {"created_by", office},  {"created_at", created}};
        if (archived)
            row["archived_at"] = "2026-12-02T00:00:00Z";
        seed(QStringLiteral("vehicle_repairs"), row);
    };
    repair(kCompany, van, "Older", "2026-12-01T08:00:00Z", true);
    repair(kCompany, lorry, "Newer", "2026-12-09T08:00:00Z", false);
    // Newest of the three, so it would head the list if rows of other workplaces got through.
    repair(rival, rivalVan, "Theirs", "2026-12-10T08:00:00Z", false);
    QStringList titles;
    for (const VehicleRepair &found : awaitTask(repository->listRepairs()))
        titles.append(found.title);
    EXPECT_EQ(titles, QStringList({"Newer", "Older"}));

    signInAs(UserRole::driver, amy);
    // Calls the function by name and turns the outcome into text: the error code when refused,
    // "answered" when not. A call that wrongly succeeds then shows up as a plain mismatch.
    const auto code = [](const char *function) {
        try {
            awaitTask(SupabaseClientProvider::client().rpc(QString::fromLatin1(function),
                                                           Json::object()));
        } catch (const platform::RestError &error) {
            return error.code();
        }
        return QStringLiteral("answered");
    };
    EXPECT_EQ(code("list_vehicle_repairs"), QStringLiteral("42501"));
    EXPECT_EQ(code("get_pmi_dashboard_metrics"), QStringLiteral("42501"));
}

TEST_F(MaintenanceAdminLocalFunctionsTest, TheProviderSearchIsPlainTextWhateverItHolds)
{
    for (const char *name : {"100% Tyres", "A_B Motors", "ABC Motors", "Solent Trucks"})
        seed(QStringLiteral("external_repair_providers"),
             Json{{"company_id", kCompany}, {"company_name", name}, {"created_by", office}});
    // "%" and "_" are SQL LIKE wildcards, so as patterns they would match far more than the one
    // name listed. "a_b" must find "A_B Motors" but not "ABC Motors", and also shows that case is
    // ignored, as "SOLENT" does. A search of blanks alone filters nothing.
    const struct
    {
        const char *search;
        QStringList names;
    } cases[] = {
        {"%", {"100% Tyres"}},
        {"_", {"A_B Motors"}},
        {"a_b", {"A_B Motors"}},
        {"SOLENT", {"Solent Trucks"}},
        {"'; drop", {}},
        {"  ", {"100% Tyres", "A_B Motors", "ABC Motors", "Solent Trucks"}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.search);
        QStringList names;
        for (const ExternalRepairProvider &found :
             awaitTask(repository->listProviders(false, QString::fromLatin1(row.search))))
            names.append(found.companyName);
        // Compares the order as well as the names.
        EXPECT_EQ(names, row.names);
    }
}

} // namespace maintenance_admin_local_functions_test
