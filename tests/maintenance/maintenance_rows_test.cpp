/*
 * Checks the mappers that turn JSON rows of the maintenance tables into typed records. Small
 * builder functions return a complete row by value, and a test either reads it as it stands or
 * swaps or removes one column with `with` and `without`, so a changed result points at that
 * column. Between them the tests fix three outcomes for odd input: a default value, an empty
 * optional, or an exception that tells a wrong JSON kind from unreadable text. The device time
 * zone is process-wide state, and the calendar-day test sets it before it reads.
 */
#include "maintenance/maintenance_rows.h"

#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/json_rows.h"

namespace maintenance_rows_test {

namespace rm = SupabaseRowMappers;
using testsupport::with;
using testsupport::without;

namespace {

// Base row for a scheduled item. Its values differ from the mapper's fallbacks (7 reminder days
// against 30, overdue against current), so a column that was skipped would show up as a default.
// The +01:00 offset on `updated_at` makes the read prove a conversion to UTC.
Json itemRow()
{
    return Json::parse(R"({
        "id": "m1", "company_id": "c1", "vehicle_id": "v1",
        "schedule_type": "preventative_maintenance_inspection", "title": "6-weekly PMI",
        "notes": "Book with Northside", "last_completed_date": "2026-10-20",
        "next_due_date": "2026-12-01", "mileage_due": 120500, "reminder_mileage": 500,
        "reminder_days": 7, "status": "overdue",
        "attachment_storage_path": "c1/maintenance/m1/sheet.pdf",
        "attachment_filename": "sheet.pdf", "attachment_mime_type": "application/pdf",
        "created_by": "u1", "created_at": "2026-01-05T09:00:00Z",
        "updated_at": "2026-12-02T06:00:00+01:00", "archived_at": null,
        "trigger_method": "whichever_comes_first", "interval_value": 42,
        "mileage_at_last_completion": 110500, "mileage_interval": 10000,
        "next_due_mileage": 120500, "custom_type_key": "preventative_maintenance_inspection",
        "status_detail": "Overdue by 14 days"
    })");
}

// One link column holds an array and the other null, and the row still reads, so both forms must
// stay acceptable. The odometer carries a fraction on purpose: the record holds whole units.
Json pmiRow()
{
    return Json::parse(R"({
        "linked_defect_ids": ["d1"], "linked_repair_ids": null,
        "id": "p1", "company_id": "c1", "vehicle_id": "v1", "maintenance_item_id": "m1",
        "inspection_date": "2026-12-10", "odometer_at_inspection": 41250.7,
        "result": "passed_with_advisories", "inspector_name": "J. Smith",
        "external_provider_id": "e1", "advisories": "Nearside tyre wear",
        "defects_identified": null, "notes": null, "certificate_storage_path": null,
        "certificate_filename": null, "certificate_mime_type": null,
        "next_due_date": "2027-01-21", "next_due_mileage": 51250, "completed_by": "u1",
        "completed_at": "2026-12-10T15:30:00Z"
    })");
}

// The result text starts with a capital here, which lets the test notice if the mapper changes its
// case or turns it into an enumeration value.
Json completionRow()
{
    return Json::parse(R"({
        "id": "k1", "company_id": "c1", "vehicle_id": "v1", "maintenance_item_id": "m2",
        "completed_date": "2026-11-30", "odometer_at_completion": 98000.9, "result": "Pass",
        "inspector_name": null, "external_provider_id": null, "advisories": null,
        "notes": "Annual test", "certificate_storage_path": "c1/mot/k1.pdf",
        "certificate_filename": "k1.pdf", "certificate_mime_type": "application/pdf",
        "next_due_date": null, "next_due_mileage": null, "completed_by": "u2",
        "completed_at": "2026-11-30T12:00:00Z"
    })");
}

// This row is archived and has a fractional cost, so a plain read covers the filled archive time
// as well as a non-integer number.
Json repairRow()
{
    return Json::parse(R"({
        "id": "r1", "company_id": "c1", "vehicle_id": "v1", "defect_id": "d1",
        "title": "Replace wiper motor", "description": null, "repair_status": "awaiting_parts",
        "provider_id": "e1", "assigned_user_id": null, "booking_date": "2026-12-16",
        "start_date": null, "completion_date": null, "cost": 182.5,
        "invoice_reference": null, "notes": null, "created_by": "u1",
        "created_at": "2026-12-14T10:00:00Z", "updated_at": "2026-12-14T10:00:00Z",
        "archived_at": "2026-12-15T08:00:00Z"
    })");
}

// `archived_at` is junk in the base row itself, so a provider read succeeds only while that column
// stays tolerant. The error cases built on this row rely on that too: their failure has to come
// from the column they change.
Json providerRow()
{
    return Json::parse(R"({
        "id": "e1", "company_id": "c1", "company_name": "Northside Commercials",
        "contact_name": "Priya", "phone": "0161 000 0000", "email": "desk@northside.example",
        "address": null, "notes": null, "active": true, "archived_at": "not a time",
        "created_by": "u1", "created_at": "2026-02-01T09:00:00Z",
        "updated_at": "2026-02-01T09:00:00Z"
    })");
}

// Mode, reminder days and stages are set to values other than the fallbacks (disabled, 30 and the
// full stage list), so reading them and falling back cannot be confused.
Json settingsRow()
{
    return Json::parse(R"({
        "defect_workflow_stages": ["reported", "closed"], "company_id": "c1",
        "mode": "internal_workshop", "default_reminder_days": 21, "updated_by": null,
        "updated_at": "2026-12-01T09:00:00Z"
    })");
}

} // namespace

TEST(MaintenanceRows, ItemReadsEveryColumn)
{
    const VehicleMaintenanceItem item = rm::vehicleMaintenanceItemFromRow(itemRow());
    EXPECT_EQ(item.id, "m1");
    EXPECT_EQ(item.vehicleId, "v1");
    EXPECT_EQ(item.scheduleType, MaintenanceScheduleType::preventativeMaintenanceInspection);
    EXPECT_EQ(item.title, "6-weekly PMI");
    EXPECT_EQ(item.notes, "Book with Northside");
    EXPECT_EQ(item.mileageDue, 120500);
    EXPECT_EQ(item.reminderMileage, 500);
    EXPECT_EQ(item.reminderDays, 7);
    EXPECT_EQ(item.status, VehicleMaintenanceStatus::overdue);
    EXPECT_EQ(item.attachmentFilename, "sheet.pdf");
    EXPECT_EQ(item.createdBy, "u1");
    // 06:00 at +01:00 is 05:00 UTC, and the text form adds milliseconds.
    EXPECT_EQ(item.updatedAt.toUtcIsoString(), "2026-12-02T05:00:00.000Z");
    // JSON null becomes an empty optional, not a default-made time.
    EXPECT_FALSE(item.archivedAt.has_value());
    EXPECT_EQ(item.triggerMethod, MaintenanceIntervalTrigger::whicheverComesFirst);
    EXPECT_EQ(item.intervalValue, 42);
    EXPECT_EQ(item.mileageAtLastCompletion, 110500);
    EXPECT_EQ(item.mileageInterval, 10000);
    EXPECT_EQ(item.nextDueMileage, 120500);
    EXPECT_EQ(item.customTypeKey, "preventative_maintenance_inspection");
    EXPECT_EQ(item.statusDetail, "Overdue by 14 days");
}

TEST(MaintenanceRows, ItemDefaultsAndExactEnumerationTexts)
{
    const auto read = [](const Json &row) { return rm::vehicleMaintenanceItemFromRow(row); };
    // A missing key and an explicit null are treated alike: both give 30 days. A whole number
    // written as 14.0 is still accepted as 14.
    EXPECT_EQ(read(without(itemRow(), "reminder_days")).reminderDays, 30);
    EXPECT_EQ(read(with(itemRow(), "reminder_days", nullptr)).reminderDays, 30);
    EXPECT_EQ(read(with(itemRow(), "reminder_days", 14.0)).reminderDays, 14);
    // Status texts are matched with their case. `due_soon` is known, while `DUE_SOON` is not and
    // falls back to current instead of failing the read.
    EXPECT_EQ(read(with(itemRow(), "status", "due_soon")).status,
              VehicleMaintenanceStatus::dueSoon);
    EXPECT_EQ(read(with(itemRow(), "status", "DUE_SOON")).status,
              VehicleMaintenanceStatus::current);
    // Absent enumeration columns have defaults too: custom for the schedule type and calendar days
    // for the trigger.
    EXPECT_EQ(read(without(itemRow(), "schedule_type")).scheduleType,
              MaintenanceScheduleType::custom);
    EXPECT_EQ(read(without(itemRow(), "trigger_method")).triggerMethod,
              MaintenanceIntervalTrigger::calendarDays);
    // The fraction is cut off, not rounded: 120500.9 gives 120500, where rounding would give
    // 120501.
    EXPECT_EQ(read(with(itemRow(), "mileage_due", 120500.9)).mileageDue, 120500);
    EXPECT_FALSE(read(without(itemRow(), "next_due_date")).nextDueDate.has_value());
    // The archive time is tolerant: junk is no time rather than a failed list.
    EXPECT_FALSE(read(with(itemRow(), "archived_at", "yesterday")).archivedAt.has_value());
    // The tolerant read still honours offsets: 10:00 at +02:00 is held as 08:00 UTC.
    EXPECT_EQ(read(with(itemRow(), "archived_at", "2026-12-03T10:00:00+02:00"))
                  .archivedAt->toIso8601String(),
              "2026-12-03T08:00:00.000Z");
}

TEST(MaintenanceRows, ADayWithoutATimeIsHeldAsThatCalendarDayWhateverTheDeviceZone)
{
    // The zones lie on both sides of UTC. If a bare day were taken as midnight UTC, 1 December
    // would show as 16:00 on 30 November in Los Angeles and as 13:00 in Auckland, so the date or
    // the hour check would fail.
    for (const char *zone : {"Pacific/Auckland", "America/Los_Angeles", "UTC"}) {
        SCOPED_TRACE(zone);
        // The zone has to be set before the row is read, because the mapper places the bare day in
        // the zone in force at that moment.
        platform::Clock::setDeviceTimeZone(QTimeZone(zone));
        const VehicleMaintenanceItem item = rm::vehicleMaintenanceItemFromRow(itemRow());
        // Stops the test here if the date is empty, since the next lines dereference it.
        ASSERT_TRUE(item.nextDueDate.has_value());
        EXPECT_EQ(item.nextDueDate->date(), QDate(2026, 12, 1));
        EXPECT_EQ(item.nextDueDate->hour(), 0);
        EXPECT_EQ(item.lastCompletedDate->date(), QDate(2026, 10, 20));
        const VehicleRepair repair = rm::vehicleRepairFromRow(repairRow());
        EXPECT_EQ(repair.bookingDate->date(), QDate(2026, 12, 16));
    }
    // A date-time with an offset stands for that instant.
    const VehicleMaintenanceItem item = rm::vehicleMaintenanceItemFromRow(
        with(itemRow(), "next_due_date", "2026-12-01T23:30:00-01:00"));
    EXPECT_EQ(item.nextDueDate->toUtcIsoString(), "2026-12-02T00:30:00.000Z");
}

TEST(MaintenanceRows, PmiCompletionCutsTheOdometerAndChecksColumnsItDrops)
{
    const PmiCompletionRecord record = rm::pmiCompletionFromRow(pmiRow());
    EXPECT_EQ(record.id, "p1");
    EXPECT_EQ(record.maintenanceItemId, "m1");
    EXPECT_EQ(record.inspectionDate.date(), QDate(2026, 12, 10));
    // 41250.7 is cut to 41250.
    EXPECT_EQ(record.odometerAtInspection, 41250);
    EXPECT_EQ(record.result, PmiInspectionResult::passedWithAdvisories);
    EXPECT_EQ(record.externalProviderId, "e1");
    EXPECT_EQ(record.advisories, "Nearside tyre wear");
    EXPECT_FALSE(record.notes.has_value());
    EXPECT_EQ(record.completedAt.toUtcIsoString(), "2026-12-10T15:30:00.000Z");

    // A negative reading shows the direction of the cut: toward zero gives -12, while rounding
    // down would give -13.
    EXPECT_EQ(rm::pmiCompletionFromRow(with(pmiRow(), "odometer_at_inspection", -12.9))
                  .odometerAtInspection,
              -12);
    // Both the short text `pass` and a missing result end as passed, so an absent result does not
    // fail the read.
    EXPECT_EQ(rm::pmiCompletionFromRow(with(pmiRow(), "result", "pass")).result,
              PmiInspectionResult::passed);
    EXPECT_EQ(rm::pmiCompletionFromRow(without(pmiRow(), "result")).result,
              PmiInspectionResult::passed);
}

TEST(MaintenanceRows, CompletionKeepsItsResultAsText)
{
    const MaintenanceCompletionRecord record = rm::maintenanceCompletionFromRow(completionRow());
    EXPECT_EQ(record.id, "k1");
    EXPECT_EQ(record.maintenanceItemId, "m2");
    EXPECT_EQ(record.completedDate.date(), QDate(2026, 11, 30));
    EXPECT_EQ(record.odometerAtCompletion, 98000);
    // Unlike the inspection result above, this one stays free text, and the capital letter
    // survives.
    EXPECT_EQ(record.result, "Pass");
    EXPECT_EQ(record.notes, "Annual test");
    EXPECT_EQ(record.certificateStoragePath, "c1/mot/k1.pdf");
    EXPECT_EQ(record.certificateFilename, "k1.pdf");
    // The null provider id must come out empty rather than as an empty string.
    EXPECT_FALSE(record.externalProviderId.has_value());
}

TEST(MaintenanceRows, RepairAndProviderRead)
{
    const VehicleRepair repair = rm::vehicleRepairFromRow(repairRow());
    EXPECT_EQ(repair.title, "Replace wiper motor");
    EXPECT_EQ(repair.repairStatus, RepairStatus::awaitingParts);
    EXPECT_FALSE(repair.startDate.has_value());
    // Repairs keep their archive time; the value is already in UTC, so only the milliseconds are
    // added.
    EXPECT_EQ(repair.archivedAt->toIso8601String(), "2026-12-15T08:00:00.000Z");
    EXPECT_EQ(
        rm::vehicleRepairFromRow(with(repairRow(), "repair_status", "in_progress")).repairStatus,
        RepairStatus::inProgress);
    // A repair without a status counts as reported, the fallback for this column.
    EXPECT_EQ(rm::vehicleRepairFromRow(without(repairRow(), "repair_status")).repairStatus,
              RepairStatus::reported);
    // An integer cost has to be as welcome as the fractional 182.5 in the base row. JSON keeps the
    // two number forms apart, and a check for one form alone would reject whole amounts.
    EXPECT_NO_THROW(rm::vehicleRepairFromRow(with(repairRow(), "cost", 200)));

    const ExternalRepairProvider provider = rm::externalRepairProviderFromRow(providerRow());
    EXPECT_EQ(provider.companyName, "Northside Commercials");
    EXPECT_EQ(provider.contactName, "Priya");
    EXPECT_EQ(provider.email, "desk@northside.example");
    EXPECT_FALSE(provider.address.has_value());
    // The base row's unreadable archive text leaves the provider unarchived and the rest of the
    // record intact.
    EXPECT_FALSE(provider.archivedAt.has_value());
    EXPECT_EQ(provider.createdBy, "u1");
}

TEST(MaintenanceRows, SettingsKeepKnownStagesInOrderAndOtherwiseUseAllNine)
{
    using Stage = DefectWorkflowStage;
    // This is the fallback list the cases compare with. Taking it from the enumeration keeps the
    // expectation in step when a stage is added.
    const QList<Stage> all = DefectWorkflowStageX::values();
    // Filtering comes first and the fallback second. From reported, triaged, closed the unknown
    // middle entry is dropped and two stages remain; from `Reported` and `done` nothing remains,
    // so the full list is used. A caller therefore gets no empty stage list from these inputs. The
    // verified, in_progress case shows that the row's order is kept and not sorted.
    const struct
    {
        const char *name;
        Json stages;
        QList<Stage> expected;
    } cases[] = {
        {"two known stages", Json::array({"reported", "closed"}), {Stage::reported, Stage::closed}},
        {"an unknown stage is dropped",
         Json::array({"reported", "triaged", "closed"}),
         {Stage::reported, Stage::closed}},
        {"order is the backend's",
         Json::array({"verified", "in_progress"}),
         {Stage::verified, Stage::inProgress}},
        {"null elements are dropped",
         Json::array({nullptr, "awaiting_parts"}),
         {Stage::awaitingParts}},
        {"only unknown stages", Json::array({"Reported", "done"}), all},
        {"an empty list", Json::array(), all},
        {"null", nullptr, all},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            rm::maintenanceSettingsFromRow(with(settingsRow(), "defect_workflow_stages", c.stages))
                .defectWorkflowStages,
            c.expected);
    }
    // Leaving the column out must behave like the null case in the table.
    EXPECT_EQ(rm::maintenanceSettingsFromRow(without(settingsRow(), "defect_workflow_stages"))
                  .defectWorkflowStages,
              all);
}

TEST(MaintenanceRows, SettingsModeAndReminderDays)
{
    const MaintenanceSettings settings = rm::maintenanceSettingsFromRow(settingsRow());
    EXPECT_EQ(settings.mode, MaintenanceMode::internalWorkshop);
    EXPECT_EQ(settings.defaultReminderDays, 21);
    // Removing both columns in one read shows that the defaults do not depend on each other.
    const MaintenanceSettings sparse = rm::maintenanceSettingsFromRow(
        without(without(settingsRow(), "mode"), "default_reminder_days"));
    EXPECT_EQ(sparse.mode, MaintenanceMode::disabled);
    EXPECT_EQ(sparse.defaultReminderDays, 30);
    EXPECT_EQ(
        rm::maintenanceSettingsFromRow(with(settingsRow(), "mode", "external_repair_provider"))
            .mode,
        MaintenanceMode::externalRepairProvider);
    // The mode text is matched with its case as well: the capitals make it unknown, which reads as
    // disabled, the same as a missing mode.
    EXPECT_EQ(rm::maintenanceSettingsFromRow(with(settingsRow(), "mode", "Internal_Workshop")).mode,
              MaintenanceMode::disabled);
}

TEST(MaintenanceRows, AWrongKindFailsTheReadAlsoInColumnsThatAreNotKept)
{
    using Read = std::function<void(const Json &)>;
    // The wrappers discard the mapped record, which gives mappers with different return types one
    // signature, so a single table can drive them.
    const Read item = [](const Json &r) { rm::vehicleMaintenanceItemFromRow(r); };
    const Read pmi = [](const Json &r) { rm::pmiCompletionFromRow(r); };
    const Read completion = [](const Json &r) { rm::maintenanceCompletionFromRow(r); };
    const Read repair = [](const Json &r) { rm::vehicleRepairFromRow(r); };
    const Read provider = [](const Json &r) { rm::externalRepairProviderFromRow(r); };
    const Read settings = [](const Json &r) { rm::maintenanceSettingsFromRow(r); };
    // `type` stands for a value of the wrong JSON kind, or a required column that is missing or
    // null. `format` stands for text where text belongs, but which cannot be read as a date.
    enum Failure { type, format };
    // The same column can fail in both ways: `next_due_date` as the number 20261201 is a type
    // failure, as the text `soon` a format failure. Fallbacks do not cover a wrong kind: an
    // unknown status text reads as current, but the number 1 throws. In the stages list, likewise,
    // null and unknown texts are dropped while a number fails the whole read.
    const struct
    {
        const char *name;
        Read read;
        Json row;
        Failure failure;
    } cases[] = {
        {"item: no created_at", item, without(itemRow(), "created_at"), type},
        {"item: a numeric title", item, with(itemRow(), "title", 7), type},
        {"item: next_due_date as a number", item, with(itemRow(), "next_due_date", 20261201), type},
        {"item: next_due_date that is no date", item, with(itemRow(), "next_due_date", "soon"),
         format},
        {"item: reminder_days as text", item, with(itemRow(), "reminder_days", "14"), type},
        {"item: a numeric status", item, with(itemRow(), "status", 1), type},
        {"item: a null vehicle id", item, with(itemRow(), "vehicle_id", nullptr), type},
        {"pmi: no completed_by", pmi, without(pmiRow(), "completed_by"), type},
        {"pmi: no odometer", pmi, without(pmiRow(), "odometer_at_inspection"), type},
        {"pmi: odometer as text", pmi, with(pmiRow(), "odometer_at_inspection", "41250"), type},
        {"pmi: linked defects as text", pmi, with(pmiRow(), "linked_defect_ids", "d1"), type},
        {"pmi: inspector as a number", pmi, with(pmiRow(), "inspector_name", 3), type},
        {"pmi: next due date junk", pmi, with(pmiRow(), "next_due_date", "later"), format},
        {"pmi: next due mileage as text", pmi, with(pmiRow(), "next_due_mileage", "1"), type},
        {"completion: no vehicle id", completion, without(completionRow(), "vehicle_id"), type},
        {"completion: result as a boolean", completion, with(completionRow(), "result", true),
         type},
        {"completion: no completed_date", completion, without(completionRow(), "completed_date"),
         type},
        {"repair: cost as text", repair, with(repairRow(), "cost", "12.50"), type},
        {"repair: no updated_at", repair, without(repairRow(), "updated_at"), type},
        {"repair: defect id as a number", repair, with(repairRow(), "defect_id", 9), type},
        {"provider: active as text", provider, with(providerRow(), "active", "true"), type},
        {"provider: no company name", provider, without(providerRow(), "company_name"), type},
        {"settings: no company id", settings, without(settingsRow(), "company_id"), type},
        {"settings: stages as text", settings,
         with(settingsRow(), "defect_workflow_stages", "reported"), type},
        {"settings: a numeric stage", settings,
         with(settingsRow(), "defect_workflow_stages", Json::array({"reported", 2})), type},
        {"settings: updated_by as a number", settings, with(settingsRow(), "updated_by", 1), type},
        {"settings: no updated_at", settings, without(settingsRow(), "updated_at"), type},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The two exception types are checked apart, so throwing the wrong one fails the case even
        // though the read was refused.
        if (c.failure == format)
            EXPECT_THROW(c.read(c.row), platform::FormatError);
        else
            EXPECT_THROW(c.read(c.row), platform::TypeError);
    }
}

} // namespace maintenance_rows_test
