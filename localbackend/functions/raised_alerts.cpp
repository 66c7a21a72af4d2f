#include "localbackend/functions/raised_alerts.h"

#include <optional>

#include "localbackend/functions/driver_notices.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

namespace localbackend::functions::raised_alerts {
namespace {

using platform::json::stringAt;

const QString kRaisedAlerts = QStringLiteral("alerts");
// A reading this far beyond the last one is more than a vehicle covers between two readings.
constexpr double kRaisedLargeMileageJump = 2000;

std::optional<Json> raisedCompany(const LocalBackend &backend, const QString &companyId)
{
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        if (stringAt(company, "id") == companyId)
            return company;
    }
    return std::nullopt;
}

qint64 raisedInt(const Json &row, const char *column, qint64 fallback)
{
    const Json &value = platform::json::valueAt(row, column);
    return value.is_number() ? value.get<qint64>() : fallback;
}

std::optional<platform::DateTime> raisedInstant(const Json &row, const char *column)
{
    const Json &value = platform::json::valueAt(row, column);
    if (!value.is_string())
        return std::nullopt;
    return platform::DateTime::parseIso8601(value.get<QString>());
}

QString raisedNowText(const LocalBackend &backend)
{
    return platform::DateTime::fromQDateTime(backend.now()).toUtcIsoString();
}

// A defect that is (or has just become) critical raises its alert, and takes its vehicle out of
// service when the company has that switched on.
void raisedDefectChange(LocalBackend &backend, const RowChange &change)
{
    if (change.type == QLatin1String("DELETE"))
        return;
    const Json &defect = change.record;
    if (stringAt(defect, "severity") != QLatin1String("critical")
        || stringAt(change.oldRecord, "severity") == QLatin1String("critical"))
        return;
    const QString companyId = stringAt(defect, "company_id");
    const QString registration = stringAt(defect, "vehicle_registration_snapshot");
    const QString description = stringAt(defect, "description").trimmed();
    QString message = QStringLiteral("A critical defect was reported on %1.").arg(registration);
    if (!description.isEmpty())
        message += QLatin1Char(' ') + description;
    Json alert{{"type", "criticalDefect"},
               {"alert_type", "criticalDefect"},
               {"severity", "critical"},
               {"title", QStringLiteral("Critical defect: %1").arg(registration)},
               {"message", message},
               {"shift_id", defect.value("shift_id", Json())},
               {"driver_id", defect.value("reported_by_driver_id", Json())},
               {"driver_name_snapshot", defect.value("reported_by_name_snapshot", Json())}};
    raiseOnce(backend, companyId, QStringLiteral("criticalDefect:") + stringAt(defect, "id"),
              alert);

    const std::optional<Json> company = raisedCompany(backend, companyId);
    if (!company || company->value("auto_out_of_service_on_critical_defect", false) != true)
        return;
    const QString vehicleId = stringAt(defect, "vehicle_id");
    const QString now = raisedNowText(backend);
    for (const QString &table : {QStringLiteral("vehicles"), QStringLiteral("defects")}) {
        QList<Json> rows = backend.rows(table);
        bool changed = false;
        for (Json &row : rows) {
            const bool vehicle = table == QLatin1String("vehicles")
                && stringAt(row, "id") == vehicleId && stringAt(row, "company_id") == companyId;
            const bool thisDefect = table == QLatin1String("defects")
                && stringAt(row, "id") == stringAt(defect, "id");
            const char *column = vehicle ? "operational_status" : "vehicle_status";
            if ((!vehicle && !thisDefect) || stringAt(row, column) == QLatin1String("outOfService"))
                continue;
            row[column] = "outOfService";
            row["updated_at"] = now;
            changed = true;
        }
        if (!changed)
            continue;
        Json all = Json::array();
        for (const Json &row : std::as_const(rows))
            all.push_back(row);
        backend.clearTable(table);
        backend.insertRows(table, all);
    }
}

// The grace period before a driver counts as not arrived: the office's notification setting
// when it has one, else the company's attendance grace.
qint64 raisedGraceMinutes(const LocalBackend &backend, const Json &company)
{
    const QString companyId = stringAt(company, "id");
    for (const Json &row : backend.rows(QStringLiteral("office_notification_settings"))) {
        if (stringAt(row, "company_id") == companyId)
            return raisedInt(row, "grace_period_minutes", 10);
    }
    return raisedInt(company, "default_attendance_grace_minutes", 5);
}

bool raisedHasArrived(const LocalBackend &backend, const QString &shiftId)
{
    for (const Json &row : backend.rows(QStringLiteral("attendance"))) {
        if (stringAt(row, "shift_id") == shiftId)
            return !platform::json::valueAt(row, "actual_start").is_null();
    }
    return false;
}

bool raisedHasCheck(const LocalBackend &backend, const Json &shift, const platform::DateTime &since)
{
    for (const Json &check : backend.rows(QStringLiteral("walkaround_checks"))) {
        if (stringAt(check, "driver_id") != stringAt(shift, "driver_id")
            || stringAt(check, "company_id") != stringAt(shift, "company_id"))
            continue;
        const std::optional<platform::DateTime> submitted = raisedInstant(check, "submitted_at");
        if (submitted && !submitted->isBefore(since))
            return true;
    }
    return false;
}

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

QString raisedDistance(double value)
{
    return QString::number(value, 'f', 0);
}

// A reading below the last one, or far beyond it, is flagged for the office's fleet usage page.
void raisedMileageChange(LocalBackend &backend, const RowChange &change)
{
    if (change.type != QLatin1String("INSERT"))
        return;
    const Json &reading = change.record;
    const Json &mileage = platform::json::valueAt(reading, "mileage");
    const std::optional<double> previous = raisedPreviousMileage(backend, reading);
    if (!mileage.is_number() || !previous)
        return;
    const double value = mileage.get<double>();
    QString type;
    QString message;
    if (value < *previous) {
        type = QStringLiteral("mileage_decreased");
        message = QStringLiteral("The reading of %1 is below the last one of %2.")
                      .arg(raisedDistance(value), raisedDistance(*previous));
    } else if (value - *previous > kRaisedLargeMileageJump) {
        type = QStringLiteral("large_mileage_jump");
        message = QStringLiteral("The reading of %1 is %2 beyond the last one.")
                      .arg(raisedDistance(value), raisedDistance(value - *previous));
    } else {
        return;
    }
    raiseFleetUsageOnce(backend, reading,
                        Json{{"alert_type", type},
                             {"message", message},
                             {"related_mileage_history_id", reading.value("id", Json())},
                             {"related_check_id", reading.value("walkaround_check_id", Json())}});
}

// Fuel bought with no distance driven since the vehicle's last fill.
void raisedFleetEventChange(LocalBackend &backend, const RowChange &change)
{
    const Json &event = change.record;
    if (change.type != QLatin1String("INSERT")
        || stringAt(event, "event_type") != QLatin1String("fuel_purchase")
        || !platform::json::valueAt(event, "odometer").is_number())
        return;
    const double odometer = event["odometer"].get<double>();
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
        return;
    }
}

} // namespace

bool raiseFleetUsageOnce(LocalBackend &backend, const Json &cause, Json alert)
{
    const QString companyId = stringAt(cause, "company_id");
    for (const Json &row : backend.rows(QStringLiteral("fleet_usage_alerts"))) {
        if (stringAt(row, "company_id") != companyId
            || stringAt(row, "alert_type") != stringAt(alert, "alert_type"))
            continue;
        const bool sameReading = !stringAt(alert, "related_mileage_history_id").isEmpty()
            && stringAt(row, "related_mileage_history_id")
                == stringAt(alert, "related_mileage_history_id");
        const bool sameEvent = !stringAt(alert, "related_event_id").isEmpty()
            && stringAt(row, "related_event_id") == stringAt(alert, "related_event_id");
        if (sameReading || sameEvent)
            return false;
    }
    alert["company_id"] = companyId;
    alert["vehicle_id"] = cause.value("vehicle_id", Json());
    alert["driver_id"] = cause.value("driver_id", Json());
    alert["status"] = "open";
    alert["detected_at"] = raisedNowText(backend);
    backend.insertRows(QStringLiteral("fleet_usage_alerts"), alert);
    return true;
}

bool raiseOnce(LocalBackend &backend, const QString &companyId, const QString &cause, Json alert)
{
    // An alert about a shift as a whole (not arrived, late, no check) is one per shift, whoever
    // raised the one already there.
    const QString type = stringAt(alert, "type");
    const QString shiftId = stringAt(alert, "shift_id");
    const bool aboutTheShift = !shiftId.isEmpty() && type != QLatin1String("criticalDefect");
    for (const Json &row : backend.rows(kRaisedAlerts)) {
        if (stringAt(row, "company_id") != companyId)
            continue;
        if (stringAt(row, "cause_key") == cause
            || (aboutTheShift && stringAt(row, "shift_id") == shiftId
                && (stringAt(row, "type") == type || stringAt(row, "alert_type") == type)))
            return false;
    }
    alert["company_id"] = companyId;
    alert["cause_key"] = cause;
    alert["status"] = "open";
    alert["detected_at"] = raisedNowText(backend);
    alert["delivery_channels"] = Json::array({"in_app"});
    backend.insertRows(kRaisedAlerts, alert);
    return true;
}

void raiseDueAlerts(LocalBackend &backend, const QDateTime &from, const QDateTime &until)
{
    const platform::DateTime after = platform::DateTime::fromQDateTime(from);
    const platform::DateTime upTo = platform::DateTime::fromQDateTime(until);
    const auto dueNow = [&](const platform::DateTime &moment) {
        return moment.isAfter(after) && !moment.isAfter(upTo);
    };
    const QList<Json> shifts = backend.rows(QStringLiteral("shifts"));
    for (const Json &shift : shifts) {
        if (stringAt(shift, "status") != QLatin1String("scheduled")
            || stringAt(shift, "kind") == QLatin1String("standby"))
            continue;
        const std::optional<platform::DateTime> start = raisedInstant(shift, "scheduled_start");
        const QString companyId = stringAt(shift, "company_id");
        const std::optional<Json> company = raisedCompany(backend, companyId);
        if (!start || !company)
            continue;
        const QString shiftId = stringAt(shift, "id");
        const QString name = stringAt(shift, "driver_name_snapshot").trimmed();
        const QString who = name.isEmpty() ? QStringLiteral("The driver") : name;
        const QString startText = notices::companyClockText(backend, companyId, *start);
        if (company->value("attendance_enabled", true) != false
            && dueNow(start->addMinutes(raisedGraceMinutes(backend, *company)))
            && !raisedHasArrived(backend, shiftId))
            raiseOnce(
                backend, companyId, QStringLiteral("driverNotArrived:") + shiftId,
                raisedShiftAlert(
                    shift, "driverNotArrived", "warning",
                    QStringLiteral("%1 has not arrived").arg(who),
                    QStringLiteral("%1 has not arrived for the %2 shift.").arg(who, startText)));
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

void registerAlertEffects(LocalBackend &backend)
{
    backend.addRowTrigger(QStringLiteral("defects"), &raisedDefectChange);
    backend.addRowTrigger(QStringLiteral("vehicle_mileage_history"), &raisedMileageChange);
    backend.addRowTrigger(QStringLiteral("fleet_usage_events"), &raisedFleetEventChange);
    backend.addClockSweep(&raiseDueAlerts);
}

} // namespace localbackend::functions::raised_alerts
