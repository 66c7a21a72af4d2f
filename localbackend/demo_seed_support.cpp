/*
 * Answers the questions the demo seeds share: what id a row gets, what time the story stands at,
 * and whether a driver or vehicle is free. The checks read the backend's tables afresh on each
 * call and scan them row by row, so an answer covers what has been laid up to then, and the order
 * in which rows are laid matters. Nothing here writes to the backend. Spans of time overlap only
 * when each starts before the other ends, so a shift ending at 14:00 leaves its driver free from
 * 14:00.
 */
#include "localbackend/demo_seed_support.h"

#include <algorithm>

#include "localbackend/local_backend.h"

namespace localbackend::demo_seed {

QString dayId(const QUuid &areaSpace, const QDate &day, const char *name)
{
    // A version 5 UUID is a hash of the space and the text, so equal inputs give equal ids. For 4
    // March 2024 the hashed text starts with 2024-03-04/ and ends with the name.
    return QUuid::createUuidV5(
               areaSpace, day.toString(Qt::ISODate) + QLatin1Char('/') + QString::fromLatin1(name))
        .toString(QUuid::WithoutBraces);
}

QString isoUtc(const QDateTime &value)
{
    return value.toUTC().toString(Qt::ISODateWithMs);
}

QTimeZone companyZone(const Json &company)
{
    // Spaces around the stored name are cut first, since they would make a good zone name unknown
    // and send it to the fallback.
    const QTimeZone zone(platform::json::stringAt(company, "timezone").trimmed().toUtf8());
    return zone.isValid() ? zone : QTimeZone("Europe/London");
}

QDateTime storyNow(const LocalBackend &backend, const QDate &today)
{
    const QTimeZone london("Europe/London");
    // The date must be read in London time: 23:30 UTC on 30 June is already 00:30 on 1 July there.
    const QDateTime now = backend.now().toTimeZone(london);
    return now.date() == today ? now : QDateTime(today, QTime(9, 0), london);
}

QDateTime pastOccurrence(const QDateTime &planned, const QDateTime &now, qint64 minutes)
{
    QDateTime moment = planned;
    // Steps back whole days until start plus length is no later than now. Planned for 07:00 and
    // lasting 45 minutes, with now at 07:30, it gives 07:00 yesterday; at 07:45 it stays today.
    while (moment.addSecs(minutes * 60) > now)
        moment = moment.addDays(-1);
    return moment;
}

bool leaveInEffect(const Json &request)
{
    const QString status = platform::json::stringAt(request, "status");
    return status == QLatin1String("approved") || status == QLatin1String("recorded_by_office");
}

bool driverOnLeave(const LocalBackend &backend, const QString &driverId, const QDateTime &from,
                   const QDateTime &to)
{
    using platform::json::stringAt;
    for (const Json &request : backend.rows(QStringLiteral("driver_availability_requests"))) {
        if (stringAt(request, "driver_id") == driverId && leaveInEffect(request)
            && QDateTime::fromString(stringAt(request, "start_at"), Qt::ISODateWithMs) < to
            && from < QDateTime::fromString(stringAt(request, "end_at"), Qt::ISODateWithMs))
            return true;
    }
    return false;
}

bool driverIsFree(const LocalBackend &backend, const QString &driverId, const QDateTime &from,
                  const QDateTime &to)
{
    using platform::json::stringAt;
    const auto moment = [](const Json &row, const char *column) {
        return QDateTime::fromString(stringAt(row, column), Qt::ISODateWithMs);
    };
    for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
        if (stringAt(shift, "driver_id") == driverId
            && stringAt(shift, "status") != QLatin1String("cancelled")
            && moment(shift, "scheduled_start") < to && from < moment(shift, "scheduled_end"))
            return false;
    }
    // The same leave test as in driverOnLeave, so a change to what counts as leave has to reach
    // both.
    for (const Json &request : backend.rows(QStringLiteral("driver_availability_requests"))) {
        if (stringAt(request, "driver_id") == driverId && leaveInEffect(request)
            && moment(request, "start_at") < to && from < moment(request, "end_at"))
            return false;
    }
    return true;
}

Json homeDepotOf(const LocalBackend &backend, const QString &driverId, const Json &otherwise)
{
    const QString home = platform::json::stringAt(
        firstRowWhere(backend, QStringLiteral("profiles"), "id", driverId), "home_depot_id");
    // The fallback serves two cases: a profile that names no depot, and a named depot that has no
    // row.
    const Json depot
        = home.isEmpty() ? Json() : firstRowWhere(backend, QStringLiteral("depots"), "id", home);
    return depot.is_null() ? otherwise : depot;
}

QString rotaVehicleOf(const LocalBackend &backend, const QString &driverId,
                      const QString &otherwise)
{
    using platform::json::stringAt;
    for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
        // The default covers only an absent column; one that holds null comes back as null, hence
        // the is_array test before it is read as a list.
        const Json planned = shift.value("assigned_vehicle_ids", Json::array());
        if (stringAt(shift, "driver_id") == driverId && !stringAt(shift, "rota_week_id").isEmpty()
            && planned.is_array() && !planned.empty() && planned.front().is_string())
            return planned.front().get<QString>();
    }
    return otherwise;
}

bool vehicleIsFree(const LocalBackend &backend, const QString &vehicleId, const QString &driverId,
                   const QDateTime &from, const QDateTime &to)
{
    using platform::json::stringAt;
    const auto moment = [](const Json &row, const char *column) {
        return QDateTime::fromString(stringAt(row, column), Qt::ISODateWithMs);
    };
    for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
        const Json planned = shift.value("assigned_vehicle_ids", Json::array());
        // The driver's own shifts are passed over, so a vehicle already planned for them still
        // counts as free for them.
        if (stringAt(shift, "driver_id") == driverId
            || stringAt(shift, "status") == QLatin1String("cancelled") || !planned.is_array()
            || std::find(planned.begin(), planned.end(), Json(vehicleId)) == planned.end())
            continue;
        if (moment(shift, "scheduled_start") < to && from < moment(shift, "scheduled_end"))
            return false;
    }
    for (const Json &use : backend.rows(QStringLiteral("shift_vehicle_usage"))) {
        if (stringAt(use, "driver_id") == driverId || stringAt(use, "vehicle_id") != vehicleId
            || stringAt(use, "status") == QLatin1String("cancelled"))
            continue;
        // A use without a readable end still holds the vehicle: started at 08:00, it blocks 13:00
        // to 15:00 but not 06:00 to 08:00.
        const QDateTime ended = moment(use, "ended_at");
        if (moment(use, "started_at") < to && (!ended.isValid() || from < ended))
            return false;
    }
    for (const Json &job : backend.rows(QStringLiteral("driver_vehicle_jobs"))) {
        // A job with no start time has not taken the vehicle out yet and holds nothing.
        const QDateTime started = moment(job, "started_at");
        if (stringAt(job, "driver_id") == driverId || stringAt(job, "vehicle_id") != vehicleId
            || stringAt(job, "status") == QLatin1String("cancelled") || !started.isValid())
            continue;
        const QDateTime ended = moment(job, "completed_at");
        if (started < to && (!ended.isValid() || from < ended))
            return false;
    }
    return true;
}

bool hasRow(const LocalBackend &backend, const QString &table, const QString &id)
{
    return !firstRowWhere(backend, table, "id", id).is_null();
}

Json firstRowWhere(const LocalBackend &backend, const QString &table, const char *column,
                   const QString &value)
{
    for (const Json &row : backend.rows(table)) {
        if (platform::json::stringAt(row, column) == value)
            return row;
    }
    return Json();
}

WorkplaceMembers workplaceMembers(const LocalBackend &backend, const QString &companyId)
{
    using platform::json::stringAt;
    WorkplaceMembers members;
    for (const Json &member : backend.rows(QStringLiteral("company_user_profiles"))) {
        if (stringAt(member, "company_id") != companyId)
            continue;
        // Whoever has a role other than driver counts as office, and the isEmpty test keeps the
        // first of them in row order.
        if (stringAt(member, "role") == QLatin1String("driver"))
            members.driverIds.append(stringAt(member, "user_id"));
        else if (members.officeId.isEmpty())
            members.officeId = stringAt(member, "user_id");
    }
    return members;
}

} // namespace localbackend::demo_seed
