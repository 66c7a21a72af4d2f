/*
 * Turns one JSON row from the maintenance server functions into one record. Each reader fills a
 * local record column by column through the strict helpers, and a column of the wrong kind ends
 * the call with an exception, so the caller gets a whole record or none. Columns the record has no
 * field for are read as bare statements, for the check alone. Status-like text is checked for its
 * kind first and then handed to a FromString converter. The readers share no state and do not
 * depend on one another.
 */
#include "maintenance/maintenance_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"

namespace SupabaseRowMappers {

namespace {

using StrictColumns::boolOr;
using StrictColumns::dateTime;
using StrictColumns::intOr;
using StrictColumns::optionalDateTime;
using StrictColumns::optionalDouble;
using StrictColumns::optionalInt;
using StrictColumns::optionalInt32;
using StrictColumns::optionalText;
using StrictColumns::requiredInt;
using StrictColumns::requiredText;

// A list column that is checked for its kind only.
void checkListOrNull(const Json &row, const char *name)
{
    // Elements are not looked at: a list mixing numbers and nulls passes, as does null itself,
    // while an object, a text or a number throws.
    const Json &value = column(row, name);
    if (!value.is_null() && !value.is_array())
        throw platform::TypeError(QStringLiteral("Expected a list or null."));
}

// The completion columns that both completion kinds carry and neither keeps.
void checkUnkeptCompletionColumns(const Json &row)
{
    // The results are dropped on purpose: each call is here for its exception. Removing one would
    // let a wrongly typed column through unnoticed in both pmiCompletionFromRow and
    // maintenanceCompletionFromRow.
    optionalText(row, "inspector_name");
    optionalText(row, "certificate_mime_type");
    optionalDateTime(row, "next_due_date");
    optionalInt(row, "next_due_mileage");
    requiredText(row, "completed_by");
}

} // namespace

VehicleMaintenanceItem vehicleMaintenanceItemFromRow(const Json &row)
{
    VehicleMaintenanceItem item;
    item.id = requiredText(row, "id");
    item.companyId = requiredText(row, "company_id");
    item.vehicleId = requiredText(row, "vehicle_id");
    // Read as optional text, so a null gets as far as the converter, and the converter decides
    // which type stands for it; the same holds for status and trigger_method below.
    item.scheduleType = maintenanceScheduleTypeFromString(optionalText(row, "schedule_type"));
    item.title = requiredText(row, "title");
    item.notes = optionalText(row, "notes");
    item.lastCompletedDate = optionalDateTime(row, "last_completed_date");
    item.nextDueDate = optionalDateTime(row, "next_due_date");
    item.mileageDue = optionalInt(row, "mileage_due");
    item.reminderMileage = optionalInt(row, "reminder_mileage");
    // The fallback of 30 is applied here, whereas reminder_mileage above stays empty and gets its
    // 500 only when MaintenanceScheduleFormLogic::fromItem opens the item for editing.
    item.reminderDays = intOr(row, "reminder_days", 30);
    item.status = vehicleMaintenanceStatusFromString(optionalText(row, "status"));
    item.attachmentStoragePath = optionalText(row, "attachment_storage_path");
    item.attachmentFilename = optionalText(row, "attachment_filename");
    item.attachmentMimeType = optionalText(row, "attachment_mime_type");
    item.createdBy = requiredText(row, "created_by");
    item.createdAt = dateTime(row, "created_at");
    item.updatedAt = dateTime(row, "updated_at");
    item.archivedAt = StrictColumns::tolerantInstant(row, "archived_at");
    item.triggerMethod = maintenanceIntervalTriggerFromString(optionalText(row, "trigger_method"));
    // The due-date calculation takes this number as an int, hence the narrower reader than for the
    // mileages around it, which are 64-bit.
    item.intervalValue = optionalInt32(row, "interval_value");
    item.mileageAtLastCompletion = optionalInt(row, "mileage_at_last_completion");
    item.mileageInterval = optionalInt(row, "mileage_interval");
    // Kept apart from mileage_due, since nothing is merged here; fromItem later prefers this value
    // and falls back to the other one.
    item.nextDueMileage = optionalInt(row, "next_due_mileage");
    item.customTypeKey = optionalText(row, "custom_type_key");
    item.statusDetail = optionalText(row, "status_detail");
    return item;
}

PmiCompletionRecord pmiCompletionFromRow(const Json &row)
{
    // Neither list has a field in the record. As these checks run first, a row with several bad
    // columns reports a bad list before anything else.
    checkListOrNull(row, "linked_defect_ids");
    checkListOrNull(row, "linked_repair_ids");
    PmiCompletionRecord record;
    record.id = requiredText(row, "id");
    record.companyId = requiredText(row, "company_id");
    record.vehicleId = requiredText(row, "vehicle_id");
    record.maintenanceItemId = requiredText(row, "maintenance_item_id");
    record.inspectionDate = dateTime(row, "inspection_date");
    // A PMI completion must have a reading, unlike the service completion below, whose odometer
    // column may be empty.
    record.odometerAtInspection = requiredInt(row, "odometer_at_inspection");
    record.result = pmiInspectionResultFromString(optionalText(row, "result"));
    record.externalProviderId = optionalText(row, "external_provider_id");
    record.advisories = optionalText(row, "advisories");
    optionalText(row, "defects_identified");
    record.notes = optionalText(row, "notes");
    // Both certificate columns are only checked here, while maintenanceCompletionFromRow keeps the
    // same two in its record.
    optionalText(row, "certificate_storage_path");
    optionalText(row, "certificate_filename");
    checkUnkeptCompletionColumns(row);
    record.completedAt = dateTime(row, "completed_at");
    return record;
}

MaintenanceCompletionRecord maintenanceCompletionFromRow(const Json &row)
{
    MaintenanceCompletionRecord record;
    record.id = requiredText(row, "id");
    record.companyId = requiredText(row, "company_id");
    // Must be present but is not kept; the company and maintenance item ids are the links the
    // record retains.
    requiredText(row, "vehicle_id");
    record.maintenanceItemId = requiredText(row, "maintenance_item_id");
    record.completedDate = dateTime(row, "completed_date");
    record.odometerAtCompletion = optionalInt(row, "odometer_at_completion");
    // Stays free text, where the PMI reader turns the column of the same name into a
    // PmiInspectionResult.
    record.result = optionalText(row, "result");
    record.externalProviderId = optionalText(row, "external_provider_id");
    record.advisories = optionalText(row, "advisories");
    record.notes = optionalText(row, "notes");
    record.certificateStoragePath = optionalText(row, "certificate_storage_path");
    record.certificateFilename = optionalText(row, "certificate_filename");
    checkUnkeptCompletionColumns(row);
    record.completedAt = dateTime(row, "completed_at");
    return record;
}

VehicleRepair vehicleRepairFromRow(const Json &row)
{
    VehicleRepair repair;
    repair.id = requiredText(row, "id");
    repair.companyId = requiredText(row, "company_id");
    repair.vehicleId = requiredText(row, "vehicle_id");
    // Here, and at the other bare calls down to updated_at, the column is checked and its value
    // dropped, so a repair carries no defect, provider, cost or notes.
    optionalText(row, "defect_id");
    repair.title = requiredText(row, "title");
    optionalText(row, "description");
    repair.repairStatus = repairStatusFromString(optionalText(row, "repair_status"));
    optionalText(row, "provider_id");
    optionalText(row, "assigned_user_id");
    repair.bookingDate = optionalDateTime(row, "booking_date");
    repair.startDate = optionalDateTime(row, "start_date");
    repair.completionDate = optionalDateTime(row, "completion_date");
    optionalDouble(row, "cost");
    optionalText(row, "invoice_reference");
    optionalText(row, "notes");
    requiredText(row, "created_by");
    repair.createdAt = dateTime(row, "created_at");
    dateTime(row, "updated_at");
    repair.archivedAt = StrictColumns::tolerantInstant(row, "archived_at");
    return repair;
}

ExternalRepairProvider externalRepairProviderFromRow(const Json &row)
{
    ExternalRepairProvider provider;
    provider.id = requiredText(row, "id");
    provider.companyId = requiredText(row, "company_id");
    provider.companyName = requiredText(row, "company_name");
    provider.contactName = optionalText(row, "contact_name");
    provider.phone = optionalText(row, "phone");
    provider.email = optionalText(row, "email");
    provider.address = optionalText(row, "address");
    provider.notes = optionalText(row, "notes");
    // Checked without being kept: rows that differ only in this flag give equal records. The
    // archive time below is kept.
    boolOr(row, "active", true);
    provider.archivedAt = StrictColumns::tolerantInstant(row, "archived_at");
    provider.createdBy = requiredText(row, "created_by");
    provider.createdAt = dateTime(row, "created_at");
    dateTime(row, "updated_at");
    return provider;
}

MaintenanceSettings maintenanceSettingsFromRow(const Json &row)
{
    MaintenanceSettings settings;
    const Json &stages = column(row, "defect_workflow_stages");
    if (!stages.is_null() && !stages.is_array())
        throw platform::TypeError(QStringLiteral("Expected a list or null."));
    // Collected apart from the settings, so that the stages MaintenanceSettings starts with are
    // replaced in one go or not at all.
    QList<DefectWorkflowStage> chosen;
    for (const Json &element : stages) {
        if (element.is_null())
            continue;
        if (!element.is_string())
            throw platform::TypeError(QStringLiteral("Expected text or null."));
        // An unknown stage name is skipped instead of failing the row, so a list of one known
        // name, a null and one unknown name gives a single stage. Order and duplicates stay as the
        // row has them; an element that is neither text nor null has already thrown.
        if (const auto stage = defectWorkflowStageFromString(platform::json::string(element)))
            chosen.append(*stage);
    }
    // An empty list, or one without a known stage, keeps the default stages rather than leaving
    // the workflow with none.
    if (!chosen.isEmpty())
        settings.defectWorkflowStages = chosen;
    requiredText(row, "company_id");
    settings.mode = maintenanceModeFromString(optionalText(row, "mode"));
    // The same fallback of 30 as for an item's own reminder_days in vehicleMaintenanceItemFromRow;
    // change the two together if they are to agree.
    settings.defaultReminderDays = intOr(row, "default_reminder_days", 30);
    optionalText(row, "updated_by");
    dateTime(row, "updated_at");
    return settings;
}

} // namespace SupabaseRowMappers
