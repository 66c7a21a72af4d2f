/*
 * Exercises maintenance schedules, completions, providers, settings and mileage recalculation end
 * to end against the local backend. Most reads and writes go through the repository. Direct
 * function calls are used where the raw answer or the refusal code matters. The fixture seeds
 * vehicles of two workplaces in different states, and tests move the clock or change the signed-in
 * user to reach the case they need. The last tests watch the backend's request log and Qt's
 * message output to see what a recorded mileage sets off.
 */
#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "backend/supabase_client_provider.h"
#include "maintenance/maintenance_repository.h"
#include "maintenance/maintenance_service.h"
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
        // The one vehicle that is active, out of service and in the caller's workplace, which is
        // why the off-road count is expected to be 1.
        ownVehicle = vehicle(kCompany, "OWN 1", "outOfService");
        vehicle(kCompany, "OWN 2", "available");
        // Written out by hand because vehicle() does not set is_active. Out of service but
        // inactive, it must stay out of the off-road count.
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
        // A null due leaves the column out altogether, which gives an undated schedule.
        if (due)
            row["next_due_date"] = due;
        if (archived)
            row["archived_at"] = "2026-12-01T08:00:00Z";
        seed(QStringLiteral("vehicle_maintenance_items"), row);
    }

    // Keeps the order the repository returned, so comparing the result also checks sorting.
    // Without arguments it covers the whole workplace and leaves archived schedules out.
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
    // Its date is the earliest in the workplace, so once archived rows are included it comes
    // first: the list sorts by due date and does not push archived schedules to the end.
    item(kCompany, ownVehicle, "Archived", "2027-01-01", true);
    item(otherCompany, otherVehicle, "Rival's MOT", "2027-01-01");

    EXPECT_EQ(titles(), QStringList({"Sooner", "Later", "Undated"}));
    EXPECT_EQ(titles(std::nullopt, true), QStringList({"Archived", "Sooner", "Later", "Undated"}));
    // Naming another workplace's vehicle still reads nothing of it.
    EXPECT_TRUE(titles(otherVehicle).isEmpty());
}

TEST_F(MaintenanceLocalFunctionsTest, OffRoadCountsTheWorkplacesActiveVehiclesOutOfService)
{
    // Three of the seeded vehicles are out of service. OWN 3 drops out as inactive and RIV 1 as
    // another workplace's, which leaves OWN 1.
    EXPECT_EQ(awaitTask(repository->getDashboardSummary()).vehiclesOffRoad, 1);
}

TEST_F(MaintenanceLocalFunctionsTest, ItemRowsCarryEveryColumnTheAppReadsWithItsDefaults)
{
    // The status is derived from the day: well before the reminder window it is current.
    backend().setClock([] { return QDateTime(QDate(2026, 11, 1), QTime(9, 0), QTimeZone::utc()); });
    // Leaves out reminder_days, trigger_method and archived_at on purpose, so the values checked
    // for them below are the backend's defaults.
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
    // Only the first ten characters, the calendar date, are compared, so the time part does not
    // matter.
    EXPECT_EQ(item.nextDueDate->toIso8601String().left(10), QStringLiteral("2027-01-05"));
    EXPECT_EQ(item.mileageDue, 120000);
    EXPECT_EQ(item.reminderDays, 30);
    // With the default of 30 reminder days, the window for 5 January 2027 opens on 6 December
    // 2026, well after the pinned 1 November.
    EXPECT_EQ(item.status, VehicleMaintenanceStatus::current);
    EXPECT_EQ(item.triggerMethod, MaintenanceIntervalTrigger::calendarDays);
    EXPECT_FALSE(item.archivedAt.has_value());

    // Read as raw JSON, because the typed summary holds a converted number and would not show
    // whether the backend really sent an integer.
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
    // Gives the error code of a refused call, or "answered" when it went through. Only RestError
    // is caught, so an error of another type fails the test instead of passing as a refusal.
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
        // Signed in anew on each pass, since the previous pass ended signed out.
        signInAs(UserRole::office, office);
        EXPECT_EQ(refusal(f.function, f.params), QStringLiteral("answered"));
        signInAs(UserRole::driver, amy);
        EXPECT_EQ(refusal(f.function, f.params), QStringLiteral("42501")) << "a driver";
        awaitTask(SupabaseClientProvider::client().auth().signOut());
        // Only requires that the call fails. The exact code for a caller without a session is left
        // open, unlike the driver's.
        EXPECT_NE(refusal(f.function, f.params), QStringLiteral("answered")) << "nobody";
    }
}

TEST_F(MaintenanceLocalFunctionsTest, StatusIsDerivedFromTheDayTheReadingAndTheReminders)
{
    backend().setClock(
        [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc()); });
    // A vehicle of its own, because the mileage cases need a known reading: 99600.
    const QString read = platform::json::stringAt(
        seed(QStringLiteral("vehicles"),
             Json{{"company_id", kCompany}, {"registration", "READ 1"}, {"latest_mileage", 99600}})
            .front(),
        "id");
    struct Case
    {
        const char *title;
        Json columns;
        VehicleMaintenanceStatus expected;
    };
    // The limits are inclusive. A schedule due on 16 December is due soon that day and overdue
    // only from the next. With 14 reminder days, 30 December is exactly 14 days off and due soon,
    // while 31 December is 15 days off and current. For mileage, 99600 is past 99000, and has also
    // passed 100000 - 500 = 99500. Archived wins over a date already gone by.
    const Case cases[] = {
        {"past its day", Json{{"next_due_date", "2026-12-15"}}, VehicleMaintenanceStatus::overdue},
        {"due today", Json{{"next_due_date", "2026-12-16"}}, VehicleMaintenanceStatus::dueSoon},
        {"inside the reminder days", Json{{"next_due_date", "2026-12-30"}, {"reminder_days", 14}},
         VehicleMaintenanceStatus::dueSoon},
        {"outside them", Json{{"next_due_date", "2026-12-31"}, {"reminder_days", 14}},
         VehicleMaintenanceStatus::current},
        {"past its reading", Json{{"next_due_mileage", 99000}}, VehicleMaintenanceStatus::overdue},
        {"inside the reminder mileage", Json{{"mileage_due", 100000}, {"reminder_mileage", 500}},
         VehicleMaintenanceStatus::dueSoon},
        {"archived", Json{{"next_due_date", "2026-12-01"}, {"archived_at", "2026-12-02T08:00:00Z"}},
         VehicleMaintenanceStatus::archived},
    };
    // All the cases share one vehicle and are read back in one call, so each status has to come
    // from its own row.
    for (const Case &c : cases) {
        Json row{{"company_id", kCompany},
                 {"vehicle_id", read},
                 {"schedule_type", "mot"},
                 {"title", c.title},
                 {"created_by", office}};
        row.update(c.columns);
        seed(QStringLiteral("vehicle_maintenance_items"), row);
    }
    // Archived schedules are included here, or the last case would not be found.
    const QList<VehicleMaintenanceItem> items
        = awaitTask(repository->listMaintenanceItems(std::nullopt, true));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // The title is the only link between a case and its row, so titles must stay unique within
        // the table.
        const auto found = std::find_if(items.begin(), items.end(), [&](const auto &i) {
            return i.title == QLatin1String(c.title);
        });
        // Stops the test before the next line would dereference the end iterator.
        ASSERT_NE(found, items.end());
        EXPECT_EQ(found->status, c.expected);
    }
}

// Follows one schedule through its whole life. The steps build on each other: the id returned by
// the first save is used to edit, complete, archive and restore it.
TEST_F(MaintenanceLocalFunctionsTest, SchedulesAreSavedCompletedArchivedAndRestored)
{
    MaintenanceItemDraft draft;
    draft.vehicleId = ownVehicle;
    draft.scheduleType = MaintenanceScheduleType::minorService;
    draft.title = QStringLiteral("Minor Service");
    draft.triggerMethod = MaintenanceIntervalTrigger::mileage;
    draft.mileageInterval = 6000;
    draft.nextDueMileage = 118000;
    draft.reminderMileage = 500;
    const VehicleMaintenanceItem saved = awaitTask(repository->upsertMaintenanceItem(draft));
    EXPECT_EQ(saved.title, QStringLiteral("Minor Service"));
    // With an id the same draft is an update; without one it was an insert.
    draft.id = saved.id;
    draft.notes = QStringLiteral("Book at the depot");
    EXPECT_EQ(awaitTask(repository->upsertMaintenanceItem(draft)).notes, draft.notes);
    EXPECT_EQ(titles(), QStringList({"Minor Service"})) << "an edit updates the same schedule";

    MaintenanceCompletionDraft completion;
    completion.maintenanceItemId = saved.id;
    completion.completedDate = platform::DateTime::utc(2026, 12, 14);
    completion.odometerAtCompletion = 120000;
    completion.result = QStringLiteral("passed");
    // The draft states the next reading itself: 120000 at completion plus the interval of 6000. It
    // replaces the earlier 118000, which the vehicle had already passed.
    completion.nextDueMileage = 126000;
    const MaintenanceScheduleCompleteOutcome outcome
        = awaitTask(repository->completeMaintenanceSchedule(completion));
    EXPECT_EQ(outcome.item.nextDueMileage, 126000);
    EXPECT_EQ(outcome.item.mileageAtLastCompletion, 120000);
    EXPECT_TRUE(outcome.completionId.has_value());
    const auto completions = awaitTask(repository->listMaintenanceCompletions(1, saved.id));
    ASSERT_EQ(completions.size(), 1);
    EXPECT_EQ(completions.first().result, QStringLiteral("passed"));

    // Archiving changes the derived status and hides the schedule from the default list, but keeps
    // the row, so the restore below can bring it back.
    const VehicleMaintenanceItem archived = awaitTask(repository->archiveMaintenanceItem(saved.id));
    EXPECT_EQ(archived.status, VehicleMaintenanceStatus::archived);
    EXPECT_TRUE(titles().isEmpty());
    EXPECT_FALSE(awaitTask(repository->restoreMaintenanceItem(saved.id)).archivedAt.has_value());

    // Cleared so that this is a new schedule and not an edit of the saved one. The vehicle is then
    // the only reason left to refuse it.
    draft.id.reset();
    draft.vehicleId = otherVehicle;
    EXPECT_THROW(awaitTask(repository->upsertMaintenanceItem(draft)), platform::StateError)
        << "another workplace's vehicle";
}

// Neither the draft nor the inspection gives a next due date, so the one found afterwards must
// have been worked out when the PMI was completed.
TEST_F(MaintenanceLocalFunctionsTest, APmiMovesItsScheduleOnByItsInterval)
{
    MaintenanceItemDraft draft;
    draft.vehicleId = ownVehicle;
    draft.scheduleType = MaintenanceScheduleType::preventativeMaintenanceInspection;
    draft.title = QStringLiteral("PMI");
    // Counted in days here, as the expected date below shows, although the draft sets no trigger
    // method.
    draft.intervalValue = 42;
    draft.customTypeKey = QStringLiteral("preventative_maintenance_inspection");
    const VehicleMaintenanceItem pmi = awaitTask(repository->upsertMaintenanceItem(draft));
    PmiInspection inspection;
    inspection.maintenanceItemId = pmi.id;
    inspection.inspectionDate = platform::DateTime::utc(2026, 12, 1);
    inspection.odometerAtInspection = 250000;
    inspection.result = PmiInspectionResult::passedWithAdvisories;
    const PmiCompletionRecord record = awaitTask(repository->completePmi(inspection));
    EXPECT_EQ(record.vehicleId, ownVehicle);
    EXPECT_EQ(record.result, PmiInspectionResult::passedWithAdvisories);
    // Taking the first entry is enough because this vehicle has no other schedule in this test.
    const VehicleMaintenanceItem moved
        = awaitTask(repository->listMaintenanceItems(ownVehicle, false)).first();
    ASSERT_TRUE(moved.nextDueDate.has_value());
    // 1 December plus 42 days: 30 days reach 31 December, and the other 12 reach 12 January.
    EXPECT_EQ(moved.nextDueDate->toIso8601String().left(10), QStringLiteral("2027-01-12"));
    EXPECT_EQ(awaitTask(repository->listPmiCompletions(20, ownVehicle)).size(), 1);
}

TEST_F(MaintenanceLocalFunctionsTest, ProvidersAndTheModeBelongToTheWorkplace)
{
    ExternalRepairProviderDraft garage;
    garage.companyName = QStringLiteral("Solent Truck Services");
    const ExternalRepairProvider saved = awaitTask(repository->upsertProvider(garage));
    // The draft still has no id, since the saved one was not copied back, so this creates a second
    // provider instead of renaming the first.
    garage.companyName = QStringLiteral("Hamble Tyres");
    awaitTask(repository->upsertProvider(garage));
    awaitTask(repository->archiveProvider(saved.id));
    // Only Hamble Tyres is left once the other is archived. The next search finds the archived one
    // because it asks for archived rows, and its lower-case text matches "Solent".
    EXPECT_EQ(awaitTask(repository->listProviders(false, std::nullopt)).size(), 1);
    EXPECT_EQ(awaitTask(repository->listProviders(true, QStringLiteral("solent"))).size(), 1);

    // A workplace that has saved no settings reads as disabled.
    EXPECT_EQ(awaitTask(repository->getSettings()).mode, MaintenanceMode::disabled);
    awaitTask(repository->updateSettings(MaintenanceMode::externalRepairProvider));
    EXPECT_EQ(awaitTask(repository->getSettings()).mode, MaintenanceMode::externalRepairProvider);

    signInAs(UserRole::driver, amy);
    EXPECT_EQ(awaitTask(repository->getSettings()).mode, MaintenanceMode::externalRepairProvider)
        << "drivers read the mode";
    // Asks the backend directly, so the code compared below is the one it answered with. Drivers
    // may read the mode but not the list of providers.
    const auto refused = [] {
        try {
            awaitTask(SupabaseClientProvider::client().rpc(
                QStringLiteral("list_external_repair_providers"),
                Json{{"p_include_archived", true}, {"p_search", nullptr}}));
        } catch (const platform::RestError &error) {
            return error.code();
        }
        return QStringLiteral("answered");
    };
    EXPECT_EQ(refused(), QStringLiteral("42501"));
}

TEST_F(MaintenanceLocalFunctionsTest, ADriversReadingRecalculatesNothingAndNeverFails)
{
    signInAs(UserRole::driver, amy);
    // Cleared after signing in, so the log holds only what the recorded reading sends.
    backend().clearRequestLog();
    EXPECT_NO_THROW(awaitTask(MaintenanceMileageIntegration::onMileageRecorded(ownVehicle)));
    for (const auto &request : backend().requestLog())
        EXPECT_FALSE(request.path.contains(QLatin1String("recalculate")))
            << "refused before sending";
    signInAs(UserRole::office, office);
    // The office user may ask for a recalculation, but this vehicle belongs to the rival, so the
    // refusal comes from the server. Recording a reading must not fail because of it.
    EXPECT_NO_THROW(awaitTask(MaintenanceMileageIntegration::onMileageRecorded(otherVehicle)))
        << "a refusal by the server is swallowed too";
}

namespace {

// Where captured lines go, or null when nothing is being captured. It is a global because a Qt
// message handler is a plain function and cannot carry state of its own.
QStringList *maintenanceLoggedLines = nullptr;

void captureMaintenanceLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (maintenanceLoggedLines)
        maintenanceLoggedLines->append(message);
}

} // namespace

// The office row keeps the driver row honest: it shows that a recalculation request does appear in
// the log when one is sent.
TEST_F(MaintenanceLocalFunctionsTest, ADriversReadingAsksNoOfficeStepAndLogsNoFailure)
{
    const struct
    {
        const char *name;
        UserRole role;
        bool asked;
    } cases[] = {
        {"a driver's reading", UserRole::driver, false},
        {"an office reading", UserRole::office, true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        signInAs(row.role, row.role == UserRole::driver ? amy : office);
        backend().clearRequestLog();
        QStringList lines;
        // Set before the handler is installed, so no message arrives without a list to go to.
        // Afterwards the old handler goes back first and the pointer is cleared last, before lines
        // goes out of scope.
        maintenanceLoggedLines = &lines;
        const QtMessageHandler previous = qInstallMessageHandler(captureMaintenanceLog);
        awaitTask(MaintenanceMileageIntegration::onMileageRecorded(ownVehicle));
        qInstallMessageHandler(previous);
        maintenanceLoggedLines = nullptr;
        // Looks for the word in the log text, so other messages logged meanwhile do not fail the
        // test. The captured lines are printed if it does.
        EXPECT_FALSE(lines.join(u'\n').contains(QLatin1String("recalculation")))
            << lines.join(u'\n').toStdString();
        bool asked = false;
        for (const auto &request : backend().requestLog())
            asked = asked || request.path.contains(QLatin1String("recalculate"));
        EXPECT_EQ(asked, row.asked);
    }
}

} // namespace maintenance_local_functions_test
