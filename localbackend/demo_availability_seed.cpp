/*
 * Lays leave, sickness and availability rows over the first company, for its drivers who have a
 * user account. The entry point stores the availability types first because requests carry their
 * ids, then the notice setting, an allowance and two requests for the first driver.
 * seedOfficeAvailabilityRequests adds the wider set with its history, and the second driver's
 * contract and offers come last. Apart from settings and profiles, rows go through insertOnce,
 * which keeps a row whose id is there; dated ids contain the day, so a start on another day adds a
 * new set beside the old one.
 */
#include "localbackend/demo_availability_seed.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <optional>
#include <tuple>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace demo_availability_seed_detail {

// Ids made from a name (and for dated rows the day), so a second start finds its rows.
QString availabilityId(const QString &name)
{
    // Changing this namespace changes each derived id, and data seeded earlier would get its rows
    // a second time.
    static const QUuid kSpace = QUuid::fromString(u"2b7e51c4-8d3a-4f6e-9c20-7a1d5e8f3b92");
    return QUuid::createUuidV5(kSpace, name).toString(QUuid::WithoutBraces);
}

bool hasAvailabilityRow(const LocalBackend &backend, const QString &table, const QString &id)
{
    for (const Json &row : backend.rows(table)) {
        if (platform::json::stringAt(row, "id") == id)
            return true;
    }
    return false;
}

// An all-day period as stored: 00:00:00 UTC of the first date to 23:59:59 UTC of the last.
QString dayStart(const QDate &date)
{
    return QDateTime(date, QTime(0, 0), QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

// The last second of the day, so a one-day period uses the same date at both ends: 4 March 2025
// runs from 2025-03-04T00:00:00.000Z to 2025-03-04T23:59:59.000Z.
QString dayEnd(const QDate &date)
{
    return QDateTime(date, QTime(23, 59, 59), QTimeZone::utc()).toString(Qt::ISODateWithMs);
}

// The row must carry its id, as that is what decides whether it is stored. A row already there is
// left as it stands, even where its other values differ.
void insertOnce(LocalBackend &backend, const QString &table, const Json &row)
{
    if (!hasAvailabilityRow(backend, table, platform::json::stringAt(row, "id")))
        backend.insertRows(table, row);
}

QString officeMember(const LocalBackend &backend, const QString &companyId)
{
    for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
        if (platform::json::stringAt(membership, "company_id") == companyId
            && platform::json::stringAt(membership, "role") == QLatin1String("office"))
            return platform::json::stringAt(membership, "user_id");
    }
    return {};
}

// The first shift still to come of a driver who can sign in, for a request that clashes with it.
std::optional<Json> upcomingShift(const LocalBackend &backend, const QStringList &drivers,
                                  const QDate &today)
{
    // Takes the first match in row order, which need not be the earliest by date. Shifts that
    // start today are left out, and so is one whose start does not parse, since an invalid date
    // sorts before valid ones.
    for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
        const QString start = platform::json::stringAt(shift, "scheduled_start");
        if (drivers.contains(platform::json::stringAt(shift, "driver_id"))
            && platform::json::stringAt(shift, "status") != QLatin1String("cancelled")
            && platform::json::stringAt(shift, "kind") != QLatin1String("standby")
            && QDateTime::fromString(start, Qt::ISODateWithMs).date() > today)
            return shift;
    }
    return std::nullopt;
}

// The office's view: a request of every status, a clash with the rota, sickness recorded today
// with its return to work still to do, and what the office decided and when.
void seedOfficeAvailabilityRequests(LocalBackend &backend, const QString &companyId,
                                    const QStringList &drivers, const QDate &today,
                                    const QString &holiday, const QString &sickness,
                                    const QString &medical)
{
    const QString office = officeMember(backend, companyId);
    const QString day = today.toString(Qt::ISODate);
    // Wraps round when there are fewer drivers than the table below asks for: with two drivers,
    // index 2 gives the first and index 3 the second. The list must not be empty, which the caller
    // checks.
    const auto driverAt = [&drivers](int index) { return drivers.at(index % drivers.size()); };
    // One line of the table below. Days are offsets from today, both ends included, so 3 and 5
    // mean a period of three days.
    struct Request
    {
        const char *name;
        int driver;
        QString type;
        int firstDay;
        int lastDay;
        const char *status;
        const char *reason;
        const char *response;
        bool returnToWork;
    };
    const Request requests[] = {
        {"sick-today", 1, sickness, 0, 1, "recorded_by_office", "Flu, called in at 06:10.", nullptr,
         true},
        // The driver who signs in is at work this week: the approved holiday is the other's.
        {"holiday-today", 1, holiday, 3, 5, "approved", "Long weekend away.", "Approved.", false},
        {"medical-pending", 2, medical, 16, 16, "submitted", "Hospital appointment.", nullptr,
         false},
        {"draft", 0, holiday, 30, 34, "draft", "Summer holiday.", nullptr, false},
        {"rejected", 3, holiday, 17, 19, "rejected", "Wedding abroad.",
         "We are short of drivers that week; could you move it by a week?", false},
        {"cancelled", 1, holiday, 15, 15, "cancelled", "Moving house.", nullptr, false},
        {"completed", 0, sickness, -20, -18, "completed", "Back strain.", nullptr, false},
        {"archived", 3, holiday, -60, -56, "archived", "Half term.", "Approved.", false},
    };
    const QString table = QStringLiteral("driver_availability_requests");
    // What has happened has happened by now: the office's record of a sickness called in this
    // morning, at a demo started before six, was made just now.
    const QString nowText = demo_seed::isoUtc(demo_seed::storyNow(backend, today).addSecs(-5 * 60));
    const QString history = QStringLiteral("driver_availability_history");
    const auto at = [&today](int offset, int hour) {
        return QDateTime(today.addDays(offset), QTime(hour, 0), QTimeZone::utc())
            .toString(Qt::ISODateWithMs);
    };
    // Adds one history event. The id is made from day, request name and event, so a second start
    // on the same day does not repeat it. An empty actor becomes null. The time is the earlier of
    // the planned one and nowText, compared as text, which works only while both are written in
    // the same UTC layout: planned 06:00 with a story time of 05:45 is stored as 05:40.
    const auto record = [&](const QString &requestId, const QString &name, const char *event,
                            const QString &actor, int offset, int hour) {
        insertOnce(
            backend, history,
            Json{{"id",
                  availabilityId(
                      QStringLiteral("history/%1/%2/%3").arg(day, name, QLatin1String(event)))},
                 {"company_id", companyId},
                 {"request_id", requestId},
                 {"event_type", event},
                 {"actor_id", actor.isEmpty() ? Json() : Json(actor)},
                 {"source", "app"},
                 {"occurred_at", std::min(at(offset, hour), nowText)}});
    };
    for (const Request &request : requests) {
        const QString name = QString::fromLatin1(request.name);
        const QString id = availabilityId(QStringLiteral("office/%1/%2").arg(day, name));
        const QString driver = driverAt(request.driver);
        // requested_at lies three days before today for requests still ahead, and three days
        // before the first day for past ones: holiday-today has min(3, 0) - 3 = -3, completed has
        // min(-20, 0) - 3 = -23. Sickness recorded by the office names the office as requester,
        // the others their driver.
        Json row{{"id", id},
                 {"company_id", companyId},
                 {"driver_id", driver},
                 {"availability_type_id", request.type},
                 {"start_at", dayStart(today.addDays(request.firstDay))},
                 {"end_at", dayEnd(today.addDays(request.lastDay))},
                 {"all_day", true},
                 {"status", request.status},
                 {"driver_reason", request.reason},
                 {"requested_by",
                  QLatin1String(request.status) == QLatin1String("recorded_by_office") ? office
                                                                                       : driver},
                 {"requested_at", at(std::min(request.firstDay, 0) - 3, 9)},
                 {"return_to_work_required", request.returnToWork}};
        if (request.response)
            row["office_response"] = request.response;
        if (QLatin1String(request.status) == QLatin1String("archived"))
            row["archived_at"] = at(request.lastDay + 10, 12);
        insertOnce(backend, table, row);
        // The office entered this one itself, so it gets a single event and none of the submission
        // steps below.
        if (QLatin1String(request.status) == QLatin1String("recorded_by_office")) {
            record(id, name, "office_recorded", office, 0, 6);
            continue;
        }
        // A draft has not been sent in, so it has a row but no history.
        if (QLatin1String(request.status) == QLatin1String("draft"))
            continue;
        record(id, name, "submitted", driver, std::min(request.firstDay, 0) - 3, 9);
        // One day after the submission: the archived holiday is submitted on day -63 and approved
        // on day -62. An archived request was approved before, so it gets the event too.
        if (QLatin1String(request.status) == QLatin1String("approved")
            || QLatin1String(request.status) == QLatin1String("archived"))
            record(id, name, "approved", office, std::min(request.firstDay, 0) - 2, 11);
        // The fixed offsets here and for the cancellation follow the submission on day -3, which
        // holds for requests that start today or later.
        if (QLatin1String(request.status) == QLatin1String("rejected"))
            record(id, name, "rejected", office, -2, 14);
        if (QLatin1String(request.status) == QLatin1String("cancelled"))
            record(id, name, "cancelled", driver, -1, 8);
    }
    // A holiday asked for over a shift on the rota: the office sees the clash before deciding.
    const std::optional<Json> shift = upcomingShift(backend, drivers, today);
    if (!shift)
        return;
    // Brought to UTC before the date is taken, because dayStart and dayEnd build UTC days;
    // otherwise a shift near midnight could land on the neighbouring date.
    const QDate shiftDay
        = QDateTime::fromString(platform::json::stringAt(*shift, "scheduled_start"),
                                Qt::ISODateWithMs)
              .toUTC()
              .date();
    const QString driver = platform::json::stringAt(*shift, "driver_id");
    // Holds the day but not the shift, so a further start on the same day keeps the clash already
    // laid even if another shift now comes first.
    const QString id = availabilityId(QStringLiteral("office/%1/conflict").arg(day));
    insertOnce(backend, table,
               Json{{"id", id},
                    {"company_id", companyId},
                    {"driver_id", driver},
                    {"availability_type_id", holiday},
                    {"start_at", dayStart(shiftDay)},
                    {"end_at", dayEnd(shiftDay)},
                    {"all_day", true},
                    {"status", "submitted"},
                    {"driver_reason", "Child's graduation."},
                    {"requested_by", driver},
                    {"requested_at", at(-1, 19)},
                    {"has_conflict", true}});
    record(id, QStringLiteral("conflict"), "submitted", driver, -1, 19);
}

} // namespace demo_availability_seed_detail

void seedDemoAvailability(LocalBackend &backend, const QDate &today)
{
    namespace d = demo_availability_seed_detail;
    const QList<Json> companies = backend.rows(QStringLiteral("companies"));
    if (companies.isEmpty())
        return;
    const QString companyId = platform::json::stringAt(companies.front(), "id");
    // The drivers who can sign in, in the order they were made.
    QStringList drivers;
    // A membership alone is not enough: backend.user has to find an account too. The order
    // matters, since the first driver gets the allowance and the second becomes zero-hours.
    for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
        const QString userId = platform::json::stringAt(membership, "user_id");
        if (platform::json::stringAt(membership, "company_id") == companyId
            && platform::json::stringAt(membership, "role") == QLatin1String("driver")
            && backend.user(userId))
            drivers.append(userId);
    }
    // The code below takes the front of the list and divides by its size, so an empty one must
    // stop here.
    if (drivers.isEmpty())
        return;

    const QString holiday = d::availabilityId(QStringLiteral("type/holiday"));
    const QString sickness = d::availabilityId(QStringLiteral("type/sickness"));
    const QString medical = d::availabilityId(QStringLiteral("type/medical"));
    const QString types = QStringLiteral("availability_types");
    d::insertOnce(backend, types,
                  Json{{"id", holiday},
                       {"company_id", companyId},
                       {"type_key", "holiday"},
                       {"name", "Holiday"},
                       {"pay_category", "paid"},
                       {"counts_against_holiday_allowance", true},
                       {"is_builtin", true},
                       {"display_order", 1}});
    d::insertOnce(backend, types,
                  Json{{"id", sickness},
                       {"company_id", companyId},
                       {"type_key", "sickness"},
                       {"name", "Sickness"},
                       {"counts_as_sickness", true},
                       {"is_builtin", true},
                       {"display_order", 2}});
    d::insertOnce(backend, types,
                  Json{{"id", medical},
                       {"company_id", companyId},
                       {"type_key", "medical"},
                       {"name", "Medical appointment"},
                       {"requires_attachment", true},
                       {"display_order", 3}});
    // The row has no id to look for, so an empty table is the test; settings already there, of
    // whatever content, are kept.
    if (backend.rows(QStringLiteral("driver_availability_settings")).isEmpty())
        backend.insertRows(QStringLiteral("driver_availability_settings"),
                           Json{{"company_id", companyId}, {"minimum_notice_days", 7}});

    const QString first = drivers.front();
    // Keyed by driver and year: starts within a year find the row, the first start of a new year
    // adds one. The two pending days match the two-day request laid below.
    d::insertOnce(
        backend, QStringLiteral("driver_holiday_allowances"),
        Json{{"id",
              d::availabilityId(QStringLiteral("allowance/%1/%2").arg(first).arg(today.year()))},
             {"company_id", companyId},
             {"driver_id", first},
             {"holiday_year", today.year()},
             {"entitlement_days", 28},
             {"carried_over_days", 2},
             {"used_days", 6},
             {"pending_days", 2}});
    const QString day = today.toString(Qt::ISODate);
    // With today at 3 March 2025, the approved day is 7 March and the pending request covers 12
    // and 13 March. Nine days ahead also clears the seven-day notice laid above.
    const QDate approvedDay = today.addDays(4);
    const QDate pendingFirst = today.addDays(9);
    d::insertOnce(backend, QStringLiteral("driver_availability_requests"),
                  Json{{"id", d::availabilityId(QStringLiteral("approved/") + day)},
                       {"company_id", companyId},
                       {"driver_id", first},
                       {"availability_type_id", holiday},
                       {"start_at", d::dayStart(approvedDay)},
                       {"end_at", d::dayEnd(approvedDay)},
                       {"all_day", true},
                       {"status", "approved"},
                       {"driver_reason", "School sports day."},
                       {"office_response", "Enjoy the day."},
                       {"requested_by", first}});
    d::insertOnce(backend, QStringLiteral("driver_availability_requests"),
                  Json{{"id", d::availabilityId(QStringLiteral("pending/") + day)},
                       {"company_id", companyId},
                       {"driver_id", first},
                       {"availability_type_id", holiday},
                       {"start_at", d::dayStart(pendingFirst)},
                       {"end_at", d::dayEnd(pendingFirst.addDays(1))},
                       {"all_day", true},
                       {"status", "submitted"},
                       {"driver_reason", "Family visit in Bristol."},
                       {"requested_by", first}});

    d::seedOfficeAvailabilityRequests(backend, companyId, drivers, today, holiday, sickness,
                                      medical);

    if (drivers.size() < 2)
        return;
    const QString zeroHours = drivers.at(1);
    // A copy of the rows: changes made here reach the backend only through the rewrite below.
    QList<Json> profiles = backend.rows(QStringLiteral("profiles"));
    // Stays false when the driver is zero-hours already, so the table is not rewritten for
    // nothing.
    bool changed = false;
    for (Json &profile : profiles) {
        if (platform::json::stringAt(profile, "id") == zeroHours
            && platform::json::stringAt(profile, "employment_type")
                != QLatin1String("zero_hours")) {
            profile["employment_type"] = "zero_hours";
            changed = true;
        }
    }
    if (changed) {
        // The table is emptied and filled again, so the array has to hold the unchanged profiles
        // as well; those left out would be lost.
        backend.clearTable(QStringLiteral("profiles"));
        Json all = Json::array();
        for (const Json &profile : profiles)
            all.push_back(profile);
        backend.insertRows(QStringLiteral("profiles"), all);
    }
    // The day offset goes into the id, which keeps the two offers apart. An empty note is stored
    // as null: *notes reads the first character, which is the terminator when there is no text.
    for (const auto &[offset, kind, notes] :
         {std::tuple{2, "available", "Mornings preferred"}, std::tuple{5, "unavailable", ""}}) {
        const QDate date = today.addDays(offset);
        d::insertOnce(
            backend, QStringLiteral("work_availability_offers"),
            Json{{"id", d::availabilityId(QStringLiteral("offer/%1/%2").arg(day).arg(offset))},
                 {"company_id", companyId},
                 {"driver_id", zeroHours},
                 {"start_at", d::dayStart(date)},
                 {"end_at", d::dayEnd(date)},
                 {"all_day", true},
                 {"kind", kind},
                 {"notes", *notes ? Json(notes) : Json(nullptr)}});
    }
}

} // namespace localbackend
