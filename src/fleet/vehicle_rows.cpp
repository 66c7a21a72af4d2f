/*
 * Converts backend JSON to the fleet types and a vehicle back to a row. Vehicle rows must have
 * their ids, while the other columns fall back to a default or to no value. The snapshot reader
 * starts from the check row's values and lays over them whatever the snapshot holds, accepting
 * camel-case and snake-case keys. The mileage ledger readers are stricter, since a flag of the
 * wrong kind stops the read. The functions share no state and work from their arguments alone.
 */
#include "fleet/vehicle_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"

namespace SupabaseRowMappers {

namespace {

// The first of the keys whose value is not null, or nullptr.
const char *vehicleFirstPresent(const Json &object, std::initializer_list<const char *> keys)
{
    // The order of the keys is their precedence, and a key holding null is passed over:
    // {"companyId": null, "company_id": "c7"} gives "company_id". The result is one of the
    // caller's own literals, so it outlives the list.
    for (const char *key : keys) {
        if (!column(object, key).is_null())
            return key;
    }
    return nullptr;
}

// JSON object keys are always text here, so any object goes straight to the flags reader.
VehicleFeatures _vehicleFeaturesFromJson(const Json &value)
{
    if (!value.is_object())
        return VehicleFeatures::empty();
    return VehicleFeatures::fromJson(value);
}

// A text that must be there: absent or of another kind fails the read.
QString vehicleRequiredText(const Json &row, const char *name)
{
    const std::optional<QString> value = textOrNull(row, name);
    if (!value)
        throw platform::TypeError(
            QStringLiteral("%1 is missing from the mileage entry.").arg(QLatin1String(name)));
    return *value;
}

// A JSON boolean, false when absent; any other kind fails the read.
bool strictFlag(const Json &row, const char *name)
{
    // Unlike tolerantBool, this does not interpret other kinds: the text "true" or the number 1
    // throws.
    const Json &value = column(row, name);
    if (value.is_null())
        return false;
    if (!value.is_boolean())
        throw platform::TypeError(
            QStringLiteral("%1 must be a boolean, found %2.")
                .arg(QLatin1String(name), QString::fromLatin1(value.type_name())));
    return value.get<bool>();
}

} // namespace

VehicleOperationalStatus parseOperationalStatus(const Json &value)
{
    // Null is settled before the text form is taken, so the status parser never sees the text of a
    // null.
    if (value.is_null())
        return VehicleOperationalStatus::available;
    return vehicleOperationalStatusFromString(platform::json::textForm(value));
}

Vehicle vehicleFromRow(const Json &row)
{
    // Checked before anything is built, so a row without its ids fails as a whole and never yields
    // a half-filled vehicle.
    requireIds(row, QStringLiteral("Vehicle"), {"id", "company_id"});
    Vehicle vehicle;
    vehicle.id = idText(column(row, "id"));
    vehicle.registration = textOr(row, "registration");
    vehicle.companyId = idText(column(row, "company_id"));
    vehicle.make = textOrNull(row, "make");
    vehicle.model = textOrNull(row, "model");
    vehicle.nickname = textOrNull(row, "nickname");
    // A row that does not say is taken as active.
    vehicle.isActive = StrictColumns::tolerantBool(row, "is_active", true);
    vehicle.operationalStatus = parseOperationalStatus(column(row, "operational_status"));
    vehicle.vin = textOrNull(row, "vin");
    vehicle.year = StrictColumns::tolerantInt32(row, "year");
    vehicle.fuelType = textOrNull(row, "fuel_type");
    vehicle.motExpiry = StrictColumns::tolerantDate(row, "mot_expiry");
    vehicle.serviceDueDate = StrictColumns::tolerantDate(row, "service_due_date");
    vehicle.serviceDueMileage = StrictColumns::tolerantInt32(row, "service_due_mileage");
    vehicle.photoUrl = textOrNull(row, "photo_url");
    vehicle.profileNotes = textOrNull(row, "profile_notes");
    vehicle.latestMileage = StrictColumns::tolerantDouble(row, "latest_mileage");
    // This parser gives a unit for whatever text it gets. The snapshot reader uses maybeParse
    // instead, because it has to know when there was no usable unit.
    vehicle.odometerUnit = OdometerUnitX::tryParse(textOrNull(row, "odometer_unit"));
    // Text that names no known type leaves the type unset; there is no default type.
    vehicle.vehicleType = VehicleTypeX::tryParse(textOrNull(row, "vehicle_type"));
    vehicle.features = _vehicleFeaturesFromJson(column(row, "features"));
    vehicle.checklistTemplateId = optionalId(row, "checklist_template_id");
    return vehicle;
}

Json vehicleToRow(const Vehicle &vehicle, const QString &companyId)
{
    Json row = Json::object();
    row["company_id"] = companyId;
    // Registrations are stored in one form: " ab12 cde " is written as "AB12 CDE". Only the outer
    // spaces go.
    row["registration"] = vehicle.registration.trimmed().toUpper();
    // An unset optional is written as an explicit null and not left out, so clearing a field on
    // the vehicle also clears its column on an update.
    row["nickname"] = StrictColumns::orNull(vehicle.nickname);
    row["make"] = StrictColumns::orNull(vehicle.make);
    row["model"] = StrictColumns::orNull(vehicle.model);
    row["vin"] = StrictColumns::orNull(vehicle.vin);
    row["year"] = StrictColumns::orNull(vehicle.year);
    row["fuel_type"] = StrictColumns::orNull(vehicle.fuelType);
    row["mot_expiry"] = StrictColumns::dateOrNull(vehicle.motExpiry);
    row["service_due_date"] = StrictColumns::dateOrNull(vehicle.serviceDueDate);
    row["service_due_mileage"] = StrictColumns::orNull(vehicle.serviceDueMileage);
    row["photo_url"] = StrictColumns::orNull(vehicle.photoUrl);
    row["profile_notes"] = StrictColumns::orNull(vehicle.profileNotes);
    if (vehicle.latestMileage)
        row["latest_mileage"] = *vehicle.latestMileage;
    row["odometer_unit"] = OdometerUnitX::name(vehicle.odometerUnit);
    row["is_active"] = vehicle.isActive;
    row["operational_status"] = VehicleOperationalStatusX::name(vehicle.operationalStatus);
    // Both branches are wrapped in Json because the conditional operator needs one common type for
    // a text and a null.
    row["vehicle_type"]
        = vehicle.vehicleType ? Json(VehicleTypeX::name(*vehicle.vehicleType)) : Json(nullptr);
    row["features"] = vehicle.features.toJson();
    row["checklist_template_id"] = StrictColumns::orNull(vehicle.checklistTemplateId);
    return row;
}

// Precedence is snapshot first, then the check row's value. The arguments are therefore assigned
// before the snapshot is looked at, and the early return for a snapshot that is not an object
// already carries them.
Vehicle vehicleFromSnapshotJson(const Json &snapshot, const QString &companyId,
                                const QString &vehicleId, std::optional<OdometerUnit> odometerUnit,
                                const QString &registration)
{
    Vehicle vehicle;
    vehicle.id = vehicleId;
    vehicle.registration = registration;
    vehicle.companyId = companyId;
    // Kilometres are the last resort, when neither the check row nor the snapshot gives a unit.
    vehicle.odometerUnit = odometerUnit.value_or(OdometerUnit::km);
    if (!snapshot.is_object())
        return vehicle;

    // An empty id in the snapshot would make the vehicle read as never saved, so it yields to
    // the check row's id as a missing one does.
    if (const QString id = idText(column(snapshot, "id")); !id.isEmpty())
        vehicle.id = id;
    // Taken as the snapshot has it, without the trimming and upper-casing done when a row is
    // written.
    if (const auto text = textOrNull(snapshot, "registration"))
        vehicle.registration = *text;
    // The spelling is chosen by being non-null, before the id is read. With "companyId" empty and
    // "company_id" set to "c7", the empty one is chosen and the check row's company id stays.
    if (const char *key = vehicleFirstPresent(snapshot, {"companyId", "company_id"})) {
        if (const QString id = idText(column(snapshot, key)); !id.isEmpty())
            vehicle.companyId = id;
    }
    // The check row has no counterpart for these three, so they stay null when the snapshot lacks
    // them.
    vehicle.make = textOrNull(snapshot, "make");
    vehicle.model = textOrNull(snapshot, "model");
    vehicle.nickname = textOrNull(snapshot, "nickname");
    // With none of the three spellings present, the vehicle keeps the default it was constructed
    // with.
    if (const char *key = vehicleFirstPresent(snapshot, {"active", "isActive", "is_active"}))
        vehicle.isActive = StrictColumns::tolerantBool(snapshot, key, true);
    if (const char *key
        = vehicleFirstPresent(snapshot, {"operationalStatus", "operational_status"}))
        vehicle.operationalStatus = parseOperationalStatus(column(snapshot, key));
    if (const char *key = vehicleFirstPresent(snapshot, {"odometerUnit", "odometer_unit"})) {
        // A unit text that is not recognised leaves the unit chosen above in place.
        if (const auto unit = OdometerUnitX::maybeParse(textOrNull(snapshot, key)))
            vehicle.odometerUnit = *unit;
    }
    return vehicle;
}

// Answers none for an empty list, a value that is not an object, a missing or null unit and an
// unrecognised unit text, so the caller can pick its own fallback.
std::optional<OdometerUnit> odometerUnitFromEmbeddedVehicle(const Json &value)
{
    // Points into the caller's value, so neither the list nor its element is copied.
    const Json *embedded = &value;
    if (value.is_array()) {
        if (value.empty())
            return std::nullopt;
        embedded = &value.front();
    }
    if (!embedded->is_object())
        return std::nullopt;
    // Snake case comes first here, the reverse of the snapshot reader's order.
    const char *key = vehicleFirstPresent(*embedded, {"odometer_unit", "odometerUnit"});
    if (!key)
        return std::nullopt;
    return OdometerUnitX::maybeParse(textOrNull(*embedded, key));
}

VehicleEffectiveStatus vehicleEffectiveStatusFromJson(const Json &json)
{
    // The id is only a check that the answer is about a vehicle; the result has no field for it.
    if (idText(column(json, "vehicle_id")).isEmpty())
        throw platform::StateError(
            QStringLiteral("vehicle_id is missing from effective status response."));
    VehicleEffectiveStatus status;
    // The status and the block are read independently. {"status": "recalled", "blocks_use": true}
    // gives available, as that text is not in the table, yet blocksUse is still true.
    status.status = effectiveVehicleStatusFromString(textOrNull(json, "status"));
    status.reason = textOr(json, "reason");
    status.blocksUse = StrictColumns::tolerantBool(json, "blocks_use", false);
    status.driverMessage = textOrNull(json, "driver_message");
    status.checkedAt = StrictColumns::tolerantInstant(json, "checked_at");
    return status;
}

VehicleMileageHistoryEntry vehicleMileageHistoryFromRow(const Json &row)
{
    VehicleMileageHistoryEntry entry;
    entry.id = vehicleRequiredText(row, "id");
    entry.companyId = vehicleRequiredText(row, "company_id");
    entry.vehicleId = vehicleRequiredText(row, "vehicle_id");
    // The reading itself is not required: a row without one gives 0 where a missing id would
    // throw.
    entry.mileage = StrictColumns::tolerantDouble(row, "mileage").value_or(0);
    const QString recordedAt = vehicleRequiredText(row, "recorded_at");
    // A time that does not parse fails the read, with the text in the message; no substitute time
    // is put into the ledger entry.
    const auto parsed = platform::DateTime::parseIso8601(recordedAt);
    if (!parsed)
        throw platform::FormatError(QStringLiteral("Invalid date format: ") + recordedAt);
    // Held in UTC, whatever offset the text carried.
    entry.recordedAt = parsed->toUtc();
    entry.driverId = textOrNull(row, "driver_id");
    entry.walkaroundCheckId = textOrNull(row, "walkaround_check_id");
    entry.isOverride = strictFlag(row, "is_override");
    entry.flaggedForReview = strictFlag(row, "flagged_for_review");
    return entry;
}

// Missing flags count as false, so an empty object gives a result that is not valid, asks for no
// override and has no previous mileage or message.
MileageValidationResult mileageValidationResultFromRow(const Json &row)
{
    MileageValidationResult result;
    result.isValid = strictFlag(row, "is_valid");
    result.previousMileage = StrictColumns::tolerantDouble(row, "previous_mileage");
    result.requiresOverride = strictFlag(row, "requires_override");
    result.warningMessage = textOrNull(row, "warning_message");
    return result;
}

} // namespace SupabaseRowMappers
