/*
 * Fills in a driver's past for the profile pages: attendance and vehicle use for this week's
 * earlier shifts, contact and employment details, and a set of notes. seedDemoDriverProfiles needs
 * a rota week beginning this Monday, takes the company from it, and runs the parts in that order.
 * A marker row in the note history, laid last, stops further starts on the same day. On a later
 * day the shifts that have passed since are filled in, while the notes are laid once per
 * workplace.
 */
#include "localbackend/demo_driver_profile_seed.h"

#include <QDateTime>
#include <QTimeZone>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"

namespace localbackend {

namespace {

// The profile seed's own id space: its rows never collide with another area's.
const QUuid kDemoProfileSpace = QUuid(QStringLiteral("{8c2f4a61-3d7e-4b95-a0c8-6e1f2b3d4c5e}"));

// Shift days are judged on this clock, because a night shift stored in UTC can fall on another
// date in London during summer time.
QTimeZone demoProfileLondon()
{
    return QTimeZone(QByteArrayLiteral("Europe/London"));
}

// Text that is not an ISO time gives an invalid QDateTime, so callers test isValid before they
// compare or convert it.
QDateTime demoProfileInstant(const Json &row, const char *column)
{
    return QDateTime::fromString(platform::json::stringAt(row, column), Qt::ISODate);
}

// Rewrites the rows the test picks.
void demoProfileRewrite(LocalBackend &backend, const QString &table,
                        const std::function<bool(const Json &)> &picks,
                        const std::function<void(Json &)> &change)
{
    // The whole table is gathered before it is cleared, and changes are made to copies of the
    // rows.
    Json rows = Json::array();
    for (Json row : backend.rows(table)) {
        if (picks(row))
            change(row);
        // Rows that were not picked are kept as well; leaving them out here would delete them,
        // since the table is emptied below.
        rows.push_back(row);
    }
    backend.clearTable(table);
    backend.insertRows(table, rows);
}

struct DemoProfileNote
{
    const char *key;
    // Counted back from noon today, so 1 is yesterday at 12:00.
    int daysAgo;
    const char *type;
    const char *category; // none for no category
    const char *title;
    const char *body;
    const char *priority;
    const char *status;
};

} // namespace

void seedDemoDriverProfiles(LocalBackend &backend, const QDate &today)
{
    using platform::json::stringAt;
    // Qt numbers Monday 1 and Sunday 7: on a Wednesday this goes back 2 days, on a Sunday 6, and
    // on a Monday none.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    // The week decides which company is filled. Without a rota week for this Monday there are no
    // shifts to give a past to, and nothing is laid.
    const Json thisWeek = demo_seed::firstRowWhere(backend, QStringLiteral("rota_weeks"),
                                                   "week_start_date", monday.toString(Qt::ISODate));
    if (thisWeek.is_null())
        return;
    const QString companyId = stringAt(thisWeek, "company_id");
    // The id holds the day, so the check stops a second start today but lets tomorrow's through to
    // fill in today's shifts.
    const QString marker = demo_seed::dayId(kDemoProfileSpace, today, "laid");
    if (demo_seed::hasRow(backend, QStringLiteral("driver_note_history"), marker))
        return;

    // Both are needed: the office member signs the notes and the marker, and the driver list is
    // later read at its front and used as a divisor.
    const auto [driverIds, officeId] = demo_seed::workplaceMembers(backend, companyId);
    if (driverIds.isEmpty() || officeId.isEmpty())
        return;
    const QString nowText = demo_seed::isoUtc(demo_seed::storyNow(backend, today));

    // Attendance of the week's earlier shifts: by driver and day, on time, late or missed; the
    // still-in driver's latest such shift was never clocked out.
    // The third driver's, where there is one: the first signs in to the demo and starts the day
    // with nothing left open, and the report week's cases have the second's earlier shifts.
    // One who has clocked in since (today's board) is not still in from an earlier shift: a
    // driver is clocked in to one shift at a time, so the next driver in turn stays in.
    const QDateTime storyNow = demo_seed::storyNow(backend, today);
    // Holds the id of the one earlier shift that is left clocked in, and stays empty when no
    // driver has a fitting one, as on a Monday, when the week has no earlier days.
    QString firstDriversLatest;
    // Goes once round the list from index 2 and stops at the first driver who fits. With four
    // drivers the order is 2, 3, 0, 1, and 0 is passed over. With two it is 0, passed over, then
    // 1. A driver who is alone is taken after all.
    for (qsizetype n = 0; n < driverIds.size() && firstDriversLatest.isEmpty(); ++n) {
        const QString candidate = driverIds.at((2 + n) % driverIds.size());
        if (candidate == driverIds.first() && driverIds.size() > 1)
            continue;
        QString latest;
        QDateTime latestStart;
        for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
            const QDateTime begins = demoProfileInstant(shift, "scheduled_start");
            // A shift counts if it is this week's, began before today in London, was not cancelled
            // and has no attendance row yet. One with attendance already has its outcome and
            // cannot be left open here.
            if (stringAt(shift, "company_id") != companyId
                || stringAt(shift, "rota_week_id") != stringAt(thisWeek, "id") || !begins.isValid()
                || begins.toTimeZone(demoProfileLondon()).date() >= today
                || stringAt(shift, "driver_id") != candidate
                || stringAt(shift, "status") == QLatin1String("cancelled")
                || !demo_seed::firstRowWhere(backend, QStringLiteral("attendance"), "shift_id",
                                             stringAt(shift, "id"))
                        .is_null())
                continue;
            // Keeps the latest start whatever order the rows come in.
            if (!latestStart.isValid() || begins > latestStart) {
                latestStart = begins;
                latest = stringAt(shift, "id");
            }
        }
        bool clockedInSince = false;
        for (const Json &row : backend.rows(QStringLiteral("attendance"))) {
            // A clock-in after the start of the candidate's latest shift rules the candidate out.
            // If that shift began on Tuesday at 06:00 and the driver clocked in on Wednesday at
            // 05:55, the search moves to the next driver.
            const QDateTime in = demoProfileInstant(row, "actual_start");
            clockedInSince = clockedInSince
                || (stringAt(row, "driver_id") == candidate && in.isValid() && in > latestStart);
        }
        // A candidate without a fitting shift has no valid start, and the loop goes on.
        if (latestStart.isValid() && !clockedInSince)
            firstDriversLatest = latest;
    }
    for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
        const QString shiftId = stringAt(shift, "id");
        const QDateTime begins = demoProfileInstant(shift, "scheduled_start");
        const QDateTime ends = demoProfileInstant(shift, "scheduled_end");
        const QString driverId = stringAt(shift, "driver_id");
        // A shift with an attendance row is left as it is. This keeps rows laid by other seeds or
        // on earlier days from being doubled: a start on Thursday adds Wednesday's shifts to those
        // already there. A shift without a readable start or end is skipped, since the times below
        // are worked out from both.
        if (stringAt(shift, "company_id") != companyId
            || stringAt(shift, "rota_week_id") != stringAt(thisWeek, "id") || !begins.isValid()
            || !ends.isValid() || begins.toTimeZone(demoProfileLondon()).date() >= today
            || !demo_seed::firstRowWhere(backend, QStringLiteral("attendance"), "shift_id", shiftId)
                    .is_null())
            continue;
        // Spreads the outcomes by weekday and place in the driver list, so they look mixed yet
        // come out the same on each run. 1 is late, 2 is missed and 3 leaves late; 0 and 4 are
        // plain days. Wednesday (3) and the driver at index 3 give 6 % 5 = 1, a late start.
        const int pattern = int((begins.date().dayOfWeek() + driverIds.indexOf(driverId)) % 5);
        // Starts as the row of a shift that was worked from start to end; the branches below take
        // out what does not apply. The names are copied from the shift as snapshots.
        Json attendance{{"shift_id", shiftId},
                        {"company_id", companyId},
                        {"driver_id", driverId},
                        {"driver_name_snapshot", shift.value("driver_name_snapshot", Json())},
                        {"depot_id", shift.value("depot_id", Json())},
                        {"depot_name_snapshot", shift.value("depot_name_snapshot", Json())},
                        {"scheduled_start", demo_seed::isoUtc(begins)},
                        {"scheduled_end", demo_seed::isoUtc(ends)},
                        {"break_minutes", shift.value("break_minutes", 0)},
                        {"check_in_method", "geofence"},
                        {"check_out_method", "geofence"}};
        // Monday's missed shift is the report week's own: this seed misses none that day.
        // Nor does the demo driver miss one: their week's checks are the checks seed's.
        const bool missed = pattern == 2 && begins.date().dayOfWeek() != 1
            && shiftId != firstDriversLatest && driverId != driverIds.first();
        // A missed shift keeps its planned times but has no actual ones and no check-in or
        // check-out method. It also gets no vehicle use, as the loop moves on here.
        if (missed) {
            attendance["status"] = "missed";
            attendance.erase("check_in_method");
            attendance.erase("check_out_method");
            backend.insertRows(QStringLiteral("attendance"), attendance);
            continue;
        }
        // For a start at 06:00 this gives 06:14 when late and otherwise 05:56, four minutes early.
        // A shift with pattern 2 that is kept from being missed also arrives early.
        const int lateBy = pattern == 1 ? 14 : -4;
        const QDateTime arrived = begins.addSecs(lateBy * 60);
        attendance["actual_start"] = demo_seed::isoUtc(arrived);
        // A shift still on (a night trunk begun yesterday) is clocked in to, not yet out of.
        const bool stillOn = ends > storyNow;
        // Two cases share this state: the one shift that was never clocked out, and a shift whose
        // planned end still lies ahead. The vehicle use below treats them differently, so stillOn
        // is kept apart.
        const bool stillIn = shiftId == firstDriversLatest || stillOn;
        // For an end at 14:00 this gives 14:25 with pattern 3 and otherwise 14:02. It is worked
        // out even for a driver still clocked in, because the time the vehicle came back is
        // counted from it.
        const QDateTime left = ends.addSecs((pattern == 3 ? 25 : 2) * 60);
        // The row gets no actual_end, and the check-out method is removed, since no check-out took
        // place.
        if (stillIn) {
            attendance["status"] = "onShift";
            attendance.erase("check_out_method");
        } else {
            attendance["actual_end"] = demo_seed::isoUtc(left);
            attendance["status"] = "completed";
        }
        backend.insertRows(QStringLiteral("attendance"), attendance);

        // The shift's vehicle, taken at the start and handed back at the end; Monday's uses
        // come with its checks.
        const Json vehicles = shift.value("assigned_vehicle_ids", Json::array());
        if (begins.date().dayOfWeek() == 1 || !vehicles.is_array() || vehicles.empty())
            continue;
        // Just the first assigned vehicle gets a use, and a vehicle id without a row in the
        // vehicles table gets none.
        const QString vehicleId = vehicles.front().get<QString>();
        const Json vehicle
            = demo_seed::firstRowWhere(backend, QStringLiteral("vehicles"), "id", vehicleId);
        if (vehicle.is_null())
            continue;
        // Counts back 120 for each day from the vehicle's latest mileage, or from 40000 if the row
        // has none. On a Thursday with 45000, Tuesday's shift starts at 45000 - 240 = 44760 and
        // ends at 44844.5. Wednesday's then starts at 44880, so the readings rise from day to day.
        const double startMileage = vehicle.value("latest_mileage", 40000.0)
            - 120.0 * (today.dayOfWeek() - begins.date().dayOfWeek());
        // The shift id is part of the name, so each shift's use gets an id of its own. The vehicle
        // is taken ten minutes after arrival and handed back ten minutes before leaving, which
        // keeps the use inside the attendance.
        Json use{{"id",
                  demo_seed::dayId(kDemoProfileSpace, today,
                                   QStringLiteral("use-%1").arg(shiftId).toUtf8().constData())},
                 {"company_id", companyId},
                 {"shift_id", shiftId},
                 {"driver_id", driverId},
                 {"driver_name_snapshot", shift.value("driver_name_snapshot", Json())},
                 {"vehicle_id", vehicleId},
                 {"vehicle_registration_snapshot", vehicle.value("registration", Json())},
                 {"started_at", demo_seed::isoUtc(arrived.addSecs(10 * 60))},
                 {"start_mileage", startMileage},
                 {"status", "completed"}};
        // Handed back even by the driver who never clocked out: the one use open in the demo
        // is the vehicle swap of today, and one on a shift still on is still out.
        if (stillOn) {
            // An active use has neither an end time nor an end mileage; the start mileage is
            // already set.
            use["status"] = "active";
        } else {
            use["ended_at"] = demo_seed::isoUtc(left.addSecs(-10 * 60));
            use["end_mileage"] = startMileage + 84.5;
        }
        backend.insertRows(QStringLiteral("shift_vehicle_usage"), use);
    }

    // The first driver's contact and employment details; the licence is the one their
    // compliance record holds, so that the profile and the record tell one story.
    const QString firstDriver = driverIds.first();
    // Both values stand unless a compliance record below supplies better ones.
    QString licenceNumber = QStringLiteral("HUGHE803123G99AB");
    QString licenceExpiry = today.addYears(3).toString(Qt::ISODate);
    for (const Json &type : backend.rows(QStringLiteral("compliance_types"))) {
        if (stringAt(type, "company_id") != companyId
            || stringAt(type, "type_key") != QLatin1String("driving_licence"))
            continue;
        // A record counts if it is the first driver's, of the licence type, not archived and has a
        // number. The search does not stop at a match, so with several the last one read wins.
        for (const Json &record : backend.rows(QStringLiteral("driver_compliance_records"))) {
            if (stringAt(record, "driver_id") == firstDriver
                && stringAt(record, "compliance_type_id") == stringAt(type, "id")
                && stringAt(record, "status") != QLatin1String("archived")
                && !stringAt(record, "reference_number").isEmpty()) {
                // Spaces are taken out, so a number written in groups is stored in one piece.
                licenceNumber = stringAt(record, "reference_number").remove(QLatin1Char(' '));
                // The first ten characters are the date, yyyy-MM-dd, even if a time follows. A
                // record without an expiry date leaves the earlier value in place.
                if (!stringAt(record, "expiry_date").isEmpty())
                    licenceExpiry = stringAt(record, "expiry_date").left(10);
            }
        }
    }
    {
        demoProfileRewrite(
            backend, QStringLiteral("company_user_profiles"),
            [&](const Json &row) {
                // The company is tested as well as the user, so a profile of the same person at
                // another workplace stays as it was.
                return stringAt(row, "user_id") == firstDriver
                    && stringAt(row, "company_id") == companyId;
            },
            [&](Json &row) {
                // An absent column and a stored null both count as null here, so either is filled.
                // A value that someone has entered is kept, which matters because this part runs
                // again on each new day.
                if (row.value("phone", Json()).is_null())
                    row["phone"] = "07700 900461";
                // The number decides for both fields: where one is already stored, its expiry is
                // not touched, so the two do not come from different licences.
                if (row.value("licence_number", Json()).is_null()) {
                    row["licence_number"] = licenceNumber;
                    row["licence_expiry"] = licenceExpiry;
                }
                if (row.value("emergency_contact_name", Json()).is_null()) {
                    row["emergency_contact_name"] = "Sam Morgan";
                    row["emergency_contact_phone"] = "07700 900462";
                }
                // The yearly entitlement follows from the weekly hours: six weeks of 37.5 hours
                // are 225. Change the two together.
                if (row.value("contracted_hours_per_week", Json()).is_null()) {
                    row["contracted_hours_per_week"] = 37.5;
                    row["annual_holiday_entitlement_hours"] = 225;
                }
            });
    }

    // Notes, once per workplace, with their categories and types.
    if (!demo_seed::firstRowWhere(backend, QStringLiteral("driver_notes"), "company_id", companyId)
             .is_null()) {
        // With notes already there, from this seed or another, just the day's marker is laid, tied
        // to the first note found. It has to be laid on this way out too, or each start today
        // would go through the shifts again.
        backend.insertRows(
            QStringLiteral("driver_note_history"),
            Json{{"id", marker},
                 {"company_id", companyId},
                 {"note_id",
                  stringAt(demo_seed::firstRowWhere(backend, QStringLiteral("driver_notes"),
                                                    "company_id", companyId),
                           "id")},
                 {"event_type", "edited"},
                 {"actor_id", officeId},
                 {"occurred_at", nowText}});
        return;
    }
    // Returns the id of the company's row with this key and adds the row when there is none. An
    // existing row keeps its own name and order, so the label given here may not be the one shown.
    const auto ensure = [&](const QString &table, const char *keyColumn, const char *key,
                            const char *name, int order) {
        for (const Json &row : backend.rows(table)) {
            if (stringAt(row, "company_id") == companyId
                && stringAt(row, keyColumn) == QLatin1String(key))
                return stringAt(row, "id");
        }
        const QString id = demo_seed::dayId(kDemoProfileSpace, today, key);
        backend.insertRows(table,
                           Json{{"id", id},
                                {"company_id", companyId},
                                {keyColumn, key},
                                {"name", name},
                                {"is_builtin", true},
                                {"display_order", order}});
        return id;
    };
    const QString categories = QStringLiteral("driver_note_categories");
    // Maps the keys used in the notes table to row ids, which may belong to rows that were there
    // before. A lookup of a key not listed gives an empty string, so a new category in the notes
    // has to be added here as well.
    const QHash<QString, QString> categoryIds{
        {QStringLiteral("conduct"), ensure(categories, "category_key", "conduct", "Conduct", 1)},
        {QStringLiteral("timekeeping"),
         ensure(categories, "category_key", "timekeeping", "Timekeeping", 2)},
        {QStringLiteral("customer"),
         ensure(categories, "category_key", "customer", "Customer service", 3)},
    };
    const QString types = QStringLiteral("driver_note_types");
    // Works like the categories: the type strings in the notes below must be among these keys.
    const QHash<QString, QString> typeIds{
        {QStringLiteral("commendation"),
         ensure(types, "type_key", "commendation", "Driver Commendation", 1)},
        {QStringLiteral("warning"), ensure(types, "type_key", "warning", "Warning", 2)},
        {QStringLiteral("meeting"), ensure(types, "type_key", "meeting", "Meeting", 3)},
        {QStringLiteral("review"), ensure(types, "type_key", "review", "Performance review", 4)},
    };

    // The keys n1 to n8 go into the ids, and n1, n4 and n5 are also named further down: the marker
    // refers to n1, the scores belong to n4 and the follow-up to n5.
    const DemoProfileNote notes[] = {
        {"n1", 1, "commendation", "customer", "Thanked by the Eastleigh depot manager",
         "Stayed on to help reload a late trailer.", "normal", "open"},
        {"n2", 3, "warning", "timekeeping", "Late for the early trunk",
         "Arrived fourteen minutes after the start; reason given was traffic on the M27.", "normal",
         "in_progress"},
        {"n3", 6, "meeting", "conduct", "Return-to-work chat", "Short meeting after sick leave.",
         "low", "completed"},
        {"n4", 9, "review", nullptr, "Quarterly review", "Good walkaround record this quarter.",
         "normal", "completed"},
        {"n5", 13, "warning", "conduct", "Yard speed reminder",
         "Seen above 5 mph in the yard; reminded of the limit.", "high", "open"},
        {"n6", 17, "commendation", nullptr, "Spotless vehicle audit",
         "Cab and load area found clean and tidy.", "low", "completed"},
        {"n7", 21, "meeting", "timekeeping", "Rota preferences",
         "Asked for early shifts on Fridays.", "low", "completed"},
        {"n8", 40, "warning", "conduct", "Old mirror damage report", "Resolved with the insurer.",
         "normal", "archived"},
    };
    // Days are taken off on the London clock, so a note stays at 12:00 there even when the clocks
    // changed in between. Noon also keeps its date the same in UTC.
    const QDateTime noon(today, QTime(12, 0), demoProfileLondon());
    for (const auto &note : notes) {
        const QString id = demo_seed::dayId(kDemoProfileSpace, today, note.key);
        const QString written = demo_seed::isoUtc(noon.addDays(-note.daysAgo));
        Json row{
            {"id", id},
            {"company_id", companyId},
            {"driver_id", firstDriver},
            {"note_type_id", typeIds.value(QString::fromLatin1(note.type))},
            {"category_id",
             note.category ? Json(categoryIds.value(QString::fromLatin1(note.category))) : Json()},
            {"title", note.title},
            {"body", note.body},
            {"priority", note.priority},
            {"status", note.status},
            {"created_by", officeId},
            {"created_at", written},
            {"updated_at", written}};
        // The table holds one time per note, so an archived note is written, updated and archived
        // at the same instant.
        if (QLatin1String(note.status) == QLatin1String("archived"))
            row["archived_at"] = written;
        // The date lies five days ahead, so this note shows as having a follow-up that is not yet
        // due.
        if (QLatin1String(note.key) == QLatin1String("n5")) {
            row["requires_follow_up"] = true;
            row["follow_up_date"] = today.addDays(5).toString(Qt::ISODate);
        }
        backend.insertRows(QStringLiteral("driver_notes"), row);
        backend.insertRows(QStringLiteral("driver_note_history"),
                           Json{{"company_id", companyId},
                                {"note_id", id},
                                {"event_type", "created"},
                                {"actor_id", officeId},
                                {"occurred_at", written}});
        // The scores are laid inside the loop, right after their note, so its id is at hand.
        if (QLatin1String(note.key) == QLatin1String("n4"))
            backend.insertRows(QStringLiteral("driver_review_scores"),
                               Json{{"company_id", companyId},
                                    {"note_id", id},
                                    {"attendance", 4},
                                    {"timekeeping", 3},
                                    {"conduct", 5},
                                    {"customer_service", 4},
                                    {"vehicle_care", 5},
                                    {"overall_rating", 4}});
    }
    // The other notes all go to the first driver; this one gives the second driver's profile
    // something to show. With a single driver it is left out.
    if (driverIds.size() > 1) {
        const QString written = demo_seed::isoUtc(noon.addDays(-2));
        backend.insertRows(QStringLiteral("driver_notes"),
                           Json{{"id", demo_seed::dayId(kDemoProfileSpace, today, "n9")},
                                {"company_id", companyId},
                                {"driver_id", driverIds.at(1)},
                                {"note_type_id", typeIds.value(QStringLiteral("commendation"))},
                                {"category_id", categoryIds.value(QStringLiteral("customer"))},
                                {"title", "Praised by a customer in Portsmouth"},
                                {"priority", "normal"},
                                {"created_by", officeId},
                                {"created_at", written},
                                {"updated_at", written}});
    }
    // The marker comes last, so a start that breaks off before this point is taken up again by the
    // next one. That start then skips the shifts that already have attendance. The row also shows
    // in the history of n1 as an edit by the office member.
    backend.insertRows(QStringLiteral("driver_note_history"),
                       Json{{"id", marker},
                            {"company_id", companyId},
                            {"note_id", demo_seed::dayId(kDemoProfileSpace, today, "n1")},
                            {"event_type", "edited"},
                            {"actor_id", officeId},
                            {"occurred_at", nowText}});
}

} // namespace localbackend
