/*
 * Turns a stored row of a vehicle check into a WalkaroundCheck and builds the snapshot JSON that
 * holds its answers. Reading starts at walkaroundCheckFromRow, which takes plain values from
 * columns and hands the snapshot to readers that accept either container form and two shapes of
 * item. Writing goes item by item into a list, and the envelope wraps that list with the readings.
 * The functions share no state, but the keys written for an item must match the ones snapshotItem
 * reads.
 */
#include "checks/walkaround_check_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "fleet/vehicle_rows.h"
#include "platform/time/date_time.h"

namespace SupabaseRowMappers {

namespace {

// Tests presence only, so a key that holds null still counts as there.
bool has(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key);
}

// An unset description is written as null, while an unset itemKey or sectionKey leaves no key at
// all.
Json checklistItemToSnapshotJson(const ChecklistItem &item)
{
    Json json = Json::object();
    json["id"] = item.id;
    json["section"] = item.section;
    json["title"] = item.title;
    json["description"] = item.description ? Json(*item.description) : Json();
    json["status"] = ChecklistItemStatusX::name(item.status);
    json["defectNotes"] = item.defectNotes;
    json["itemType"] = ChecklistItemTypeX::wireValue(item.itemType);
    if (item.itemKey)
        json["itemKey"] = *item.itemKey;
    if (item.sectionKey)
        json["sectionKey"] = *item.sectionKey;
    return json;
}

// The answer points at the list inside the caller's snapshot, so it must not be used after that
// snapshot changes or goes away. Null means there is no list, which differs here from an empty
// one.
const Json *checklistItemsListFromSnapshot(const Json &snapshot)
{
    if (snapshot.is_array())
        return &snapshot;
    if (snapshot.is_object()) {
        const Json &items = column(snapshot, "items");
        if (items.is_array())
            return &items;
    }
    return nullptr;
}

// Reads the shape that states its result as an "ok" flag. {"label": "Lights", "ok": false} becomes
// an item titled Lights with status defect, and without an "ok" key it would be ok. The item type
// and both keys stay at their defaults.
ChecklistItem olderItem(const Json &element)
{
    ChecklistItem item;
    item.status = StrictColumns::tolerantBool(element, "ok", true) ? ChecklistItemStatus::ok
                                                                   : ChecklistItemStatus::defect;
    item.id = idText(column(element, "id"));
    item.section = textOr(element, "section", QStringLiteral("General"));
    const std::optional<QString> title = textOrNull(element, "title");
    const std::optional<QString> label = textOrNull(element, "label");
    // A title wins over a label when the element carries both.
    item.title = title ? *title : label.value_or(QString());
    item.description = textOrNull(element, "description");
    item.defectNotes = textOr(element, "defectNotes");
    return item;
}

// Reads the shape checklistItemToSnapshotJson writes. The required, lock, photo and notes flags
// come out as the defaults of ChecklistItem, whatever they were when the check was submitted.
ChecklistItem snapshotItem(const Json &element)
{
    ChecklistItem item;
    item.id = idText(column(element, "id"));
    item.section = textOr(element, "section");
    item.title = textOr(element, "title");
    item.description = textOrNull(element, "description");
    item.status = ChecklistItemStatusX::parse(textOrNull(element, "status"));
    item.defectNotes = textOr(element, "defectNotes");
    item.itemType = ChecklistItemTypeX::parse(textOrNull(element, "itemType"));
    item.itemKey = textOrNull(element, "itemKey");
    item.sectionKey = textOrNull(element, "sectionKey");
    return item;
}

// The row's own column comes first and the snapshot is the fallback. Readings without a position
// are dropped while parsing, so a column holding only such entries also falls through to the
// snapshot.
QList<TyreTreadReading> tyreTreadDepthsFromRow(const Json &row)
{
    QList<TyreTreadReading> readings
        = TyreTreadReading::listFromJson(column(row, "tyre_tread_depths"));
    if (!readings.isEmpty())
        return readings;
    const Json &snapshot = column(row, "checklist_snapshot");
    if (!snapshot.is_object())
        return {};
    // The snake-case key is tried only when the camel-case one is null; an empty camel-case list
    // is taken as it is and gives no readings.
    const Json &camel = column(snapshot, "tyreTreadDepths");
    return TyreTreadReading::listFromJson(camel.is_null() ? column(snapshot, "tyre_tread_depths")
                                                          : camel);
}

} // namespace

// The mileage override fields and the previously recorded mileage are not filled from the row, so
// a check read back carries their defaults.
WalkaroundCheck walkaroundCheckFromRow(const Json &row)
{
    // Runs before the other reads so that a row without its two ids fails instead of giving a
    // check that cannot be addressed.
    requireIds(row, QStringLiteral("WalkaroundCheck"), {"id", "company_id"});
    WalkaroundCheck check;
    check.id = idText(column(row, "id"));
    check.companyId = idText(column(row, "company_id"));
    const QString vehicleId = idText(column(row, "vehicle_id"));
    const QString registration = textOr(row, "registration_snapshot");
    check.vehicle = vehicleFromSnapshotJson(
        column(row, "vehicle_snapshot"), check.companyId, vehicleId,
        odometerUnitFromEmbeddedVehicle(column(row, "vehicles")), registration);
    check.driverId = idText(column(row, "driver_id"));
    check.driverNameSnapshot = textOr(row, "driver_name_snapshot");
    // Without a start mileage the check reads 0, the same as a stored zero, whereas a missing end
    // mileage stays unset.
    check.mileage = StrictColumns::tolerantDouble(row, "mileage").value_or(0);
    check.submittedAt = StrictColumns::tolerantInstant(row, "submitted_at");
    // Prepares the substitute for started_at: the creation time, or the submission time when there
    // is none. submittedAt therefore has to be read before this step.
    std::optional<platform::DateTime> untimedStart
        = StrictColumns::tolerantInstant(row, "created_at");
    if (!untimedStart)
        untimedStart = check.submittedAt;
    check.startedAt = StrictColumns::instantOrNow(row, "started_at", untimedStart);
    check.status = walkaroundStatusFromString(textOrNull(row, "status"));
    check.items = checklistItemsFromSnapshot(column(row, "checklist_snapshot"));
    check.officeNote = textOrNull(row, "office_note");
    check.durationSeconds = StrictColumns::tolerantInt32(row, "duration_seconds");
    check.defectIds = StrictColumns::idList(row, "defect_ids");
    check.shiftId = optionalId(row, "shift_id");
    check.shiftVehicleUsageId = optionalId(row, "shift_vehicle_usage_id");
    check.templateId = optionalId(row, "template_id");
    check.templateKey = textOrNull(row, "template_key");
    check.templateVersion = StrictColumns::tolerantInt32(row, "template_version");
    check.fuelLevel = FuelLevelReadingX::tryParse(textOrNull(row, "fuel_level"));
    check.adblueLevel = AdBlueLevelReadingX::tryParse(textOrNull(row, "adblue_level"));
    check.endFuelLevel = FuelLevelReadingX::tryParse(textOrNull(row, "end_fuel_level"));
    check.endAdblueLevel = AdBlueLevelReadingX::tryParse(textOrNull(row, "end_adblue_level"));
    check.tyreTreadDepths = tyreTreadDepthsFromRow(row);
    check.endMileage = StrictColumns::tolerantDouble(row, "end_mileage");
    check.endReadingsAt = StrictColumns::tolerantInstant(row, "end_readings_at");
    check.mergedIntoCheckId = optionalId(row, "merged_into_check_id");
    return check;
}

QList<ChecklistItem> checklistItemsFromSnapshot(const Json &snapshot)
{
    QList<ChecklistItem> items;
    const Json *list = checklistItemsListFromSnapshot(snapshot);
    if (!list)
        return items;
    // Each stored element gives exactly one item, in order. An element that is not an object
    // becomes a default item rather than being skipped, so positions and the count still match the
    // stored list.
    for (const Json &element : *list) {
        if (!element.is_object())
            items.append(ChecklistItem{});
        else if (has(element, "label") || has(element, "ok"))
            items.append(olderItem(element));
        else
            items.append(snapshotItem(element));
    }
    return items;
}

Json checklistSnapshotToJson(const QList<ChecklistItem> &items)
{
    Json list = Json::array();
    for (const ChecklistItem &item : items)
        list.push_back(checklistItemToSnapshotJson(item));
    return list;
}

// On reading back, walkaroundCheckFromRow takes only the items and, as a fallback, the tread
// depths from this envelope; the mileage, levels and template values come from the row's columns.
Json checklistSnapshotEnvelope(
    const QList<ChecklistItem> &items, double mileage, const std::optional<QString> &templateId,
    const std::optional<QString> &templateKey, std::optional<int> templateVersion,
    const std::optional<QString> &vehicleType, std::optional<FuelLevelReading> fuelLevel,
    std::optional<AdBlueLevelReading> adblueLevel, const QList<TyreTreadReading> &tyreTreadDepths)
{
    Json envelope = Json::object();
    if (templateId)
        envelope["templateId"] = *templateId;
    if (templateKey)
        envelope["templateKey"] = *templateKey;
    if (templateVersion)
        envelope["templateVersion"] = *templateVersion;
    if (vehicleType)
        envelope["vehicleType"] = *vehicleType;
    if (fuelLevel)
        envelope["fuelLevel"] = FuelLevelReadingX::name(*fuelLevel);
    if (adblueLevel)
        envelope["adblueLevel"] = AdBlueLevelReadingX::name(*adblueLevel);
    // Written even when it is 0, unlike the optional values above.
    envelope["mileage"] = mileage;
    if (!tyreTreadDepths.isEmpty()) {
        Json readings = Json::array();
        for (const TyreTreadReading &reading : tyreTreadDepths)
            readings.push_back(reading.toJson());
        envelope["tyreTreadDepths"] = readings;
    }
    // This key is the one checklistItemsListFromSnapshot looks for in an object; under another
    // name the check would read back with no items.
    envelope["items"] = checklistSnapshotToJson(items);
    return envelope;
}

} // namespace SupabaseRowMappers
