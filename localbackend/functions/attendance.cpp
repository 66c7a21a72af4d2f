/*
 * Answers the attendance calls: drivers clock in and out by location or by hand, the office
 * adjusts times and decides overtime, and presence events are kept as evidence. A shift has one
 * attendance row, found by its shift_id. The handlers read that row whole, or build an expected
 * one from the shift, change fields on the copy and write the copy back. Progress is read from two
 * fields: actual_start set means clocked in, actual_end set means clocked out. Refusals are thrown
 * as errors with a database code, while an arrival that merely fails a location or time check is
 * answered with a status the app can show.
 */
#include "localbackend/functions/attendance.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "localbackend/functions/caller_workplace.h"
#include "localbackend/functions/driver_notices.h"
#include "localbackend/functions/raised_alerts.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"
#include "platform/time/date_time.h"

namespace localbackend::functions {
namespace {

using platform::json::stringAt;

// Sets the unit of the distances below to metres, the unit the radius and tolerance fields are
// compared in.
constexpr double kEarthRadiusMetres = 6'371'000.0;
constexpr double kToRadians = std::numbers::pi / 180.0;
// A fix worse than this is not trusted for an arrival.
constexpr double kWorstAcceptedAccuracyMetres = 100.0;
// How long before the call a detection may have been made and still be taken as the arrival
// time: the phone reports a geofence entry at once, after no more than a short wait for a fix.
constexpr qint64 kPlausibleDetectionMinutes = 2;
// Caps how far a vague fix can widen a fence. A fix of 80 m is good enough to be judged, but it
// adds only 50 m.
constexpr double kMaxAccuracyAllowanceMetres = 50.0;

const QString kAttendanceShifts = QStringLiteral("shifts");
const QString kAttendance = QStringLiteral("attendance");
const QString kDepots = QStringLiteral("depots");

// Hands out a copy of the first row that matches, so changing the result does not change the
// table; handlers have to store it again.
std::optional<Json> attendanceFindRow(const LocalBackend &backend, const QString &table,
                                      const char *column, const QString &value)
{
    for (const Json &row : backend.rows(table)) {
        if (stringAt(row, column) == value)
            return row;
    }
    return std::nullopt;
}

// Replaces the row whose key column matches in its place.
Json replaceRow(LocalBackend &backend, const QString &table, const char *key, const Json &row)
{
    const QString value = stringAt(row, key);
    // The stored row is overwritten whole, not merged. A caller must pass a complete record,
    // normally one it has just read, or the fields it left out are lost.
    backend.updateRows(
        table, [&](const Json &stored) { return stringAt(stored, key) == value; },
        [&](Json &stored) { stored = row; });
    return row;
}

// The backend may answer an insert with a list or with a single row; either way the caller gets
// one row, as it was stored.
Json insertRow(LocalBackend &backend, const QString &table, const Json &row)
{
    const Json stored = backend.insertRows(table, row);
    return stored.is_array() ? stored.front() : stored;
}

// Gives no value for an empty company id or a caller without an active membership. Comparing that
// with "office" is false, so one test refuses outsiders and drivers alike.
std::optional<QString> membershipRole(const LocalBackend &backend, const QString &companyId,
                                      const QString &userId)
{
    if (companyId.isEmpty())
        return std::nullopt;
    if (const std::optional<Json> membership
        = workplace::activeMembership(backend, userId, companyId))
        return stringAt(*membership, "role");
    return std::nullopt;
}

// Each handler runs this before it reads a row, either directly or through ownShift.
void requireCaller(const RpcCall &call)
{
    if (!call.caller.isAuthenticated())
        throw platform::RestError(QStringLiteral("Authentication required."),
                                  QStringLiteral("42501"));
}

// A missing field, null or text gives no value, and so does a number written as text such as
// "51.5". Zero is a number and is kept.
std::optional<double> number(const Json &value)
{
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

// The fallback stands in for a missing or non-numeric setting, not for zero: a grace of 0 minutes
// stays 0 and does not become 10.
double numberOr(const Json &object, const char *key, double fallback)
{
    return number(platform::json::valueAt(object, key)).value_or(fallback);
}

std::optional<platform::DateTime> instantAt(const Json &object, const char *key)
{
    return platform::DateTime::parseIso8601(stringAt(object, key));
}

// Great-circle distance by the haversine formula, from degrees. One degree of latitude along the
// same meridian gives an angle of 0.01745 radians, and times the radius that is about 111,195 m.
double distanceMetres(double latitude1, double longitude1, double latitude2, double longitude2)
{
    const double dPhi = (latitude2 - latitude1) * kToRadians;
    const double dLambda = (longitude2 - longitude1) * kToRadians;
    const double h = std::pow(std::sin(dPhi / 2), 2)
        + std::cos(latitude1 * kToRadians) * std::cos(latitude2 * kToRadians)
            * std::pow(std::sin(dLambda / 2), 2);
    return 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h)) * kEarthRadiusMetres;
}

struct Vertex
{
    double latitude;
    double longitude;
};

// Points without two numeric coordinates are dropped instead of failing the call, so the result
// may be shorter than the stored polygon; the caller checks that at least three are left.
QList<Vertex> verticesOf(const Json &polygon)
{
    QList<Vertex> vertices;
    if (!polygon.is_array())
        return vertices;
    for (const Json &point : polygon) {
        const std::optional<double> latitude = number(platform::json::valueAt(point, "latitude"));
        const std::optional<double> longitude = number(platform::json::valueAt(point, "longitude"));
        if (latitude && longitude)
            vertices.append({*latitude, *longitude});
    }
    return vertices;
}

// Metres from the point to the nearest edge, on a plane around the point.
double distanceToEdgesMetres(const QList<Vertex> &vertices, double latitude, double longitude)
{
    // Moves the point to the origin, so the distance to an edge is simply the length of a vector.
    // Longitude is scaled by the cosine of the latitude because its degrees narrow towards the
    // poles: at 60 degrees one is half as wide as a degree of latitude. The flat plane is close
    // enough at the size of a depot.
    const auto project = [&](const Vertex &v) {
        return std::pair{(v.longitude - longitude) * kToRadians * kEarthRadiusMetres
                             * std::cos(latitude * kToRadians),
                         (v.latitude - latitude) * kToRadians * kEarthRadiusMetres};
    };
    // With no vertices the answer stays infinite, which no tolerance can reach.
    double nearest = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < vertices.size(); ++i) {
        const auto [ax, ay] = project(vertices[i]);
        // The remainder closes the ring: with four vertices, vertex 3 is paired with vertex 0.
        const auto [bx, by] = project(vertices[(i + 1) % vertices.size()]);
        const double dx = bx - ax;
        const double dy = by - ay;
        const double lengthSquared = dx * dx + dy * dy;
        // The share of the way along the edge where it comes closest to the origin, held to 0..1
        // so it stays on the edge. From (-10, 5) to (30, 5) it is 400 / 1600 = 0.25, the point (0,
        // 5), 5 m away. A repeated vertex makes an edge of length zero, which would otherwise
        // divide by zero.
        const double t
            = lengthSquared == 0 ? 0 : std::clamp(-(ax * dx + ay * dy) / lengthSquared, 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(ax + t * dx, ay + t * dy));
    }
    return nearest;
}

// Counts the edges crossed by a line from the point towards greater longitude; an odd count means
// inside. For a square from 0 to 10 both ways and the point (5, 5), the side at longitude 10 is
// crossed and the side at 0 is not, so the flag flips once.
bool polygonContains(const QList<Vertex> &vertices, double latitude, double longitude)
{
    bool inside = false;
    // The second index trails the first and starts at the last vertex, so the closing edge is
    // tested too.
    for (qsizetype i = 0, j = vertices.size() - 1; i < vertices.size(); j = i++) {
        const Vertex &a = vertices[i];
        const Vertex &b = vertices[j];
        // Only edges with one end above the point's latitude and the other not above it count.
        // That skips level edges, whose latitude difference of zero is the divisor below, and
        // keeps a vertex shared by two edges from being counted twice as the line passes through
        // it.
        if ((a.latitude > latitude) != (b.latitude > latitude)
            && longitude
                < (b.longitude - a.longitude) * (latitude - a.latitude) / (b.latitude - a.latitude)
                    + a.longitude)
            inside = !inside;
    }
    return inside;
}

// A depot or zone row's fence, widened by the fix's accuracy (at most 50 m).
bool fenceContains(const Json &fence, double latitude, double longitude, double accuracy)
{
    // A negative accuracy counts as 0, so it cannot shrink the fence.
    const double allowance = std::clamp(accuracy, 0.0, kMaxAccuracyAllowanceMetres);
    if (stringAt(fence, "geofence_type") == QLatin1String("polygon")) {
        const QList<Vertex> vertices = verticesOf(fence["geofence_polygon"]);
        // Fewer than three usable points enclose nothing. The fence then refuses instead of
        // falling back to its circle.
        if (vertices.size() < 3)
            return false;
        // A point outside still passes when it is near enough to an edge. With the default
        // tolerance of 20 m and an accuracy of 30 m, that reaches 50 m beyond the polygon.
        return polygonContains(vertices, latitude, longitude)
            || distanceToEdgesMetres(vertices, latitude, longitude)
            <= numberOr(fence, "geofence_tolerance_metres", 20) + allowance;
    }
    // With the default radius of 150 m and an accuracy of 80 m, the allowance is capped at 50 and
    // the fix passes up to 200 m from the centre.
    return distanceMetres(numberOr(fence, "latitude", 0), numberOr(fence, "longitude", 0), latitude,
                          longitude)
        <= numberOr(fence, "geofence_radius_metres", 150) + allowance;
}

// The depot's active clock-in zones decide when it has any active zone; otherwise its own
// fence does.
bool arrivalIsInside(const LocalBackend &backend, const Json &depot, double latitude,
                     double longitude, double accuracy)
{
    bool anyActiveZone = false;
    for (const Json &zone : backend.rows(QStringLiteral("depot_verification_zones"))) {
        if (stringAt(zone, "depot_id") != stringAt(depot, "id") || !zone.value("active", true))
            continue;
        // Set before the zone's use is looked at, so a zone for clocking out counts as well. A
        // depot whose only active zones are for clocking out therefore verifies no arrival, and
        // its own fence is not asked.
        anyActiveZone = true;
        const QString use = stringAt(zone, "attendance_use");
        if (use == QLatin1String("clock_out"))
            continue;
        if (fenceContains(zone, latitude, longitude, accuracy))
            return true;
    }
    return !anyActiveZone && fenceContains(depot, latitude, longitude, accuracy);
}

Json outcome(const char *status, const QString &message)
{
    return Json{{"status", status}, {"message", message}};
}

// Checks run from the shift, through the fix and the arrival window, to the fence, and the first
// that fails decides the answer. Nothing is written before the fence check: failing it may leave a
// notice in the driver's inbox, passing it stores the attendance row and then tells the driver,
// and the office too if the arrival is late.
Json verifyArrival(const RpcCall &call)
{
    requireCaller(call);
    LocalBackend &backend = *call.backend;
    const Json &params = call.params;
    const QString shiftId = stringAt(params, "p_shift_id");
    const std::optional<Json> shift = attendanceFindRow(backend, kAttendanceShifts, "id", shiftId);
    // Another driver's shift gets the same answer as one that does not exist, so the call does not
    // reveal which ids are in use.
    if (!shift || stringAt(*shift, "driver_id") != call.caller.userId)
        throw platform::RestError(QStringLiteral("Shift not found."), QStringLiteral("P0002"));
    const QString companyId = stringAt(*shift, "company_id");
    const Json company = attendanceFindRow(backend, QStringLiteral("companies"), "id", companyId)
                             .value_or(Json::object());
    if (!company.value("attendance_enabled", true))
        throw platform::RestError(QStringLiteral("Attendance is not enabled."),
                                  QStringLiteral("P0001"));

    const std::optional<Json> existing
        = attendanceFindRow(backend, kAttendance, "shift_id", shiftId);
    // A row without an actual_start is only an expected arrival and goes on to be filled in. With
    // one, the stored row is answered as it is, so a repeated region event neither moves the
    // arrival time nor sends a second notice.
    if (existing && !platform::json::valueAt(*existing, "actual_start").is_null()) {
        Json answer = outcome("already_checked_in",
                              QStringLiteral("You have already checked in for this shift."));
        answer["attendance"] = *existing;
        return answer;
    }
    const std::optional<double> latitude = number(params["p_latitude"]);
    const std::optional<double> longitude = number(params["p_longitude"]);
    // The range tests are written as "not within" so that a value that is not a number fails them
    // too; a plain "greater than" would let it through.
    if (!latitude || !longitude || !(std::abs(*latitude) <= 90) || !(std::abs(*longitude) <= 180))
        return outcome("invalid_location",
                       QStringLiteral("Your location could not be read. Try again."));
    // A fix sent without an accuracy counts as 0: it passes the limit and widens no fence. Exactly
    // 100 m is still accepted.
    const double accuracy = number(params["p_accuracy_metres"]).value_or(0);
    if (accuracy > kWorstAcceptedAccuracyMetres)
        return outcome("poor_accuracy",
                       QStringLiteral("Location accuracy is not good enough. "
                                      "Move to an open area and try again."));
    const std::optional<Json> depot
        = attendanceFindRow(backend, kDepots, "id", stringAt(*shift, "depot_id"));
    if (!depot)
        return outcome("not_eligible", QStringLiteral("This shift has no depot to arrive at."));

    // The phone's clock and its detection time are the driver's to set, so the window and
    // lateness are judged by the backend's own clock; the detection time is kept as the recorded
    // arrival only when it is plausible, a little before the call and never after it.
    const platform::DateTime serverNow = platform::Clock::nowUtc().toUtc();
    const std::optional<platform::DateTime> reported = instantAt(params, "p_detected_at");
    // For a call at 08:00:00, a detection at 07:58:30 is kept, while 07:55:00 or 08:01:00 is
    // replaced by the backend's time.
    const platform::DateTime detectedAt = reported && !reported->toUtc().isAfter(serverNow)
            && !reported->toUtc().isBefore(serverNow.addMinutes(-kPlausibleDetectionMinutes))
        ? reported->toUtc()
        : serverNow;
    // A shift without a readable start is judged as starting now, which puts the call inside the
    // window and never late. Without a readable end, the end falls back to the start.
    const platform::DateTime start = instantAt(*shift, "scheduled_start").value_or(serverNow);
    const platform::DateTime end = instantAt(*shift, "scheduled_end").value_or(start);
    // The depot's own setting goes before the workplace's, and 30 minutes is used when neither
    // holds a number.
    const double early = number((*depot)["clock_in_early_minutes"])
                             .value_or(numberOr(company, "early_arrival_window_minutes", 30));
    const std::optional<double> late = number((*depot)["clock_in_late_minutes"]);
    // Both limits belong to the window. A start of 08:00 with 30 minutes early and 45 late runs
    // from 07:30 to 08:45; with no late limit it runs to the scheduled end. Fractions of a minute
    // are dropped, so 7.5 counts as 7.
    const platform::DateTime opens = start.addMinutes(-static_cast<qint64>(early));
    const platform::DateTime closes = late ? start.addMinutes(static_cast<qint64>(*late)) : end;
    if (serverNow < opens || serverNow > closes)
        return outcome("not_eligible",
                       QStringLiteral("This shift is not within the arrival verification window."));

    const QString depotName = stringAt(*depot, "name");
    // Measured to the depot's own point for the answer only. A zone or polygon may decide the
    // arrival, so a verified arrival can show a distance beyond the radius.
    const double distance = distanceMetres(numberOr(*depot, "latitude", 0),
                                           numberOr(*depot, "longitude", 0), *latitude, *longitude);
    Json answer;
    if (!arrivalIsInside(backend, *depot, *latitude, *longitude, accuracy)) {
        answer = outcome("outside_geofence",
                         QStringLiteral("You are not currently within the depot attendance area."));
        // The call may come from a region event in the background, where nobody reads the
        // answer: the inbox asks once per shift for the arrival to be confirmed by hand.
        if (!notices::hasNotice(backend, call.caller.userId,
                                QStringLiteral("attendanceManualRequired"), shiftId))
            notices::notifyDriver(
                backend, companyId, call.caller.userId, QStringLiteral("attendanceManualRequired"),
                shiftId, QStringLiteral("Confirm your arrival"),
                QStringLiteral("Your arrival at %1 could not be verified automatically. "
                               "Confirm it in the app.")
                    .arg(depotName));
    } else {
        const double grace = numberOr(*depot, "attendance_grace_minutes", 10);
        // An expected row that is already stored keeps its names and scheduled times as they were
        // when it was made; only a new row takes them from the shift as it stands now.
        Json record
            = existing.value_or(Json{{"shift_id", shiftId},
                                     {"company_id", companyId},
                                     {"driver_id", call.caller.userId},
                                     {"driver_name_snapshot", (*shift)["driver_name_snapshot"]},
                                     {"depot_id", (*shift)["depot_id"]},
                                     {"depot_name_snapshot", depotName},
                                     {"scheduled_start", (*shift)["scheduled_start"]},
                                     {"scheduled_end", (*shift)["scheduled_end"]}});
        record["actual_start"] = detectedAt.toUtcIsoString();
        // Judged by the backend's time, not by the recorded arrival. With a start of 08:00 and a
        // grace of 10, a call at 08:11:00 detected at 08:09:30 is stored as 08:09:30 and is late.
        // At exactly 08:10:00 it would still be "arrived".
        record["status"]
            = serverNow > start.addMinutes(static_cast<qint64>(grace)) ? "late" : "arrived";
        record["check_in_method"] = "geofence";
        record["start_latitude"] = *latitude;
        record["start_longitude"] = *longitude;
        record["start_accuracy_metres"] = accuracy;
        record["start_device_platform"] = params["p_platform"];
        // The region event that verified the arrival is kept as its evidence.
        const QString sourceEvent = stringAt(params, "p_source_event_id");
        // The stored field may be null, and the default only covers a missing one, so anything
        // that is not a list is replaced by an empty list before an id is added. An id already in
        // the list is not added again.
        Json evidence = record.value("evidence_ids", Json::array());
        if (!evidence.is_array())
            evidence = Json::array();
        if (!sourceEvent.isEmpty()
            && std::find(evidence.begin(), evidence.end(), Json(sourceEvent)) == evidence.end())
            evidence.push_back(sourceEvent);
        record["evidence_ids"] = evidence;
        record["updated_at"] = platform::Clock::nowUtc().toUtcIsoString();
        record = existing ? replaceRow(backend, kAttendance, "shift_id", record)
                          : insertRow(backend, kAttendance, record);
        if (stringAt(record, "status") == QLatin1String("late")) {
            const QString name = stringAt(*shift, "driver_name_snapshot").trimmed();
            const QString who = name.isEmpty() ? QStringLiteral("The driver") : name;
            // The key holds the shift id, which ties the alert to this one shift.
            raised_alerts::raiseOnce(
                backend, companyId, QStringLiteral("driverLate:") + shiftId,
                Json{{"type", "driverLate"},
                     {"alert_type", "driverLate"},
                     {"severity", "warning"},
                     {"driver_id", call.caller.userId},
                     {"driver_name_snapshot", (*shift)["driver_name_snapshot"]},
                     {"shift_id", shiftId},
                     {"depot_id", (*shift)["depot_id"]},
                     {"scheduled_start", (*shift)["scheduled_start"]},
                     {"title", QStringLiteral("%1 arrived late").arg(who)},
                     {"message",
                      QStringLiteral("%1 arrived at %2 after the %3 start.")
                          .arg(who, depotName,
                               notices::companyClockText(backend, companyId, start))}});
        }
        // Sent after the row is stored, so the driver is not told of an arrival that failed to be
        // kept. The time shown is the recorded arrival, which may be up to two minutes before the
        // call.
        notices::notifyDriver(
            backend, companyId, call.caller.userId, QStringLiteral("attendanceCheckedIn"), shiftId,
            QStringLiteral("Checked in"),
            QStringLiteral("You were checked in at %1 at %2.")
                .arg(depotName, notices::companyClockText(backend, companyId, detectedAt)));
        answer = outcome("checked_in", QStringLiteral("Arrival verified at %1.").arg(depotName));
        answer["attendance"] = record;
    }
    // Only the answers that got as far as the fence carry these three fields; the early returns
    // above do not, so a reader must not count on them.
    answer["distance_metres"] = distance;
    answer["geofence_radius_metres"] = numberOr(*depot, "geofence_radius_metres", 150);
    answer["depot_name"] = depotName;
    return answer;
}

// Records the office's answer to an overtime request on the shift's attendance row. A later
// decision replaces an earlier one, with its time, name and note.
Json decideOvertime(const RpcCall &call)
{
    requireCaller(call);
    LocalBackend &backend = *call.backend;
    const std::optional<Json> existing
        = attendanceFindRow(backend, kAttendance, "shift_id", stringAt(call.params, "p_shift_id"));
    if (!existing)
        throw platform::RestError(QStringLiteral("Attendance record not found."),
                                  QStringLiteral("P0002"));
    // The workplace is taken from the stored row and not from the call, so office staff can decide
    // only for their own workplace.
    if (membershipRole(backend, stringAt(*existing, "company_id"), call.caller.userId)
        != QLatin1String("office"))
        throw platform::RestError(QStringLiteral("permission denied for attendance"),
                                  QStringLiteral("42501"));
    // A call that leaves the choice out counts as declining.
    const bool approve = call.params.value("p_approve", false);
    Json record = *existing;
    record["overtime_status"] = approve ? "approved" : "declined";
    record["overtime_decided_at"] = platform::Clock::nowUtc().toUtcIsoString();
    record["overtime_decided_by"] = call.caller.userId;
    record["overtime_decision_note"] = call.param("p_note");
    // The office may approve a different finish than the one asked for.
    if (approve && call.param("p_approved_end").is_string())
        record["overtime_requested_end"] = call.param("p_approved_end");
    record["updated_at"] = platform::Clock::nowUtc().toUtcIsoString();
    return replaceRow(backend, kAttendance, "shift_id", record);
}

// Keeps a presence event once per workplace, using the source event id as the key, so a phone may
// send the same event again after a lost answer. Membership in any role is enough, as long as it
// is in the depot's workplace.
Json submitPresenceEvidence(const RpcCall &call)
{
    requireCaller(call);
    LocalBackend &backend = *call.backend;
    const std::optional<Json> depot
        = attendanceFindRow(backend, kDepots, "id", stringAt(call.params, "p_depot_id"));
    if (!depot)
        throw platform::RestError(QStringLiteral("Depot not found."), QStringLiteral("P0002"));
    const QString companyId = stringAt(*depot, "company_id");
    if (!membershipRole(backend, companyId, call.caller.userId))
        throw platform::RestError(QStringLiteral("permission denied for presence evidence"),
                                  QStringLiteral("42501"));
    // Only the depot's own device may vouch for presence there.
    if (stringAt(call.params, "p_method") == QLatin1String("depotDevice"))
        throw platform::RestError(QStringLiteral("Depot-device presence is server-only"),
                                  QStringLiteral("42501"));
    const QString eventId = stringAt(call.params, "p_source_event_id");
    for (const Json &row : backend.rows(QStringLiteral("presence_evidence"))) {
        if (stringAt(row, "company_id") != companyId || stringAt(row, "source_event_id") != eventId)
            continue;
        // The event is kept once: a colleague's is neither answered nor taken over.
        if (stringAt(row, "driver_id") != call.caller.userId)
            throw platform::RestError(QStringLiteral("This presence event is not yours."),
                                      QStringLiteral("42501"));
        // A repeat gets the row from the first time; whatever else the second call carried is
        // ignored.
        return row;
    }
    // The driver is the caller and the workplace is the depot's; neither is read from the call's
    // parameters.
    return insertRow(backend, QStringLiteral("presence_evidence"),
                     Json{{"company_id", companyId},
                          {"driver_id", call.caller.userId},
                          {"depot_id", (*depot)["id"]},
                          {"method", call.param("p_method")},
                          {"detected_at", call.param("p_detected_at")},
                          {"latitude", call.param("p_latitude")},
                          {"longitude", call.param("p_longitude")},
                          {"accuracy_metres", call.param("p_accuracy_metres")},
                          {"device_platform", call.param("p_platform")},
                          {"confidence", call.param("p_confidence")},
                          {"source_event_id", eventId}});
}

// The caller's own shift of the call's p_shift_id; another driver's shift is not found.
Json ownShift(const RpcCall &call)
{
    requireCaller(call);
    const std::optional<Json> shift = attendanceFindRow(*call.backend, kAttendanceShifts, "id",
                                                        stringAt(call.params, "p_shift_id"));
    // The missing shift is tested first because the second test reads the row. Both cases give the
    // same answer.
    if (!shift || stringAt(*shift, "driver_id") != call.caller.userId)
        throw platform::RestError(QStringLiteral("Shift not found."), QStringLiteral("P0002"));
    return *shift;
}

// A workplace without the setting, or a shift whose workplace row cannot be found, counts as
// having attendance enabled.
void requireAttendanceEnabled(const LocalBackend &backend, const Json &shift)
{
    const Json company = attendanceFindRow(backend, QStringLiteral("companies"), "id",
                                           stringAt(shift, "company_id"))
                             .value_or(Json::object());
    if (!company.value("attendance_enabled", true))
        throw platform::RestError(QStringLiteral("Attendance is not enabled."),
                                  QStringLiteral("P0001"));
}

// The shift's record, or a new expected one built from the shift (not stored yet).
Json recordFor(const LocalBackend &backend, const Json &shift)
{
    // Lets the handlers run the same checks whether or not a row exists: the new record has no
    // actual_start, so it reads as not clocked in. A handler that refuses afterwards leaves
    // nothing behind, since only storeRecord writes.
    const QString shiftId = stringAt(shift, "id");
    if (const std::optional<Json> existing
        = attendanceFindRow(backend, kAttendance, "shift_id", shiftId))
        return *existing;
    const std::optional<Json> depot
        = attendanceFindRow(backend, kDepots, "id", stringAt(shift, "depot_id"));
    // The depot's present name is copied in. If the depot row is gone, the name the shift kept is
    // used.
    return Json{{"shift_id", shiftId},
                {"company_id", shift["company_id"]},
                {"driver_id", shift["driver_id"]},
                {"driver_name_snapshot", shift["driver_name_snapshot"]},
                {"depot_id", shift["depot_id"]},
                {"depot_name_snapshot", depot ? (*depot)["name"] : shift["depot_name_snapshot"]},
                {"scheduled_start", shift["scheduled_start"]},
                {"scheduled_end", shift["scheduled_end"]},
                {"status", "expected"}};
}

// Looks for the shift's row again to choose between replacing and inserting, which keeps the table
// at one row per shift. The record comes in by value because it is stamped here before it is
// stored.
Json storeRecord(LocalBackend &backend, Json record)
{
    record["updated_at"] = platform::Clock::nowUtc().toUtcIsoString();
    const bool stored
        = attendanceFindRow(backend, kAttendance, "shift_id", stringAt(record, "shift_id"))
              .has_value();
    return stored ? replaceRow(backend, kAttendance, "shift_id", record)
                  : insertRow(backend, kAttendance, record);
}

// Goes by the start time and not by the status, because an office adjustment sets the status to
// "manuallyAdjusted" whether or not the driver has clocked in.
bool clockedIn(const Json &record)
{
    return !platform::json::valueAt(record, "actual_start").is_null();
}

// Clocks the driver in on their own word. No fence or arrival window is tested, so this is the way
// in when verifyArrival could not confirm them; the position is stored as sent, only as a record.
Json manualCheckIn(const RpcCall &call)
{
    const Json shift = ownShift(call);
    LocalBackend &backend = *call.backend;
    requireAttendanceEnabled(backend, shift);
    if (stringAt(shift, "status") == QLatin1String("cancelled"))
        throw platform::RestError(QStringLiteral("This shift has been cancelled."),
                                  QStringLiteral("P0001"));
    Json record = recordFor(backend, shift);
    if (clockedIn(record))
        throw platform::RestError(QStringLiteral("You have already checked in for this shift."),
                                  QStringLiteral("P0001"));
    const platform::DateTime now = platform::Clock::nowUtc();
    const std::optional<Json> depot
        = attendanceFindRow(backend, kDepots, "id", stringAt(shift, "depot_id"));
    // A shift without a depot still gets the standard 10 minutes.
    const double grace = depot ? numberOr(*depot, "attendance_grace_minutes", 10) : 10;
    // Without a readable scheduled start, now stands in for it and the arrival cannot be late.
    const platform::DateTime start = instantAt(shift, "scheduled_start").value_or(now);
    record["actual_start"] = now.toUtcIsoString();
    record["status"] = now > start.addMinutes(static_cast<qint64>(grace)) ? "late" : "arrived";
    record["check_in_method"] = "manual";
    record["start_latitude"] = call.param("p_latitude");
    record["start_longitude"] = call.param("p_longitude");
    record["start_accuracy_metres"] = call.param("p_accuracy_metres");
    record["start_device_platform"] = call.param("p_platform");
    record["manual_start_reason"] = call.param("p_manual_reason");
    return storeRecord(backend, record);
}

// Closes a shift that has a start and no end yet; the two tests below must both pass before a
// field is touched. The finish is the backend's time at the call.
Json manualCheckOut(const RpcCall &call)
{
    const Json shift = ownShift(call);
    LocalBackend &backend = *call.backend;
    requireAttendanceEnabled(backend, shift);
    Json record = recordFor(backend, shift);
    if (!clockedIn(record))
        throw platform::RestError(QStringLiteral("You have not checked in for this shift."),
                                  QStringLiteral("P0001"));
    if (!platform::json::valueAt(record, "actual_end").is_null())
        throw platform::RestError(QStringLiteral("You have already checked out of this shift."),
                                  QStringLiteral("P0001"));
    const QString now = platform::Clock::nowUtc().toUtcIsoString();
    record["actual_end"] = now;
    // Replaces "arrived" or "late", so after clocking out the lateness can be read only from the
    // times.
    record["status"] = "completed";
    record["check_out_method"] = "manual";
    record["end_latitude"] = call.param("p_latitude");
    record["end_longitude"] = call.param("p_longitude");
    record["end_accuracy_metres"] = call.param("p_accuracy_metres");
    record["end_device_platform"] = call.param("p_platform");
    record["manual_end_reason"] = call.param("p_manual_reason");
    // A reason for finishing late asks the office for overtime.
    if (call.param("p_reason_key").is_string()) {
        // The finish asked for is this clock-out. It stays until decideOvertime approves a
        // different one, which overwrites it.
        record["overtime_status"] = "pending";
        record["overtime_reason_key"] = call.param("p_reason_key");
        record["overtime_details"] = call.param("p_reason_details");
        record["overtime_requested_end"] = now;
    }
    return storeRecord(backend, record);
}

// Unlike the manual clock-out, this takes the finish from the call, since a region exit may be
// reported some time after it happened.
Json geofenceClockOut(const RpcCall &call)
{
    const Json shift = ownShift(call);
    LocalBackend &backend = *call.backend;
    requireAttendanceEnabled(backend, shift);
    Json record = recordFor(backend, shift);
    if (!clockedIn(record))
        throw platform::RestError(QStringLiteral("You have not checked in for this shift."),
                                  QStringLiteral("P0001"));
    // A repeated exit keeps the first clock-out.
    if (!platform::json::valueAt(record, "actual_end").is_null())
        return record;
    // Read only after the check for a repeated exit, so a repeat is answered even if it carries no
    // time. A time that cannot be read is refused, not replaced by now.
    const std::optional<platform::DateTime> end = instantAt(call.params, "p_actual_end");
    if (!end)
        throw platform::RestError(QStringLiteral("A clock-out time is required."),
                                  QStringLiteral("22023"));
    record["actual_end"] = end->toUtcIsoString();
    record["status"] = "completed";
    record["check_out_method"] = "geofence";
    record["end_latitude"] = call.param("p_latitude");
    record["end_longitude"] = call.param("p_longitude");
    record["end_accuracy_metres"] = call.param("p_accuracy_metres");
    record["end_device_platform"] = call.param("p_platform");
    return storeRecord(backend, record);
}

// Lets office staff of the shift's workplace set the start, the end or both, even for a shift
// nobody clocked in to, whose record is then created here.
Json officeAdjustAttendance(const RpcCall &call)
{
    requireCaller(call);
    LocalBackend &backend = *call.backend;
    const std::optional<Json> shift
        = attendanceFindRow(backend, kAttendanceShifts, "id", stringAt(call.params, "p_shift_id"));
    if (!shift)
        throw platform::RestError(QStringLiteral("Shift not found."), QStringLiteral("P0002"));
    if (membershipRole(backend, stringAt(*shift, "company_id"), call.caller.userId)
        != QLatin1String("office"))
        throw platform::RestError(QStringLiteral("permission denied for attendance"),
                                  QStringLiteral("42501"));
    // Trimmed first, so a reason of blanks alone is refused as well.
    if (stringAt(call.params, "p_reason").trimmed().isEmpty())
        throw platform::RestError(QStringLiteral("An adjustment reason is required."),
                                  QStringLiteral("22023"));
    Json record = recordFor(backend, *shift);
    // Copied before the fields change, because the alert raised at the end needs the row as it was
    // and as it is now. For a shift without a row, this is the expected record.
    const Json before = record;
    // Reads p_actual_start and p_actual_end. A time that is left out or cannot be read keeps the
    // stored value, so this call can move a time but not clear it.
    for (const char *column : {"actual_start", "actual_end"}) {
        const std::string key = std::string("p_") + column;
        if (const std::optional<platform::DateTime> value = instantAt(call.params, key.c_str()))
            record[column] = value->toUtcIsoString();
    }
    record["status"] = "manuallyAdjusted";
    record["office_adjusted"] = true;
    record["adjusted_by"] = call.caller.userId;
    record["adjustment_reason"] = call.param("p_reason");
    const Json stored = storeRecord(backend, record);
    // Raised from the row as stored, once the change has been kept.
    raised_alerts::raiseAttendanceAdjusted(backend, before, stored);
    return stored;
}

// Adds the reason after the fact, for instance to an arrival verified by location, which is stored
// without one. It shares its field with the reason given at a manual check-in and replaces it.
Json setLateClockInReason(const RpcCall &call)
{
    const Json shift = ownShift(call);
    LocalBackend &backend = *call.backend;
    Json record = recordFor(backend, shift);
    if (!clockedIn(record))
        throw platform::RestError(QStringLiteral("You have not checked in for this shift."),
                                  QStringLiteral("P0001"));
    record["manual_start_reason"] = call.param("p_reason");
    return storeRecord(backend, record);
}

} // namespace

// The names are what a call is matched by, and some differ from the functions behind them:
// decide_attendance_overtime runs decideOvertime.
void registerAttendanceFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("verify_arrival"), verifyArrival);
    backend.registerRpc(QStringLiteral("decide_attendance_overtime"), decideOvertime);
    backend.registerRpc(QStringLiteral("submit_presence_evidence"), submitPresenceEvidence);
    backend.registerRpc(QStringLiteral("manual_check_in"), manualCheckIn);
    backend.registerRpc(QStringLiteral("manual_check_out"), manualCheckOut);
    backend.registerRpc(QStringLiteral("geofence_clock_out"), geofenceClockOut);
    backend.registerRpc(QStringLiteral("office_adjust_attendance"), officeAdjustAttendance);
    backend.registerRpc(QStringLiteral("set_late_clock_in_reason"), setLateClockInReason);
}

} // namespace localbackend::functions
