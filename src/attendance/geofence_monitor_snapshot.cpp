/*
 * Turns the monitor snapshot into JSON and back, and maps region events onto the plans it holds.
 * Company, depot, zone, shift, region and plan each have a writer and a matching reader, so a key
 * changed in one needs the same change in the other. The small reading helpers throw Malformed at
 * any depth, and fromJson turns that into no snapshot. Once loaded, resolveEvent finds the depot
 * behind a region event, and shiftsForDepot takes that depot's id to give its shifts.
 */
#include "attendance/geofence_monitor_snapshot.h"

#include <cmath>

#include "platform/json/json.h"
#include "platform/json/text_form.h"
#include "sites/monitored_geofence_region.h"

// The snapshot is read strictly: a required value that is missing, or any value of another
// kind than the writer puts there, makes the whole snapshot unusable. A stale or foreign value
// must not steer attendance in the background, where nobody sees what went wrong.

namespace {

// Thrown by the reading helpers to leave any depth of nesting at once. It has no base class, so a
// handler for std::exception would not catch it; the readers must run under a handler that names
// it, as they do in fromJson.
struct Malformed
{ };

using platform::DateTime;

// A null member counts as absent, so an optional value may be stored either way. The pointer leads
// into the given object and holds only while that object lives unchanged.
const Json *present(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

// A key stored as null fails just as a missing one does. The reference points into the object, so
// the object must outlive its use.
const Json &required(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        throw Malformed{};
    return *value;
}

// Empty text is accepted; only absence, null and another kind of value are refused.
QString requiredText(const Json &object, const char *key)
{
    const Json &value = required(object, key);
    if (!value.is_string())
        throw Malformed{};
    return value.get<QString>();
}

// There are three outcomes: absent or null gives none, text gives its value, and anything else
// throws. A name stored as the number 5 therefore fails the load instead of falling back to the
// default name.
std::optional<QString> snapshotOptionalText(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw Malformed{};
    return value->get<QString>();
}

// Text that does not parse as ISO-8601 is as malformed as a number in its place. The result is in
// UTC, the form in which the writers store their times.
DateTime instantFrom(const Json &value)
{
    if (!value.is_string())
        throw Malformed{};
    const std::optional<DateTime> parsed = DateTime::parseIso8601(value.get<QString>());
    if (!parsed)
        throw Malformed{};
    return parsed->toUtc();
}

DateTime requiredInstant(const Json &object, const char *key)
{
    return instantFrom(required(object, key));
}

// Takes whole and fractional JSON numbers alike, so a radius stored as 150 reads the same as
// 150.0. A number held as text, such as "150", throws.
double numberFrom(const Json &value)
{
    if (!value.is_number())
        throw Malformed{};
    return value.get<double>();
}

double requiredNumber(const Json &object, const char *key)
{
    return numberFrom(required(object, key));
}

// Gives none only for a missing or null value, so a caller's value_or default cannot hide a value
// of the wrong kind.
std::optional<double> optionalNumber(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    return numberFrom(*value);
}

std::optional<int> optionalInteger(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<int>();
    // A whole number written with a point is still that number.
    if (value->is_number_float()) {
        // The size is checked before the cast because converting a double that int cannot hold is
        // undefined behaviour. The bound of 1e9 lies below 2147483647, the largest 32-bit int.
        const double number = value->get<double>();
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e9)
            return static_cast<int>(number);
    }
    throw Malformed{};
}

// Only true and false count: a stored 1 or "true" throws instead of being converted.
std::optional<bool> snapshotOptionalBool(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        throw Malformed{};
    return value->get<bool>();
}

// Absent: empty; present: an array whose elements are all objects.
QList<const Json *> objectArray(const Json &object, const char *key)
{
    // The elements are borrowed from the object, not copied, so the list must not outlive it. One
    // element that is not an object fails the whole array instead of being left out.
    QList<const Json *> elements;
    const Json *value = present(object, key);
    if (!value)
        return elements;
    if (!value->is_array())
        throw Malformed{};
    for (const Json &element : *value) {
        if (!element.is_object())
            throw Malformed{};
        elements.append(&element);
    }
    return elements;
}

Json polygonToJson(const QList<GeoCoordinate> &vertices)
{
    // Starting from an explicit array makes an empty polygon come out as [] rather than null. A
    // vertex becomes an object such as {"lat": 51.5, "lng": -0.12}.
    Json array = Json::array();
    for (const GeoCoordinate &vertex : vertices)
        array.push_back(Json{{"lat", vertex.latitude}, {"lng", vertex.longitude}});
    return array;
}

QList<GeoCoordinate> polygonFrom(const Json &object, const char *key)
{
    // Vertices keep their stored order, which gives the outline its shape. A missing polygon
    // yields an empty list, but a vertex lacking "lat" or "lng" throws. The number of vertices is
    // not checked.
    QList<GeoCoordinate> vertices;
    for (const Json *vertex : objectArray(object, key))
        vertices.append({requiredNumber(*vertex, "lat"), requiredNumber(*vertex, "lng")});
    return vertices;
}

// Shared by depots and zones. A missing type is passed on as none, so the fallback is chosen by
// depotGeofenceTypeFromString and not here.
DepotGeofenceType geofenceTypeFrom(const Json &object)
{
    return depotGeofenceTypeFromString(snapshotOptionalText(object, "geofenceType"));
}

// --- company ---

Json companyToJson(const Company &company)
{
    // Enums go out by name and times as UTC text, the forms companyFrom reads. Renaming a key
    // affects snapshots already stored: without "id" or "createdAt" they are refused, while a
    // renamed setting silently falls back to its default.
    return Json{
        {"id", company.id},
        {"name", company.name},
        {"ownerId", company.ownerId},
        {"createdAt", company.createdAt.toUtcIsoString()},
        {"timezone", company.timezone},
        {"attendanceEnabled", company.attendanceEnabled},
        {"geofenceEnabled", company.geofenceEnabled},
        {"earlyArrivalWindowMinutes", company.earlyArrivalWindowMinutes},
        {"checkOutBehaviour", checkOutBehaviourName(company.checkOutBehaviour)},
        {"defaultAttendanceGraceMinutes", company.defaultAttendanceGraceMinutes},
    };
}

Company companyFrom(const Json &object)
{
    // Every setting not stored keeps the record's default.
    Company company;
    // Only the id and the creation time are demanded; without either, the whole snapshot is
    // refused.
    company.id = requiredText(object, "id");
    company.name = snapshotOptionalText(object, "name").value_or(QStringLiteral("Company"));
    // Falls back to the id, which must therefore be read first: company c1 stored without an owner
    // gets the owner id c1.
    company.ownerId = snapshotOptionalText(object, "ownerId").value_or(company.id);
    company.createdAt = requiredInstant(object, "createdAt");
    company.timezone
        = snapshotOptionalText(object, "timezone").value_or(QStringLiteral("Europe/London"));
    // Both switches count as on when they are not stored. A stored false is kept, since value_or
    // steps in only when there is no value.
    company.attendanceEnabled = snapshotOptionalBool(object, "attendanceEnabled").value_or(true);
    company.geofenceEnabled = snapshotOptionalBool(object, "geofenceEnabled").value_or(true);
    company.earlyArrivalWindowMinutes
        = optionalInteger(object, "earlyArrivalWindowMinutes").value_or(30);
    company.checkOutBehaviour
        = checkOutBehaviourFromString(snapshotOptionalText(object, "checkOutBehaviour"));
    company.defaultAttendanceGraceMinutes
        = optionalInteger(object, "defaultAttendanceGraceMinutes").value_or(5);
    return company;
}

// --- depot ---

void putOptional(Json &object, const char *key, const std::optional<int> &value)
{
    // An unset value leaves the key out, so the reader can tell it from a stored 0.
    if (value)
        object[key] = *value;
}

Json depotToJson(const Depot &depot)
{
    Json object{
        {"id", depot.id},
        {"companyId", depot.companyId},
        {"name", depot.name},
        {"latitude", depot.latitude},
        {"longitude", depot.longitude},
        {"geofenceType", depotGeofenceTypeName(depot.geofenceType)},
        {"geofenceRadiusMetres", depot.geofenceRadiusMetres},
        {"geofenceToleranceMetres", depot.geofenceToleranceMetres},
        {"geofencePolygon", polygonToJson(depot.geofencePolygon)},
        {"automaticAttendanceEnabled", depot.automaticAttendanceEnabled},
        {"active", depot.active},
        {"attendanceGraceMinutes", depot.attendanceGraceMinutes},
        {"verificationMode", depotVerificationModeName(depot.verificationMode)},
    };
    // The background context decides clock-in and clock-out windows from these, so they travel
    // with the depot rather than falling back to the defaults there.
    putOptional(object, "clockInEarlyMinutes", depot.clockInEarlyMinutes);
    putOptional(object, "clockInLateMinutes", depot.clockInLateMinutes);
    putOptional(object, "clockOutEarlyMinutes", depot.clockOutEarlyMinutes);
    putOptional(object, "clockOutLateMinutes", depot.clockOutLateMinutes);
    return object;
}

Depot depotFrom(const Json &object)
{
    Depot depot;
    depot.id = requiredText(object, "id");
    depot.companyId = requiredText(object, "companyId");
    depot.name = snapshotOptionalText(object, "name").value_or(QStringLiteral("Depot"));
    // Coordinates are demanded whatever the fence type, so a depot with a polygon needs them as
    // well; depotToJson writes them for every depot.
    depot.latitude = requiredNumber(object, "latitude");
    depot.longitude = requiredNumber(object, "longitude");
    depot.geofenceType = geofenceTypeFrom(object);
    // A missing radius becomes 150 metres and a missing tolerance 20. A stored 0 is kept as 0.
    depot.geofenceRadiusMetres = optionalNumber(object, "geofenceRadiusMetres").value_or(150);
    depot.geofenceToleranceMetres = optionalNumber(object, "geofenceToleranceMetres").value_or(20);
    depot.geofencePolygon = polygonFrom(object, "geofencePolygon");
    // The two switches default in opposite ways: a depot that says nothing is active, but
    // automatic attendance needs an explicit true.
    depot.automaticAttendanceEnabled
        = snapshotOptionalBool(object, "automaticAttendanceEnabled").value_or(false);
    depot.active = snapshotOptionalBool(object, "active").value_or(true);
    depot.attendanceGraceMinutes = optionalInteger(object, "attendanceGraceMinutes").value_or(10);
    depot.verificationMode
        = depotVerificationModeFromString(snapshotOptionalText(object, "verificationMode"));
    // These four have no default here. An absent limit stays unset, so code that uses the depot
    // can still tell "not configured" from a number such as 0.
    depot.clockInEarlyMinutes = optionalInteger(object, "clockInEarlyMinutes");
    depot.clockInLateMinutes = optionalInteger(object, "clockInLateMinutes");
    depot.clockOutEarlyMinutes = optionalInteger(object, "clockOutEarlyMinutes");
    depot.clockOutLateMinutes = optionalInteger(object, "clockOutLateMinutes");
    return depot;
}

// --- verification zone ---

Json zoneToJson(const DepotVerificationZone &zone)
{
    // The fence fields bear the same keys as in a depot, which lets geofenceTypeFrom and
    // polygonFrom serve both records.
    return Json{
        {"id", zone.id},
        {"companyId", zone.companyId},
        {"depotId", zone.depotId},
        {"name", zone.name},
        {"latitude", zone.latitude},
        {"longitude", zone.longitude},
        {"geofenceType", depotGeofenceTypeName(zone.geofenceType)},
        {"geofenceRadiusMetres", zone.geofenceRadiusMetres},
        {"geofencePolygon", polygonToJson(zone.geofencePolygon)},
        {"geofenceToleranceMetres", zone.geofenceToleranceMetres},
        {"verificationMode", depotVerificationModeName(zone.verificationMode)},
        {"bluetoothVerificationEnabled", zone.bluetoothVerificationEnabled},
        {"depotDeviceVerificationEnabled", zone.depotDeviceVerificationEnabled},
        {"verificationCapabilities", platform::json::fromStringList(zone.verificationCapabilities)},
        {"active", zone.active},
        {"sortOrder", zone.sortOrder},
    };
}

DepotVerificationZone zoneFrom(const Json &object)
{
    DepotVerificationZone zone;
    zone.id = requiredText(object, "id");
    zone.companyId = requiredText(object, "companyId");
    zone.depotId = requiredText(object, "depotId");
    // Unlike a depot, a zone without a name gets an empty one and no placeholder.
    zone.name = snapshotOptionalText(object, "name").value_or(QString());
    zone.latitude = requiredNumber(object, "latitude");
    zone.longitude = requiredNumber(object, "longitude");
    zone.geofenceType = geofenceTypeFrom(object);
    // The order is geofenceRadiusMetres, then radiusMetres, then 150; with only a radiusMetres of
    // 80 the radius is 80. The fallback argument is evaluated in any case, so a radiusMetres of
    // the wrong kind throws even when geofenceRadiusMetres is present. zoneToJson writes only the
    // first key.
    zone.geofenceRadiusMetres = optionalNumber(object, "geofenceRadiusMetres")
                                    .value_or(optionalNumber(object, "radiusMetres").value_or(150));
    zone.geofencePolygon = polygonFrom(object, "geofencePolygon");
    zone.geofenceToleranceMetres = optionalNumber(object, "geofenceToleranceMetres").value_or(20);
    zone.verificationMode
        = depotVerificationModeFromString(snapshotOptionalText(object, "verificationMode"));
    zone.bluetoothVerificationEnabled
        = snapshotOptionalBool(object, "bluetoothVerificationEnabled").value_or(false);
    zone.depotDeviceVerificationEnabled
        = snapshotOptionalBool(object, "depotDeviceVerificationEnabled").value_or(false);
    // With the key missing, the field keeps the value a new zone starts with; a stored empty array
    // replaces it with an empty list.
    if (const Json *capabilities = present(object, "verificationCapabilities")) {
        if (!capabilities->is_array())
            throw Malformed{};
        QStringList texts;
        // Elements are read more loosely than the array itself: one that is not text is replaced
        // by its text form instead of failing the load.
        for (const Json &element : *capabilities)
            texts.append(element.is_string() ? element.get<QString>()
                                             : platform::json::textForm(element));
        zone.verificationCapabilities = texts;
    }
    // A zone that had a narrower use when it was saved comes back serving both.
    zone.attendanceUse = AttendanceBoundaryUse::both; // the use is not stored
    zone.active = snapshotOptionalBool(object, "active").value_or(true);
    zone.sortOrder = optionalInteger(object, "sortOrder").value_or(0);
    return zone;
}

// --- shift ---

Json shiftToJson(const Shift &shift)
{
    Json object{
        {"id", shift.id},
        {"companyId", shift.companyId},
        {"driverId", shift.driverId},
        {"driverNameSnapshot", shift.driverNameSnapshot},
    };
    // Unset depot fields leave no key, so a shift without a depot comes back without one and not
    // with an empty id.
    if (shift.depotId)
        object["depotId"] = *shift.depotId;
    if (shift.depotNameSnapshot)
        object["depotNameSnapshot"] = *shift.depotNameSnapshot;
    object["scheduledStart"] = shift.scheduledStart.toUtcIsoString();
    object["scheduledEnd"] = shift.scheduledEnd.toUtcIsoString();
    object["breakMinutes"] = shift.breakMinutes;
    object["status"] = shiftStatusWireValue(shift.status);
    return object;
}

Shift shiftFrom(const Json &object)
{
    Shift shift;
    // The three ids and the two scheduled times are demanded. A missing status is handed on as
    // none, and shiftStatusFromString picks the result.
    shift.id = requiredText(object, "id");
    shift.companyId = requiredText(object, "companyId");
    shift.driverId = requiredText(object, "driverId");
    shift.driverNameSnapshot
        = snapshotOptionalText(object, "driverNameSnapshot").value_or(QString());
    // The depot's id and name are read independently, so either may be present without the other.
    shift.depotId = snapshotOptionalText(object, "depotId");
    shift.depotNameSnapshot = snapshotOptionalText(object, "depotNameSnapshot");
    shift.scheduledStart = requiredInstant(object, "scheduledStart");
    shift.scheduledEnd = requiredInstant(object, "scheduledEnd");
    shift.breakMinutes = optionalInteger(object, "breakMinutes").value_or(0);
    shift.status = shiftStatusFromString(snapshotOptionalText(object, "status"));
    return shift;
}

// --- clock-out region ---

Json regionToJson(const MonitoredGeofenceRegion &region)
{
    Json object{{"id", region.id}, {"depotId", region.depotId}};
    // Written only when set, because resolveEvent reads meaning into its absence: a region without
    // a zone id can match by its own id alone.
    if (region.verificationZoneId)
        object["verificationZoneId"] = *region.verificationZoneId;
    object["latitude"] = region.latitude;
    object["longitude"] = region.longitude;
    object["radiusMetres"] = region.radiusMetres;
    object["displayName"] = region.displayName;
    return object;
}

MonitoredGeofenceRegion regionFrom(const Json &object)
{
    MonitoredGeofenceRegion region;
    region.id = requiredText(object, "id");
    region.depotId = requiredText(object, "depotId");
    region.verificationZoneId = snapshotOptionalText(object, "verificationZoneId");
    region.latitude = requiredNumber(object, "latitude");
    region.longitude = requiredNumber(object, "longitude");
    // Unlike a depot or a zone, a clock-out region has no default radius: a missing one fails the
    // load.
    region.radiusMetres = requiredNumber(object, "radiusMetres");
    region.displayName = snapshotOptionalText(object, "displayName").value_or(QString());
    return region;
}

// --- plan ---

Json planToJson(const MonitoredDepotPlan &plan)
{
    // The three lists are written in plan order and planFrom appends in the same order, so shifts
    // that were sorted when saved are still sorted after a load.
    Json zones = Json::array();
    for (const DepotVerificationZone &zone : plan.verificationZones)
        zones.push_back(zoneToJson(zone));
    Json regions = Json::array();
    for (const MonitoredGeofenceRegion &region : plan.clockOutRegions)
        regions.push_back(regionToJson(region));
    Json shifts = Json::array();
    for (const Shift &shift : plan.shifts)
        shifts.push_back(shiftToJson(shift));
    return Json{
        {"monitorFrom", plan.monitorFrom.toUtcIsoString()},
        {"monitorUntil", plan.monitorUntil.toUtcIsoString()},
        {"depot", depotToJson(plan.depot)},
        {"verificationZones", std::move(zones)},
        {"clockOutRegions", std::move(regions)},
        {"shifts", std::move(shifts)},
    };
}

MonitoredDepotPlan planFrom(const Json &object)
{
    MonitoredDepotPlan plan;
    // The window and the depot are demanded, and a plan without them ends the whole load, not just
    // its own. The three lists may be missing and then stay empty.
    plan.monitorFrom = requiredInstant(object, "monitorFrom");
    plan.monitorUntil = requiredInstant(object, "monitorUntil");
    const Json &depot = required(object, "depot");
    if (!depot.is_object())
        throw Malformed{};
    plan.depot = depotFrom(depot);
    for (const Json *zone : objectArray(object, "verificationZones"))
        plan.verificationZones.append(zoneFrom(*zone));
    for (const Json *region : objectArray(object, "clockOutRegions"))
        plan.clockOutRegions.append(regionFrom(*region));
    for (const Json *shift : objectArray(object, "shifts"))
        plan.shifts.append(shiftFrom(*shift));
    return plan;
}

// Only the actual start is read back; the rest of the record is rebuilt around it.
AttendanceRecord attendanceFrom(const QString &shiftId, const DateTime &actualStart,
                                const QString &companyId, const QString &driverId)
{
    // The snapshot keeps no schedule with the attendance, so the actual start stands in for it: a
    // start at 08:57 gives a record scheduled from 08:57 to 08:57. Planned times have to come from
    // the plan's shift with the same id. The status is onShift for every rebuilt record, whatever
    // it was when saved, because no status is stored either.
    AttendanceRecord record;
    record.id = shiftId;
    record.shiftId = shiftId;
    record.companyId = companyId;
    record.driverId = driverId;
    record.scheduledStart = actualStart;
    record.scheduledEnd = actualStart;
    record.actualStart = actualStart;
    record.status = AttendanceStatus::onShift;
    return record;
}

} // namespace

Json GeofenceMonitorSnapshot::toJson() const
{
    // The order of the plans must be kept, since it decides which plan wins in resolveEvent and
    // shiftsForDepot after a load.
    Json planArray = Json::array();
    for (const MonitoredDepotPlan &plan : plans)
        planArray.push_back(planToJson(plan));
    Json attendanceArray = Json::array();
    for (auto it = attendance.cbegin(); it != attendance.cend(); ++it) {
        // A record without an actual start holds nothing the reader could rebuild it from, so it
        // is gone after a load. Of the others only the shift id and the start are kept.
        if (!it->actualStart)
            continue;
        attendanceArray.push_back(
            Json{{"shiftId", it.key()}, {"actualStart", it->actualStart->toUtcIsoString()}});
    }
    return Json{
        {"driverId", driverId},
        {"savedAt", savedAt.toUtcIsoString()},
        {"company", companyToJson(company)},
        {"plans", std::move(planArray)},
        {"attendance", std::move(attendanceArray)},
    };
}

std::optional<GeofenceMonitorSnapshot> GeofenceMonitorSnapshot::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    // The readers run inside this block, so when a required value is missing at any depth the
    // half-filled snapshot is dropped as a whole.
    try {
        GeofenceMonitorSnapshot snapshot;
        snapshot.driverId = requiredText(value, "driverId");
        snapshot.savedAt = requiredInstant(value, "savedAt");
        const Json &company = required(value, "company");
        if (!company.is_object())
            return std::nullopt;
        // The company and the driver id must be in place before the attendance loop below, which
        // copies both ids into every rebuilt record.
        snapshot.company = companyFrom(company);

        const Json &plans = platform::json::valueAt(value, "plans");
        // The list itself is read loosely: a value that is not an array gives no plans, and
        // entries that are not objects are passed over. An entry that is an object but lacks a
        // required value still throws and fails the load.
        if (plans.is_array()) {
            for (const Json &plan : plans) {
                if (plan.is_object())
                    snapshot.plans.append(planFrom(plan));
            }
        }

        const Json &attendance = platform::json::valueAt(value, "attendance");
        if (attendance.is_array()) {
            for (const Json &entry : attendance) {
                // Attendance entries fail one by one: an unusable entry is skipped and the others
                // still load. Both keys are checked first because the const operator[] of
                // nlohmann::json requires the key to exist.
                if (!entry.is_object() || !entry.contains("shiftId")
                    || !entry.contains("actualStart"))
                    continue;
                const QString shiftId = platform::json::textForm(entry["shiftId"]);
                const Json &start = entry["actualStart"];
                // A start that is not text is tried through its text form. One that does not parse
                // drops only this entry, where requiredInstant would have thrown.
                const std::optional<DateTime> actualStart = DateTime::parseIso8601(
                    start.is_string() ? start.get<QString>() : platform::json::textForm(start));
                if (!actualStart)
                    continue;
                // insert replaces an earlier record under the same key, so of two entries for one
                // shift the later stays.
                snapshot.attendance.insert(shiftId,
                                           attendanceFrom(shiftId, actualStart->toUtc(),
                                                          snapshot.company.id, snapshot.driverId));
            }
        }
        return snapshot;
    } catch (const Malformed &) {
        return std::nullopt;
    } catch (const nlohmann::json::exception &) {
        // Errors raised by the JSON library itself count as malformed input too.
        return std::nullopt;
    }
}

std::optional<ResolvedGeofenceEvent>
GeofenceMonitorSnapshot::resolveEvent(const GeofenceEvent &event, const QString &regionId) const
{
    // A zone named by the event comes first; only without one is it parsed from the region id. If
    // both give nothing, the depot's own fence is the candidate below.
    const std::optional<QString> zoneId = event.verificationZoneId
        ? event.verificationZoneId
        : MonitoredGeofenceRegion::parseZoneId(regionId);
    for (const MonitoredDepotPlan &plan : plans) {
        // Clock-out regions are tried before the depot's fence and zones, but only within one
        // plan: a zone of an earlier plan still wins over a clock-out region of a later one.
        for (const MonitoredGeofenceRegion &region : plan.clockOutRegions) {
            // A region matches by its own id, or through its zone id, compared with both the
            // region id and the event's zone. A region r1 with zone z7 is found by region id r1,
            // by region id z7, and by an event that names zone z7.
            const bool matches = region.id == regionId
                || (region.verificationZoneId
                    && (*region.verificationZoneId == regionId
                        || (zoneId && *region.verificationZoneId == *zoneId)));
            if (matches) {
                GeofenceEvent resolved = event;
                resolved.depotId = plan.depot.id;
                // The region's whole id goes into the zone field, not its zone's id, so later code
                // can tell a clock-out region from a plain verification zone.
                resolved.verificationZoneId = region.id;
                return ResolvedGeofenceEvent{plan.depot, resolved, plan.verificationZones};
            }
        }
        // Without a zone id the region id has to equal the depot's id. The event's zone then stays
        // unset, and this plan's zones are not searched.
        if (!zoneId) {
            if (plan.depot.id == regionId) {
                GeofenceEvent resolved = event;
                resolved.depotId = plan.depot.id;
                return ResolvedGeofenceEvent{plan.depot, resolved, plan.verificationZones};
            }
            continue;
        }
        // With a zone id the depot's own id is not compared; an id that fits no zone here moves on
        // to the next plan. A match on zone z7 of depot d1 gives the event depot d1 and zone z7,
        // even when the zone was only parsed from the region id.
        for (const DepotVerificationZone &zone : plan.verificationZones) {
            if (zone.id == *zoneId) {
                GeofenceEvent resolved = event;
                resolved.depotId = plan.depot.id;
                resolved.verificationZoneId = *zoneId;
                return ResolvedGeofenceEvent{plan.depot, resolved, plan.verificationZones};
            }
        }
    }
    return std::nullopt;
}

QList<Shift> GeofenceMonitorSnapshot::shiftsForDepot(const QString &depotId) const
{
    // Later plans for the same depot are not merged in, so this relies on one plan per depot,
    // which is how GeofenceMonitoringPlanner::plan groups shifts.
    for (const MonitoredDepotPlan &plan : plans) {
        if (plan.depot.id == depotId)
            return plan.shifts;
    }
    return {};
}
