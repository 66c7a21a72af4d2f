/*
 * Raises alerts by watching table rows and the clock. Row triggers judge a saved defect, mileage
 * reading, fleet event or vehicle assignment as it changes; the clock sweep looks for shifts and
 * vehicles whose deadline fell between two moments. Both paths end in raiseOnce, which writes the
 * office's alerts, or raiseFleetUsageOnce, which writes the fleet usage alerts. These two look
 * through the rows already stored before inserting, so the tables themselves are the memory of
 * what has been raised and nothing is kept between calls. Nothing fires on its own until
 * registerAlertEffects has hooked the handlers to the backend.
 */
#include "localbackend/functions/raised_alerts.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "localbackend/functions/caller_workplace.h"
#include "localbackend/functions/driver_notices.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

namespace localbackend::functions::raised_alerts {
namespace {

using platform::json::stringAt;

// The table raiseOnce both searches for an earlier alert and inserts into; the two have to stay
// the same table, or repeats would no longer be found.
const QString kRaisedAlerts = QStringLiteral("alerts");
// A reading this far beyond the last one is more than a vehicle covers between two readings.
constexpr double kRaisedLargeMileageJump = 2000;
// More than a tank holds: no vehicle's record says its tank size, so the largest tanks in a
// haulage fleet stand for all.
constexpr double kRaisedFuelTankLitres = 1500;
// A fill of exactly this much passes and 101 L is flagged, as raisedFillSize skips amounts up to
// and including the limit.
constexpr double kRaisedAdBlueTankLitres = 100;
// The third override within this many days says the readings need looking at, not confirming.
constexpr int kRaisedOverrideWindowDays = 30;
// Counted over a window that includes the moment of the reading being judged, so that reading can
// itself be the third.
constexpr int kRaisedOverridesToFlag = 3;
// An active vehicle this long with no use, check or reading is one the fleet could do without.
constexpr int kRaisedIdleDays = 14;

// Returns a copy of the company's row, or none for an unknown id. Callers treat none as a reason
// to stop: no vehicle is taken out of service and no arrival or walkaround alert is raised.
std::optional<Json> raisedCompany(const LocalBackend &backend, const QString &companyId)
{
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        if (stringAt(company, "id") == companyId)
            return company;
    }
    return std::nullopt;
}

// The fallback stands in for a value that is not a number, such as null, so an unset grace period
// does not turn into 0 minutes. A stored 0 is a number and is kept as 0.
qint64 raisedInt(const Json &row, const char *column, qint64 fallback)
{
    const Json &value = platform::json::valueAt(row, column);
    return value.is_number() ? value.get<qint64>() : fallback;
}

// A defect that is (or has just become) critical raises its alert, and takes its vehicle out of
// service when the company has that switched on.
void raisedDefectChange(LocalBackend &backend, const RowChange &change)
{
    // Deleting a defect leaves the alert it raised and the vehicle's status as they are.
    if (change.type == QLatin1String("DELETE"))
        return;
    const Json &defect = change.record;
    // Only the step into critical goes on: "major" to "critical" passes, "critical" to "critical"
    // stops. Without the second test, a later edit to the defect's text would put the vehicle out
    // of service again after the office had returned it.
    if (stringAt(defect, "severity") != QLatin1String("critical")
        || stringAt(change.oldRecord, "severity") == QLatin1String("critical"))
        return;
    const QString companyId = stringAt(defect, "company_id");
    const QString registration = stringAt(defect, "vehicle_registration_snapshot");
    const QString description = stringAt(defect, "description").trimmed();
    QString message = QStringLiteral("A critical defect was reported on %1.").arg(registration);
    // The description was trimmed above, so one made of spaces adds nothing to the message.
    if (!description.isEmpty())
        message += QLatin1Char(' ') + description;
    // The type is written under both names because raiseOnce accepts a match on either. Columns
    // the defect lacks become null rather than being left out.
    Json alert{{"type", "criticalDefect"},
               {"alert_type", "criticalDefect"},
               {"severity", "critical"},
               {"title", QStringLiteral("Critical defect: %1").arg(registration)},
               {"message", message},
               {"shift_id", defect.value("shift_id", Json())},
               {"driver_id", defect.value("reported_by_driver_id", Json())},
               {"driver_name_snapshot", defect.value("reported_by_name_snapshot", Json())}};
    // The key is the defect's id, so a defect lowered from critical and raised to it again finds
    // its first alert and adds no second one. The result is not used: the step below runs whether
    // or not a new alert was inserted.
    raiseOnce(backend, companyId, QStringLiteral("criticalDefect:") + stringAt(defect, "id"),
              alert);

    // Looked up after the alert is stored, so the alert does not depend on the company's row being
    // found. A company row without the setting counts as switched off.
    const std::optional<Json> company = raisedCompany(backend, companyId);
    if (!company || company->value("auto_out_of_service_on_critical_defect", false) != true)
        return;
    const QString vehicleId = stringAt(defect, "vehicle_id");
    const QString now = workplace::nowText(backend);
    // The same status is written in two places under different column names: operational_status on
    // the vehicle, and vehicle_status on the defect that put it there.
    for (const QString &table : {QStringLiteral("vehicles"), QStringLiteral("defects")}) {
        const bool vehicles = table == QLatin1String("vehicles");
        const char *column = vehicles ? "operational_status" : "vehicle_status";
        backend.updateRows(
            table,
            [&](const Json &row) {
                // The vehicle has to match by company as well as id, so a defect naming another
                // company's vehicle changes nothing there. The defect is matched by its own id.
                const bool picked = vehicles
                    ? stringAt(row, "id") == vehicleId && stringAt(row, "company_id") == companyId
                    : stringAt(row, "id") == stringAt(defect, "id");
                // Rows already out of service are left alone, which keeps their updated_at at the
                // time of the real change.
                return picked && stringAt(row, column) != QLatin1String("outOfService");
            },
            [&](Json &row) {
                row[column] = "outOfService";
                row["updated_at"] = now;
            });
    }
}

// The grace period before a driver counts as not arrived: the office's notification setting
// when it has one, else the company's attendance grace.
qint64 raisedGraceMinutes(const LocalBackend &backend, const Json &company)
{
    const QString companyId = stringAt(company, "id");
    // The first settings row of the company decides, even when its grace period is not set: the
    // result is then 10, and the company's own value is not consulted. The company's value, or 5
    // without one, applies when there is no settings row at all.
    for (const Json &row : backend.rows(QStringLiteral("office_notification_settings"))) {
        if (stringAt(row, "company_id") == companyId)
            return raisedInt(row, "grace_period_minutes", 10);
    }
    return raisedInt(company, "default_attendance_grace_minutes", 5);
}

// The shift's first attendance row gives the answer. A row whose actual_start is null means not
// arrived, the same as having no row, so the mere existence of attendance is not enough.
bool raisedHasArrived(const LocalBackend &backend, const QString &shiftId)
{
    for (const Json &row : backend.rows(QStringLiteral("attendance"))) {
        if (stringAt(row, "shift_id") == shiftId)
            return !platform::json::valueAt(row, "actual_start").is_null();
    }
    return false;
}

// A check is matched by driver and company, not by shift or vehicle, so one submitted at or after
// the given moment counts whichever vehicle it was for. A check that was started but has no
// submission time does not count.
bool raisedHasCheck(const LocalBackend &backend, const Json &shift, const platform::DateTime &since)
{
    for (const Json &check : backend.rows(QStringLiteral("walkaround_checks"))) {
        if (stringAt(check, "driver_id") != stringAt(shift, "driver_id")
            || stringAt(check, "company_id") != stringAt(shift, "company_id"))
            continue;
        const std::optional<platform::DateTime> submitted
            = workplace::storedInstant(check, "submitted_at");
        if (submitted && !submitted->isBefore(since))
            return true;
    }
    return false;
}

// Builds the part of an alert that comes from the shift. The company, cause key, status and
// detection time are left to raiseOnce, and columns the shift lacks become null.
Json raisedShiftAlert(const Json &shift, const char *type, const char *severity,
                      const QString &title, const QString &message)
{
    return Json{{"type", type},
                {"alert_type", type},
                {"severity", severity},
                {"driver_id", shift.value("driver_id", Json())},
                {"driver_name_snapshot", shift.value("driver_name_snapshot", Json())},
                {"shift_id", shift.value("id", Json())},
                {"depot_id", shift.value("depot_id", Json())},
                {"scheduled_start", shift.value("scheduled_start", Json())},
                {"title", title},
                {"message", message}};
}

// A vehicle's previous reading before the one just recorded: the latest by its recording time.
std::optional<double> raisedPreviousMileage(const LocalBackend &backend, const Json &reading)
{
    // Recording times are compared as text, which follows time order as long as they are stored in
    // one sortable format. The first usable row is taken even with an empty time, and on equal
    // times the row later in the table wins. None means the vehicle has no other numeric reading.
    std::optional<double> previous;
    QString latest;
    for (const Json &row : backend.rows(QStringLiteral("vehicle_mileage_history"))) {
        if (stringAt(row, "vehicle_id") != stringAt(reading, "vehicle_id")
            || stringAt(row, "company_id") != stringAt(reading, "company_id")
            || stringAt(row, "id") == stringAt(reading, "id")
            || !platform::json::valueAt(row, "mileage").is_number())
            continue;
        const QString at = stringAt(row, "recorded_at");
        if (!previous || at >= latest) {
            previous = row["mileage"].get<double>();
            latest = at;
        }
    }
    return previous;
}

// Whole numbers for messages, used for litres as well as distances. The 'f' format matters: Qt's
// default would show 1234567 as 1.23457e+06.
QString raisedDistance(double value)
{
    return QString::number(value, 'f', 0);
}

// The company's calendar day of a row's recording time.
QString raisedCompanyDay(const LocalBackend &backend, const Json &row)
{
    // An empty text means the row has no usable recording time; raisedOnLaterDay takes an empty
    // earlier day as nothing to compare with.
    const std::optional<platform::DateTime> at = workplace::storedInstant(row, "recorded_at");
    return at ? notices::companyDayText(backend, stringAt(row, "company_id"), *at) : QString();
}

// Whether the vehicle's reading before this one was recorded on an earlier company day: the same
// figure twice in one day is a driver reading it again, across days it is an odometer not moving.
bool raisedOnLaterDay(const LocalBackend &backend, const Json &reading)
{
    // Picks the latest other row with the same tie rule as raisedPreviousMileage, so both look at
    // the same reading as long as the rows have numeric mileages. Change the two together. The
    // same figure at 08:00 and 17:00 on Monday gives false; on Monday evening and Tuesday morning
    // it gives true.
    QString latest;
    QString previousDay;
    for (const Json &row : backend.rows(QStringLiteral("vehicle_mileage_history"))) {
        if (stringAt(row, "vehicle_id") != stringAt(reading, "vehicle_id")
            || stringAt(row, "company_id") != stringAt(reading, "company_id")
            || stringAt(row, "id") == stringAt(reading, "id"))
            continue;
        const QString at = stringAt(row, "recorded_at");
        if (at >= latest) {
            latest = at;
            previousDay = raisedCompanyDay(backend, row);
        }
    }
    return !previousDay.isEmpty() && previousDay != raisedCompanyDay(backend, reading);
}

// When the vehicle's latest fleet usage alert of the type was raised, if it has one: the alerts
// that are raised once per spell or window ask whether one already stands since it began.
std::optional<platform::DateTime> raisedLatestFleetAlert(LocalBackend &backend,
                                                         const QString &companyId,
                                                         const QString &vehicleId, const char *type)
{
    // An alert counts whatever its status, so one the office has closed still marks its spell or
    // window. The time compared is detected_at, which raiseFleetUsageOnce sets to the backend's
    // current time, not to the time of the reading behind it.
    std::optional<platform::DateTime> latest;
    for (const Json &row : backend.rows(QStringLiteral("fleet_usage_alerts"))) {
        if (stringAt(row, "company_id") != companyId || stringAt(row, "vehicle_id") != vehicleId
            || stringAt(row, "alert_type") != QLatin1String(type))
            continue;
        const std::optional<platform::DateTime> detected
            = workplace::storedInstant(row, "detected_at");
        if (detected && (!latest || detected->isAfter(*latest)))
            latest = detected;
    }
    return latest;
}

// The third override on a vehicle within the window raises one alert; the overrides after it in
// the same window belong to that alert rather than each raising another.
void raisedOverrideCount(LocalBackend &backend, const Json &reading)
{
    const std::optional<platform::DateTime> at = workplace::storedInstant(reading, "recorded_at");
    if (!at)
        return;
    // The window runs back from the reading's own time, not from the clock: a reading of 31 March
    // looks back to 1 March. Overrides on 1, 12 and 31 March, all at the same hour, make three and
    // raise the alert.
    const platform::DateTime since = at->addDays(-kRaisedOverrideWindowDays);
    int overrides = 0;
    for (const Json &row : backend.rows(QStringLiteral("vehicle_mileage_history"))) {
        const std::optional<platform::DateTime> when = workplace::storedInstant(row, "recorded_at");
        // Both ends of the window count, and overrides recorded after this reading are left out.
        if (stringAt(row, "vehicle_id") == stringAt(reading, "vehicle_id")
            && stringAt(row, "company_id") == stringAt(reading, "company_id")
            && row.value("is_override", false) == true && when && !when->isBefore(since)
            && !when->isAfter(*at))
            ++overrides;
    }
    if (overrides < kRaisedOverridesToFlag)
        return;
    // Continuing the example, a fourth override on 5 April looks back to 6 March. If the alert was
    // raised on 31 March it lies inside that window, so no second one follows. raiseFleetUsageOnce
    // could not stop it, as the fourth reading has an id of its own.
    const std::optional<platform::DateTime> raised
        = raisedLatestFleetAlert(backend, stringAt(reading, "company_id"),
                                 stringAt(reading, "vehicle_id"), "repeated_override");
    if (raised && !raised->isBefore(since))
        return;
    raiseFleetUsageOnce(backend, reading,
                        Json{{"alert_type", "repeated_override"},
                             {"message",
                              QStringLiteral("The mileage was overridden %1 times in %2 days.")
                                  .arg(overrides)
                                  .arg(kRaisedOverrideWindowDays)},
                             {"related_mileage_history_id", reading.value("id", Json())}});
}

// A reading below the last one, or far beyond it, is flagged for the office's fleet usage page.
void raisedMileageChange(LocalBackend &backend, const RowChange &change)
{
    // A reading is judged once, when it is added; correcting it later raises nothing and withdraws
    // nothing.
    if (change.type != QLatin1String("INSERT"))
        return;
    const Json &reading = change.record;
    const Json &mileage = platform::json::valueAt(reading, "mileage");
    // A vehicle's first reading has nothing to be measured against, so it ends here, before the
    // override count as well.
    const std::optional<double> previous = raisedPreviousMileage(backend, reading);
    if (!mileage.is_number() || !previous)
        return;
    const double value = mileage.get<double>();
    QString type;
    QString message;
    // With a last reading of 120000: 119500 has decreased, 122000 is exactly the allowed 2000
    // beyond and passes, 122001 is a large jump, and 120000 again is a duplicate only when it
    // comes on another company day.
    if (value < *previous) {
        type = QStringLiteral("mileage_decreased");
        message = QStringLiteral("The reading of %1 is below the last one of %2.")
                      .arg(raisedDistance(value), raisedDistance(*previous));
    } else if (value - *previous > kRaisedLargeMileageJump) {
        type = QStringLiteral("large_mileage_jump");
        message = QStringLiteral("The reading of %1 is %2 beyond the last one.")
                      .arg(raisedDistance(value), raisedDistance(value - *previous));
    } else if (value == *previous && raisedOnLaterDay(backend, reading)) {
        type = QStringLiteral("duplicate_odometer");
        message = QStringLiteral("The reading of %1 is the same as on an earlier day.")
                      .arg(raisedDistance(value));
    }
    if (!type.isEmpty())
        raiseFleetUsageOnce(
            backend, reading,
            Json{{"alert_type", type},
                 {"message", message},
                 {"related_mileage_history_id", reading.value("id", Json())},
                 {"related_check_id", reading.value("walkaround_check_id", Json())}});
    // Separate from the checks above, so one overridden reading can raise two alerts, for instance
    // a decrease and a repeated override. They do not block each other because raiseFleetUsageOnce
    // compares within one alert type.
    if (reading.value("is_override", false) == true)
        raisedOverrideCount(backend, reading);
}

// A fill larger than the tank it went into.
void raisedFillSize(LocalBackend &backend, const Json &event)
{
    // Fuel and AdBlue are judged separately, so one event can raise both alerts. The two tuples
    // must deduce to the same type for the braced list to compile; writing a limit as an int in
    // one of them would break that.
    for (const auto &[column, limit, type, what] :
         {std::tuple{"fuel_litres", kRaisedFuelTankLitres, "fuel_abnormal", "fuel"},
          std::tuple{"adblue_litres", kRaisedAdBlueTankLitres, "adblue_abnormal", "AdBlue"}}) {
        const Json &litres = platform::json::valueAt(event, column);
        // A missing amount is skipped, and so is one equal to the limit: 1500 L of fuel passes,
        // 1501 L is flagged.
        if (!litres.is_number() || litres.get<double>() <= limit)
            continue;
        raiseFleetUsageOnce(backend, event,
                            Json{{"alert_type", type},
                                 {"message",
                                  QStringLiteral("A fill of %1 L of %2 is more than "
                                                 "the tank's %3 L.")
                                      .arg(raisedDistance(litres.get<double>()),
                                           QLatin1String(what), raisedDistance(limit))},
                                 {"related_event_id", event.value("id", Json())}});
    }
}

// A fill too large for its tank, and fuel bought with no distance driven since the vehicle's
// last fill.
void raisedFleetEventChange(LocalBackend &backend, const RowChange &change)
{
    // Fill sizes are checked on every new event that carries litres, whatever its type. The
    // distance check below needs a fuel purchase with a numeric odometer.
    const Json &event = change.record;
    if (change.type == QLatin1String("INSERT"))
        raisedFillSize(backend, event);
    if (change.type != QLatin1String("INSERT")
        || stringAt(event, "event_type") != QLatin1String("fuel_purchase")
        || !platform::json::valueAt(event, "odometer").is_number())
        return;
    // Reading with [] from a const row needs the key to be present, which the is_number test above
    // has made sure of. The loop condition tests each row in the same order for the same reason.
    const double odometer = event["odometer"].get<double>();
    // Any other fill of the vehicle at this odometer or higher is proof enough; the rows are not
    // sorted by time. A new fill at 120000 passes over one at 119400 and is flagged by one at
    // 120000.
    for (const Json &row : backend.rows(QStringLiteral("fleet_usage_events"))) {
        if (stringAt(row, "id") == stringAt(event, "id")
            || stringAt(row, "vehicle_id") != stringAt(event, "vehicle_id")
            || stringAt(row, "company_id") != stringAt(event, "company_id")
            || stringAt(row, "event_type") != QLatin1String("fuel_purchase")
            || !platform::json::valueAt(row, "odometer").is_number()
            || row["odometer"].get<double>() < odometer)
            continue;
        raiseFleetUsageOnce(
            backend, event,
            Json{
                {"alert_type", "fuel_without_progression"},
                {"message",
                 QStringLiteral("Fuel was bought at %1 with no distance driven since "
                                "an earlier fill at %2.")
                     .arg(raisedDistance(odometer), raisedDistance(row["odometer"].get<double>()))},
                {"related_event_id", event.value("id", Json())}});
        // The first matching fill settles it. Further matches would be for the same event and
        // type, which raiseFleetUsageOnce turns away anyway.
        return;
    }
}

// The vehicles a shift (its assigned list), job or vehicle use (its one vehicle) is given.
QStringList raisedVehicleIdsOf(const Json &row)
{
    // A vehicle named in both places appears twice, which does no harm because the caller only
    // asks whether an id is in the list. A row with neither column, such as the empty old record
    // of an insert, gives an empty list.
    QStringList vehicleIds;
    const Json &assigned = platform::json::valueAt(row, "assigned_vehicle_ids");
    if (assigned.is_array()) {
        for (const Json &id : assigned) {
            if (id.is_string())
                vehicleIds.append(id.get<QString>());
        }
    }
    if (!stringAt(row, "vehicle_id").isEmpty())
        vehicleIds.append(stringAt(row, "vehicle_id"));
    return vehicleIds;
}

// A shift, job or vehicle use given a vehicle that is out of service: one alert per shift or
// job and vehicle, however often the row is saved.
void raisedOutOfServiceAssignment(LocalBackend &backend, const RowChange &change)
{
    if (change.type == QLatin1String("DELETE"))
        return;
    const Json &row = change.record;
    const QString companyId = stringAt(row, "company_id");
    // A vehicle use on a shift counts as the shift's; a job stands alone.
    const QString shiftId = change.table == QLatin1String("shifts") ? stringAt(row, "id")
        : change.table == QLatin1String("shift_vehicle_usage")      ? stringAt(row, "shift_id")
                                                                    : QString();
    const bool aboutAShift = !shiftId.isEmpty();
    // The owner goes into the cause key. A shift and a vehicle use on that shift share the shift's
    // id, so the same vehicle given through both raises one alert. A use without a shift falls
    // back to its own id.
    const QString ownerId = aboutAShift ? shiftId : stringAt(row, "id");
    // Only a vehicle this save gives it: one it had before was judged when it was given.
    const QStringList before = raisedVehicleIdsOf(change.oldRecord);
    // Going from vehicles A and B to B and C leaves C alone to be judged.
    QStringList vehicleIds;
    for (const QString &id : raisedVehicleIdsOf(row)) {
        if (!before.contains(id))
            vehicleIds.append(id);
    }
    if (vehicleIds.isEmpty())
        return;
    // Walks the vehicles rather than the ids, so an id that is unknown or belongs to another
    // company raises nothing, and an id listed twice is still judged once. The status is the one
    // stored at the moment of the save.
    for (const Json &vehicle : backend.rows(QStringLiteral("vehicles"))) {
        const QString vehicleId = stringAt(vehicle, "id");
        if (stringAt(vehicle, "company_id") != companyId || !vehicleIds.contains(vehicleId)
            || stringAt(vehicle, "operational_status") != QLatin1String("outOfService"))
            continue;
        const QString registration = stringAt(vehicle, "registration");
        const QString given = aboutAShift ? QStringLiteral("a shift") : QStringLiteral("a job");
        Json alert{
            {"type", "vehicleOutOfServiceAssigned"},
            {"alert_type", "vehicleOutOfServiceAssigned"},
            {"severity", "warning"},
            {"title", QStringLiteral("Out-of-service vehicle assigned: %1").arg(registration)},
            {"message",
             QStringLiteral("%1 is out of service but was assigned to %2.")
                 .arg(registration, given)},
            {"driver_id", row.value("driver_id", Json())},
            {"driver_name_snapshot", row.value("driver_name_snapshot", Json())}};
        // An alert about a job carries no shift_id, as its owner is not a shift.
        if (aboutAShift)
            alert["shift_id"] = ownerId;
        // Vehicle and owner are both in the key, so two out-of-service vehicles on one shift raise
        // two alerts, while a vehicle taken off the shift and put back finds its first one.
        raiseOnce(backend, companyId,
                  QStringLiteral("vehicleOutOfServiceAssigned:%1:%2").arg(ownerId, vehicleId),
                  alert);
    }
}

// "none" stands in the message for a clock time that is not set, for example a clock-out the
// office has cleared or not yet filled in.
QString raisedTimeOrNone(const LocalBackend &backend, const QString &companyId, const Json &row,
                         const char *column)
{
    const std::optional<platform::DateTime> at = workplace::storedInstant(row, column);
    return at ? notices::companyClockText(backend, companyId, *at) : QStringLiteral("none");
}

// A shift whose scheduled end came with no clock-in. A standby shift is worked only when called,
// so its end with no clock-in is no miss.
void raisedMissedShift(LocalBackend &backend, const Json &shift,
                       const std::function<bool(const platform::DateTime &)> &dueNow)
{
    if (stringAt(shift, "status") == QLatin1String("cancelled")
        || stringAt(shift, "kind") == QLatin1String("standby"))
        return;
    const std::optional<platform::DateTime> end = workplace::storedInstant(shift, "scheduled_end");
    const std::optional<platform::DateTime> start
        = workplace::storedInstant(shift, "scheduled_start");
    const QString shiftId = stringAt(shift, "id");
    // The start is required because the message names it, though the end decides when the alert is
    // due. The attendance table is searched last, after the cheaper tests have ruled out most
    // shifts.
    if (!end || !start || !dueNow(*end) || raisedHasArrived(backend, shiftId))
        return;
    const QString companyId = stringAt(shift, "company_id");
    const QString name = stringAt(shift, "driver_name_snapshot").trimmed();
    const QString who = name.isEmpty() ? QStringLiteral("The driver") : name;
    // The day shown is that of the start, so a shift from 22:00 to 06:00 is named by the evening
    // it began.
    raiseOnce(backend, companyId, QStringLiteral("shiftMissed:") + shiftId,
              raisedShiftAlert(
                  shift, "shiftMissed", "critical", QStringLiteral("%1 missed a shift").arg(who),
                  QStringLiteral("%1 did not clock in for the %2 shift on %3, which has ended.")
                      .arg(who, notices::companyClockText(backend, companyId, *start),
                           notices::companyDayText(backend, companyId, *start))));
}

// The vehicle's latest use, check or reading; when it has none, the day it was added.
std::optional<platform::DateTime> raisedLastActivity(const LocalBackend &backend,
                                                     const Json &vehicle)
{
    // Starting from the day the vehicle was added gives a new vehicle its full idle period before
    // it is flagged.
    std::optional<platform::DateTime> latest = workplace::storedInstant(vehicle, "created_at");
    const QString vehicleId = stringAt(vehicle, "id");
    const QString companyId = stringAt(vehicle, "company_id");
    // Both ends of a use or check are considered, so a long use counts until it ended, and one
    // still open counts from its start. Times that are missing are passed over.
    for (const auto &[table, columns] :
         {std::pair{"shift_vehicle_usage", std::vector<const char *>{"started_at", "ended_at"}},
          std::pair{"walkaround_checks", std::vector<const char *>{"started_at", "submitted_at"}},
          std::pair{"vehicle_mileage_history", std::vector<const char *>{"recorded_at"}}}) {
        for (const Json &row : backend.rows(QLatin1String(table))) {
            if (stringAt(row, "vehicle_id") != vehicleId
                || stringAt(row, "company_id") != companyId)
                continue;
            for (const char *column : columns) {
                const std::optional<platform::DateTime> at = workplace::storedInstant(row, column);
                if (at && (!latest || at->isAfter(*latest)))
                    latest = at;
            }
        }
    }
    return latest;
}

// An active vehicle idle for the whole period: one alert per idle spell, raised as the period
// runs out, so a vehicle that stays idle is not flagged again until it has been used.
void raisedIdleVehicle(LocalBackend &backend, const Json &vehicle,
                       const std::function<bool(const platform::DateTime &)> &dueNow)
{
    // A vehicle out of service is idle for a reason the office already knows.
    if (vehicle.value("is_active", true) == false
        || stringAt(vehicle, "operational_status") == QLatin1String("outOfService"))
        return;
    const std::optional<platform::DateTime> last = raisedLastActivity(backend, vehicle);
    // Last active on 1 March at 09:00, the vehicle falls due on 15 March at 09:00, in the sweep
    // whose span contains that moment. Activity before then moves the due moment on.
    if (!last || !dueNow(last->addDays(kRaisedIdleDays)))
        return;
    // This check is what keeps it to one alert per spell: the alert names no reading or event, so
    // raiseFleetUsageOnce has nothing to match it by. An alert from an earlier spell is older than
    // the last activity and does not block a new one.
    const std::optional<platform::DateTime> raised = raisedLatestFleetAlert(
        backend, stringAt(vehicle, "company_id"), stringAt(vehicle, "id"), "vehicle_unused");
    if (raised && raised->isAfter(*last))
        return;
    const QString companyId = stringAt(vehicle, "company_id");
    // raiseFleetUsageOnce takes the vehicle from the cause's vehicle_id, while a vehicle's row
    // holds its id under "id", so a small cause row is built here. It names no driver, and the
    // alert's driver becomes null.
    Json cause{{"company_id", companyId}, {"vehicle_id", vehicle.value("id", Json())}};
    raiseFleetUsageOnce(backend, cause,
                        Json{{"alert_type", "vehicle_unused"},
                             {"message",
                              QStringLiteral("%1 has not been used, checked or read since %2.")
                                  .arg(stringAt(vehicle, "registration"),
                                       notices::companyDayText(backend, companyId, *last))}});
}

} // namespace

// Inserts the alert unless the company already has one of the same type for the same reading or
// event, whatever that one's status, and returns whether it did. An alert with neither related id
// is inserted without any such check, so its caller must rule out repeats first.
bool raiseFleetUsageOnce(LocalBackend &backend, const Json &cause, Json alert)
{
    const QString companyId = stringAt(cause, "company_id");
    for (const Json &row : backend.rows(QStringLiteral("fleet_usage_alerts"))) {
        if (stringAt(row, "company_id") != companyId
            || stringAt(row, "alert_type") != stringAt(alert, "alert_type"))
            continue;
        // The test for an empty id is needed because two alerts without one would otherwise
        // compare as equal, and a single idle-vehicle alert would then block those of the
        // company's other vehicles.
        const bool sameReading = !stringAt(alert, "related_mileage_history_id").isEmpty()
            && stringAt(row, "related_mileage_history_id")
                == stringAt(alert, "related_mileage_history_id");
        const bool sameEvent = !stringAt(alert, "related_event_id").isEmpty()
            && stringAt(row, "related_event_id") == stringAt(alert, "related_event_id");
        if (sameReading || sameEvent)
            return false;
    }
    // Set here from the cause, replacing whatever the caller put in these columns, so that alerts
    // of every kind carry them alike.
    alert["company_id"] = companyId;
    alert["vehicle_id"] = cause.value("vehicle_id", Json());
    alert["driver_id"] = cause.value("driver_id", Json());
    alert["status"] = "open";
    alert["detected_at"] = workplace::nowText(backend);
    backend.insertRows(QStringLiteral("fleet_usage_alerts"), alert);
    return true;
}

// Inserts the alert unless the company already has one for the same cause, and returns whether it
// did. The status of the earlier alert plays no part, so a closed alert still prevents a repeat; a
// cause that should alert again needs a new key. The alert must carry its "type", which decides
// whether the rule of one per shift applies.
bool raiseOnce(LocalBackend &backend, const QString &companyId, const QString &cause, Json alert)
{
    // An alert about a shift as a whole (not arrived, late, no check) is one per shift, whoever
    // raised the one already there.
    const QString type = stringAt(alert, "type");
    const QString shiftId = stringAt(alert, "shift_id");
    // These three types can rightly occur several times on one shift, through two defects, two
    // vehicles or two adjustments, so for them the cause key alone decides. A new type that names
    // a shift falls under one per shift unless it is added here.
    const bool aboutTheShift = !shiftId.isEmpty() && type != QLatin1String("criticalDefect")
        && type != QLatin1String("vehicleOutOfServiceAssigned")
        && type != QLatin1String("attendanceAdjusted");
    for (const Json &row : backend.rows(kRaisedAlerts)) {
        if (stringAt(row, "company_id") != companyId)
            continue;
        // The match on shift and type also finds alerts stored under a different cause key, or
        // with just one of the two type columns filled in.
        if (stringAt(row, "cause_key") == cause
            || (aboutTheShift && stringAt(row, "shift_id") == shiftId
                && (stringAt(row, "type") == type || stringAt(row, "alert_type") == type)))
            return false;
    }
    alert["company_id"] = companyId;
    alert["cause_key"] = cause;
    alert["status"] = "open";
    alert["detected_at"] = workplace::nowText(backend);
    alert["delivery_channels"] = Json::array({"in_app"});
    backend.insertRows(kRaisedAlerts, alert);
    return true;
}

void raiseAttendanceAdjusted(LocalBackend &backend, const Json &before, const Json &record)
{
    // The stored values are compared as they stand, so an edit to other columns, such as a note,
    // raises nothing. Clearing a time or filling in an empty one counts as a move.
    const bool startMoved = platform::json::valueAt(record, "actual_start")
        != platform::json::valueAt(before, "actual_start");
    const bool endMoved = platform::json::valueAt(record, "actual_end")
        != platform::json::valueAt(before, "actual_end");
    if (!startMoved && !endMoved)
        return;
    const QString companyId = stringAt(record, "company_id");
    const QString shiftId = stringAt(record, "shift_id");
    std::optional<Json> shift;
    for (const Json &row : backend.rows(QStringLiteral("shifts"))) {
        if (stringAt(row, "id") == shiftId && stringAt(row, "company_id") == companyId)
            shift = row;
    }
    // Without the shift there is no driver or depot to name, so no alert is raised.
    if (!shift)
        return;
    const QString name = stringAt(*shift, "driver_name_snapshot").trimmed();
    const QString who = name.isEmpty() ? QStringLiteral("the driver") : name;
    const QString start = raisedTimeOrNone(backend, companyId, record, "actual_start");
    const QString end = raisedTimeOrNone(backend, companyId, record, "actual_end");
    // Both times and updated_at are in the key so that each adjustment gets its own alert. With a
    // clock-in set to 08:00, then 08:15, then 08:00 again, the third differs from the first by
    // updated_at alone, so the record passed in must already carry its new value.
    const QString cause = QStringLiteral("attendanceAdjusted:%1:%2:%3:%4")
                              .arg(shiftId, stringAt(record, "actual_start"),
                                   stringAt(record, "actual_end"), stringAt(record, "updated_at"));
    raiseOnce(backend, companyId, cause,
              raisedShiftAlert(
                  *shift, "attendanceAdjusted", "info", QStringLiteral("Attendance adjusted"),
                  QStringLiteral("The office set %1's clock-in to %2 and clock-out to %3.")
                      .arg(who, start, end)));
}

// Raises what fell due after "from" and up to "until". Missed shifts are handled in a pass of
// their own because they take in shifts of any status but cancelled, while the arrival and
// walkaround alerts are for shifts still "scheduled".
void raiseDueAlerts(LocalBackend &backend, const QDateTime &from, const QDateTime &until)
{
    const platform::DateTime after = platform::DateTime::fromQDateTime(from);
    const platform::DateTime upTo = platform::DateTime::fromQDateTime(until);
    // The start of the span is left out and its end included, so back-to-back sweeps meet each
    // moment once. Something due at 08:10 belongs to the sweep from 08:09 to 08:10, not to the one
    // from 08:10 to 08:11. A moment outside the swept spans is not picked up later.
    const auto dueNow = [&](const platform::DateTime &moment) {
        return moment.isAfter(after) && !moment.isAfter(upTo);
    };
    // One list held for both passes over the shifts, so they work on the same rows while alerts
    // are being inserted.
    const QList<Json> shifts = backend.rows(QStringLiteral("shifts"));
    for (const Json &shift : shifts)
        raisedMissedShift(backend, shift, dueNow);
    for (const Json &vehicle : backend.rows(QStringLiteral("vehicles")))
        raisedIdleVehicle(backend, vehicle, dueNow);
    for (const Json &shift : shifts) {
        if (stringAt(shift, "status") != QLatin1String("scheduled")
            || stringAt(shift, "kind") == QLatin1String("standby"))
            continue;
        const std::optional<platform::DateTime> start
            = workplace::storedInstant(shift, "scheduled_start");
        const QString companyId = stringAt(shift, "company_id");
        const std::optional<Json> company = raisedCompany(backend, companyId);
        if (!start || !company)
            continue;
        const QString shiftId = stringAt(shift, "id");
        const QString name = stringAt(shift, "driver_name_snapshot").trimmed();
        const QString who = name.isEmpty() ? QStringLiteral("The driver") : name;
        const QString startText = notices::companyClockText(backend, companyId, *start);
        // With a grace of 10 minutes an 08:00 shift is due at 08:10. Attendance is read when the
        // sweep runs, so a clock-in stored by then prevents the alert even if it was late. A
        // company row without attendance_enabled counts as switched on.
        if (company->value("attendance_enabled", true) != false
            && dueNow(start->addMinutes(raisedGraceMinutes(backend, *company)))
            && !raisedHasArrived(backend, shiftId))
            raiseOnce(
                backend, companyId, QStringLiteral("driverNotArrived:") + shiftId,
                raisedShiftAlert(
                    shift, "driverNotArrived", "warning",
                    QStringLiteral("%1 has not arrived").arg(who),
                    QStringLiteral("%1 has not arrived for the %2 shift.").arg(who, startText)));
        // Independent of the arrival alert, so a shift can get both. A 14:00 shift with the
        // default grace is due at 14:30, and a check submitted from 02:00 on satisfies it,
        // including one made after the start. Unlike attendance, this requirement is off when the
        // company's row does not have it.
        if (company->value("require_walkaround_for_shift", false) == true
            && dueNow(start->addMinutes(raisedInt(*company, "walkaround_grace_minutes", 30)))
            && !raisedHasCheck(backend, shift, start->addMinutes(-12 * 60)))
            raiseOnce(backend, companyId, QStringLiteral("walkaroundMissing:") + shiftId,
                      raisedShiftAlert(shift, "walkaroundMissing", "warning",
                                       QStringLiteral("Walkaround check missing"),
                                       QStringLiteral("%1 has not submitted a walkaround check "
                                                      "for the %2 shift.")
                                           .arg(who, startText)));
    }
}

// Connects the handlers to the backend's row changes and clock. raiseAttendanceAdjusted is not
// among them: it needs the attendance row from before and after the office's edit, and runs when
// it is called directly.
void registerAlertEffects(LocalBackend &backend)
{
    backend.addRowTrigger(QStringLiteral("defects"), &raisedDefectChange);
    backend.addRowTrigger(QStringLiteral("vehicle_mileage_history"), &raisedMileageChange);
    backend.addRowTrigger(QStringLiteral("fleet_usage_events"), &raisedFleetEventChange);
    // One handler serves the three tables and tells them apart by the change's table name. A table
    // added here is treated as a job unless the handler is taught where to find its shift.
    for (const QString &table : {QStringLiteral("shifts"), QStringLiteral("driver_vehicle_jobs"),
                                 QStringLiteral("shift_vehicle_usage")})
        backend.addRowTrigger(table, &raisedOutOfServiceAssignment);
    backend.addClockSweep(&raiseDueAlerts);
}

} // namespace localbackend::functions::raised_alerts
