/*
 * Lays a whole demo on a backend with a set clock and checks that its tables tell one consistent
 * story. StoryDemo does the laying; each fault function then reads the rows, joins them by id and
 * returns readable lines for what contradicts, so an empty list means agreement. Several share two
 * derived views: each vehicle's odometer readings in time order, and who held which vehicle when.
 * The parameterised test runs all the checks at several start times, and the last test runs some
 * of them on a demo laid one evening and opened again in the night.
 */
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <tuple>

#include "localbackend/demo_backend.h"
#include "localbackend/demo_seed.h"
#include "localbackend/demo_story.h"
#include "localbackend/functions/functions.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace demo_story_test {

using localbackend::LocalBackend;
using platform::json::stringAt;

const QTimeZone &storyLondon()
{
    // Built on the first call and then shared, so its use does not depend on the order in which
    // static objects are set up.
    static const QTimeZone zone("Europe/London");
    return zone;
}

QDateTime storyMoment(const Json &row, const char *column)
{
    // An empty or unreadable text gives an invalid QDateTime. Callers rely on that and use
    // isValid() to ask whether the event was recorded at all.
    const QString text = stringAt(row, column);
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs);
}

QString storyRowName(const QString &table, const Json &row)
{
    // The table name comes first, and other checks here test the start of this text to tell where
    // a reading or a holding came from. A change of format would break them.
    return table + QLatin1Char(' ') + stringAt(row, "id");
}

// The moments a row may hold ahead of now: what is planned, due or valid until; every other
// moment a row holds is one that has happened.
bool storyMayBeAhead(const QString &column)
{
    // Matched by column name alone, whatever the table. A new column for something planned has to
    // be added here, or storyEventsAhead reports its future values as faults. The event_date of
    // fleet usage is held against now separately, in storyFleetUsageFaults.
    static const QSet<QString> ahead{
        QStringLiteral("expires_at"),      QStringLiteral("start_at"),
        QStringLiteral("end_at"),          QStringLiteral("due_at"),
        QStringLiteral("publish_at"),      QStringLiteral("scheduled_start"),
        QStringLiteral("scheduled_end"),   QStringLiteral("non_working_start"),
        QStringLiteral("non_working_end"), QStringLiteral("overtime_requested_end"),
        QStringLiteral("event_date"),
    };
    return ahead.contains(column);
}

// A demo laid afresh on a backend whose clock reads the start time; given an earlier moment,
// laid then and opened again at the start time, as a demo kept in its data folder is.
class StoryDemo
{
public:
    explicit StoryDemo(const QDateTime &now, const std::optional<QDateTime> &laidAt = std::nullopt)
        : m_now(now)
    {
        // Shared with the lambda given to the backend, so that assigning through this pointer
        // later moves the backend's time without building a new one.
        auto clock = std::make_shared<QDateTime>(laidAt.value_or(now));
        localbackend::LocalBackendOptions options = localbackend::LocalBackendOptions::generated();
        // A low count keeps the hashing of the demo passwords quick; no check here looks at it.
        options.passwordHashIterations = 1000;
        options.clock = [clock] { return *clock; };
        m_backend = std::make_unique<LocalBackend>(std::move(options));
        localbackend::functions::registerAll(*m_backend);
        // The seed works by London days, so the date is taken there and not in UTC: in summer
        // time, 23:30 UTC is already the next day in London.
        const QDate first = clock->toTimeZone(storyLondon()).date();
        localbackend::seedDemoWorkplace(*m_backend, first, QStringLiteral("office pass 1"),
                                        QStringLiteral("driver pass 1"));
        localbackend::DemoBackend::seedAreas(*m_backend, first);
        // The clock moves before the second seeding, so that what it lays is timed from the later
        // moment. Only the areas are laid again, not the workplace, and the ids of the rows
        // already there are handed over with them.
        if (laidAt) {
            *clock = now;
            localbackend::DemoBackend::seedAreas(*m_backend, today(),
                                                 localbackend::demoRowIds(*m_backend));
        }
    }

    LocalBackend &backend() { return *m_backend; }
    const QDateTime &now() const { return m_now; }
    // The London day of the later moment, even when the demo was laid on an earlier one.
    QDate today() const { return m_now.toTimeZone(storyLondon()).date(); }

private:
    // The moment the checks take as now, which is the second start when there are two.
    QDateTime m_now;
    std::unique_ptr<LocalBackend> m_backend;
};

// What has happened is before now.
QStringList storyEventsAhead(StoryDemo &demo)
{
    QStringList faults;
    // Goes through the schema and not a fixed list, so a new table or timestamp column is checked
    // without a change here. Columns of other types, plain dates among them, are passed over.
    for (const localbackend::TableSchema &table : demo.backend().schema().tables()) {
        for (const localbackend::Column &column : table.columns) {
            if (column.type != localbackend::ColumnType::Timestamptz
                || storyMayBeAhead(column.name))
                continue;
            for (const Json &row : demo.backend().rows(table.name)) {
                const QDateTime at = storyMoment(row, column.name.toUtf8().constData());
                // A moment equal to now counts as happened. Empty columns parse as invalid and are
                // skipped.
                if (at.isValid() && at > demo.now())
                    faults.append(storyRowName(table.name, row) + QLatin1Char('.') + column.name
                                  + QLatin1Char(' ') + at.toString(Qt::ISODate));
            }
        }
    }
    return faults;
}

struct StoryReading
{
    QDateTime at;
    double miles = 0;
    // The table, row id and column the reading came from. storyOdometerFaults tests how it begins
    // to recognise maintenance completions.
    QString what;
};

// Each vehicle's odometer readings, in the order they were taken; with `completions`, also the
// readings its maintenance completions recorded (by the day alone, and from before the trips the
// demo lays).
QHash<QString, QList<StoryReading>> storyReadings(StoryDemo &demo, bool completions = false)
{
    // Keyed by vehicle id. A vehicle without a usable reading has no entry, so lookups with
    // value() give an empty list.
    QHash<QString, QList<StoryReading>> readings;
    const auto take = [&](const QString &table, const Json &row, const char *vehicleColumn,
                          const char *milesColumn, const char *atColumn) {
        const Json miles = row.value(milesColumn, Json());
        const QDateTime at = storyMoment(row, atColumn);
        // A reading needs both a figure and a moment; one without either is left out and is not a
        // fault by itself.
        if (!miles.is_number() || !at.isValid())
            return;
        readings[stringAt(row, vehicleColumn)].append(
            {at, miles.get<double>(),
             storyRowName(table, row) + QLatin1Char('.') + QLatin1String(milesColumn)});
    };
    LocalBackend &backend = demo.backend();
    for (const Json &row : backend.rows(QStringLiteral("walkaround_checks"))) {
        // The mileage of a check counts from when it was submitted, or from when it was started
        // while submitted_at is missing or null.
        take(QStringLiteral("walkaround_checks"), row, "vehicle_id", "mileage",
             row.contains("submitted_at") && !row["submitted_at"].is_null() ? "submitted_at"
                                                                            : "started_at");
        // A check can give two readings, this one being from the vehicle's return; take drops it
        // when there is none yet.
        take(QStringLiteral("walkaround_checks"), row, "vehicle_id", "end_mileage",
             "end_readings_at");
    }
    for (const Json &row : backend.rows(QStringLiteral("shift_vehicle_usage"))) {
        take(QStringLiteral("shift_vehicle_usage"), row, "vehicle_id", "start_mileage",
             "started_at");
        take(QStringLiteral("shift_vehicle_usage"), row, "vehicle_id", "end_mileage", "ended_at");
    }
    for (const Json &row : backend.rows(QStringLiteral("driver_vehicle_jobs"))) {
        take(QStringLiteral("driver_vehicle_jobs"), row, "vehicle_id", "start_mileage",
             "started_at");
        take(QStringLiteral("driver_vehicle_jobs"), row, "vehicle_id", "end_mileage",
             "completed_at");
    }
    for (const Json &row : backend.rows(QStringLiteral("fleet_usage_events")))
        take(QStringLiteral("fleet_usage_events"), row, "vehicle_id", "odometer", "event_date");
    for (const Json &row : backend.rows(QStringLiteral("vehicle_mileage_history")))
        take(QStringLiteral("vehicle_mileage_history"), row, "vehicle_id", "mileage",
             "recorded_at");
    // A maintenance completion reads the odometer as the day's work left it.
    static const std::tuple<const char *, const char *, const char *> kCompletions[]
        = {{"pmi_completions", "inspection_date", "odometer_at_inspection"},
           {"vehicle_maintenance_completions", "completed_date", "odometer_at_completion"}};
    // Table, date column and figure column differ between the two kinds of completion, so one loop
    // serves both.
    for (const auto &[table, dateColumn, milesColumn] : kCompletions) {
        for (const Json &row : backend.rows(QString::fromLatin1(table))) {
            // Without completions the loop ends at its first row, and both tables add nothing.
            if (!completions)
                break;
            const Json miles = row.value(milesColumn, Json());
            // Only the first ten characters are read, the date in ISO form, so a value with a time
            // after it parses as well.
            const QDate day = QDate::fromString(stringAt(row, dateColumn).left(10), Qt::ISODate);
            if (!miles.is_number() || !day.isValid())
                continue;
            // Placed in the last second of the London day, after that day's trips. A completion on
            // the 16th is thus held against the readings of the 16th as earlier ones and of the
            // 17th as later ones.
            readings[stringAt(row, "vehicle_id")].append(
                {QDateTime(day, QTime(23, 59, 59), storyLondon()), miles.get<double>(),
                 storyRowName(QString::fromLatin1(table), row) + QLatin1Char('.')
                     + QLatin1String(milesColumn)});
        }
    }
    // Stable, so readings of the same moment keep the order in which they were added above:
    // checks, uses, jobs, fleet events, history, then completions.
    for (QList<StoryReading> &list : readings)
        std::stable_sort(list.begin(), list.end(),
                         [](const StoryReading &a, const StoryReading &b) { return a.at < b.at; });
    return readings;
}

// Per vehicle, a reading is never below the one before it, and the vehicle's record holds the
// latest.
QStringList storyOdometerFaults(StoryDemo &demo)
{
    QStringList faults;
    // Two lists are kept because they are judged differently: the plain one for falls, for jumps
    // and for the latest figure, the one with completions only for falls around a completion.
    const QHash<QString, QList<StoryReading>> readings = storyReadings(demo);
    const QHash<QString, QList<StoryReading>> withCompletions = storyReadings(demo, true);
    for (const Json &vehicle : demo.backend().rows(QStringLiteral("vehicles"))) {
        const QString registration = stringAt(vehicle, "registration");
        const QList<StoryReading> all = withCompletions.value(stringAt(vehicle, "id"));
        for (qsizetype i = 1; i < all.size(); ++i) {
            // Only neighbours of which at least one is a completion are judged here. A fall
            // between two ordinary readings is left to the loop below, which would otherwise
            // report it a second time.
            if (all.at(i).miles < all.at(i - 1).miles
                && (all.at(i).what.startsWith(QLatin1String("pmi_"))
                    || all.at(i).what.startsWith(QLatin1String("vehicle_maintenance"))
                    || all.at(i - 1).what.startsWith(QLatin1String("pmi_"))
                    || all.at(i - 1).what.startsWith(QLatin1String("vehicle_maintenance"))))
                faults.append(QStringLiteral("%1: %2 (%3) after %4 (%5)")
                                  .arg(registration, all.at(i).what)
                                  .arg(all.at(i).miles)
                                  .arg(all.at(i - 1).what)
                                  .arg(all.at(i - 1).miles));
        }
        const QList<StoryReading> list = readings.value(stringAt(vehicle, "id"));
        // Equal figures are fine, as a parked vehicle reads the same. A fall is a fault, and so is
        // a rise of more than 1000 miles between neighbours: from 20000, a reading of 21000 passes
        // and 21001 does not.
        for (qsizetype i = 1; i < list.size(); ++i) {
            if (list.at(i).miles < list.at(i - 1).miles)
                faults.append(QStringLiteral("%1: %2 (%3 at %4) after %5 (%6 at %7)")
                                  .arg(registration, list.at(i).what)
                                  .arg(list.at(i).miles)
                                  .arg(list.at(i).at.toString(Qt::ISODate), list.at(i - 1).what)
                                  .arg(list.at(i - 1).miles)
                                  .arg(list.at(i - 1).at.toString(Qt::ISODate)));
            else if (list.at(i).miles - list.at(i - 1).miles > 1000)
                faults.append(QStringLiteral("%1: %2 jumps %3 mi")
                                  .arg(registration, list.at(i).what)
                                  .arg(list.at(i).miles - list.at(i - 1).miles));
        }
        const Json latest = vehicle.value("latest_mileage", Json());
        // The list is sorted by time, so last() is the newest reading. A vehicle with readings but
        // no number in its record fails, while one without readings is not judged.
        if (!list.isEmpty() && (!latest.is_number() || latest.get<double>() != list.last().miles))
            faults.append(QStringLiteral("%1: the record reads %2, the last reading %3")
                              .arg(registration, QString::fromStdString(latest.dump()))
                              .arg(list.last().miles));
    }
    return faults;
}

// A vehicle's MOT date, its current MOT certificate and its MOT plan agree (the backend derives
// their expired and overdue from the date).
QStringList storyMotFaults(StoryDemo &demo)
{
    QStringList faults;
    LocalBackend &backend = demo.backend();
    // A set of ids, so every document type with this key is recognised, however many rows have it.
    QSet<QString> motTypes;
    for (const Json &type : backend.rows(QStringLiteral("vehicle_document_types"))) {
        if (stringAt(type, "type_key") == QLatin1String("mot_certificate"))
            motTypes.insert(stringAt(type, "id"));
    }
    for (const Json &vehicle : backend.rows(QStringLiteral("vehicles"))) {
        const QString id = stringAt(vehicle, "id");
        const QString registration = stringAt(vehicle, "registration");
        // An empty or unreadable date is invalid. Two invalid dates compare equal, so a vehicle
        // and a certificate that both lack one agree.
        const QDate recorded = QDate::fromString(stringAt(vehicle, "mot_expiry"), Qt::ISODate);
        for (const Json &document : backend.rows(QStringLiteral("vehicle_documents"))) {
            const QString status = stringAt(document, "status");
            // Superseded and archived certificates keep their old dates and are not held against
            // the current one. A vehicle with no certificate left after this adds no fault.
            if (stringAt(document, "vehicle_id") != id
                || !motTypes.contains(stringAt(document, "document_type_id"))
                || status == QLatin1String("superseded") || status == QLatin1String("archived"))
                continue;
            const QDate expiry = QDate::fromString(stringAt(document, "expiry_date"), Qt::ISODate);
            if (expiry != recorded)
                faults.append(QStringLiteral("%1: MOT %2, certificate %3")
                                  .arg(registration, recorded.toString(Qt::ISODate),
                                       expiry.toString(Qt::ISODate)));
        }
        for (const Json &item : backend.rows(QStringLiteral("vehicle_maintenance_items"))) {
            // Plans of other schedule types have due dates of their own, with no tie to the MOT.
            if (stringAt(item, "vehicle_id") != id
                || stringAt(item, "schedule_type") != QLatin1String("mot"))
                continue;
            const QDate due = QDate::fromString(stringAt(item, "next_due_date"), Qt::ISODate);
            if (due != recorded)
                faults.append(QStringLiteral("%1: MOT %2, plan due %3")
                                  .arg(registration, recorded.toString(Qt::ISODate),
                                       due.toString(Qt::ISODate)));
        }
    }
    return faults;
}

struct StoryShift
{
    QString id;
    QString driver;
    QDateTime start;
    QDateTime end;
    // Kept as the stored text and compared with literals such as scheduled, completed and
    // cancelled.
    QString status;
};

// Returns every shift, cancelled ones included, as storyStatusFaults needs them; storyRotaFaults
// takes them out for itself.
QList<StoryShift> storyShifts(StoryDemo &demo)
{
    QList<StoryShift> shifts;
    for (const Json &row : demo.backend().rows(QStringLiteral("shifts")))
        shifts.append({stringAt(row, "id"), stringAt(row, "driver_id"),
                       storyMoment(row, "scheduled_start"), storyMoment(row, "scheduled_end"),
                       stringAt(row, "status")});
    return shifts;
}

QString storyShiftName(const StoryShift &shift)
{
    return QStringLiteral("shift %1 %2").arg(shift.id, shift.start.toString(Qt::ISODate));
}

// A driver is on one shift at a time, and on none while on approved leave or off sick.
QStringList storyRotaFaults(StoryDemo &demo)
{
    QStringList faults;
    QList<StoryShift> shifts = storyShifts(demo);
    // A cancelled shift binds no one, and shifts without a driver would all match each other on
    // the empty id and be reported as clashes.
    shifts.erase(std::remove_if(shifts.begin(), shifts.end(),
                                [](const StoryShift &shift) {
                                    return shift.status == QLatin1String("cancelled")
                                        || shift.driver.isEmpty();
                                }),
                 shifts.end());
    for (qsizetype i = 0; i < shifts.size(); ++i) {
        // Starting at i + 1 visits each pair once and never sets a shift against itself.
        for (qsizetype j = i + 1; j < shifts.size(); ++j) {
            const StoryShift &a = shifts.at(i);
            const StoryShift &b = shifts.at(j);
            // Both comparisons are strict, so shifts that only touch do not clash: 06:00 to 14:00
            // and 14:00 to 22:00 pass, while a second shift from 13:59 overlaps.
            if (a.driver == b.driver && a.start < b.end && b.start < a.end)
                faults.append(storyShiftName(a) + QStringLiteral(" overlaps ") + storyShiftName(b));
        }
    }
    for (const Json &request :
         demo.backend().rows(QStringLiteral("driver_availability_requests"))) {
        const QString status = stringAt(request, "status");
        // A request in any other status, such as one still waiting for an answer, does not keep
        // the driver off the rota.
        if (status != QLatin1String("approved") && status != QLatin1String("recorded_by_office"))
            continue;
        const QDateTime from = storyMoment(request, "start_at");
        const QDateTime to = storyMoment(request, "end_at");
        for (const StoryShift &shift : shifts) {
            // The same overlap rule as between shifts: leave that starts the moment a shift ends
            // is no conflict.
            if (shift.driver == stringAt(request, "driver_id") && shift.start < to
                && from < shift.end)
                faults.append(storyShiftName(shift) + QStringLiteral(" is on approved leave ")
                              + stringAt(request, "id"));
        }
    }
    return faults;
}

// Statuses follow from the records: completed means clocked in and out, missed and on shift
// mean the shift has begun, and a cancelled shift says so.
QStringList storyStatusFaults(StoryDemo &demo)
{
    QStringList faults;
    QHash<QString, StoryShift> shifts;
    for (const StoryShift &shift : storyShifts(demo))
        shifts.insert(shift.id, shift);
    // Attendance by shift id. Looking up a shift without a row gives an empty value, whose columns
    // then read as not recorded.
    QHash<QString, Json> attendanceOf;
    for (const Json &row : demo.backend().rows(QStringLiteral("attendance"))) {
        const QString status = stringAt(row, "status");
        const QString name = QStringLiteral("attendance of ") + stringAt(row, "shift_id");
        attendanceOf.insert(stringAt(row, "shift_id"), row);
        const bool clockedIn = storyMoment(row, "actual_start").isValid();
        const bool clockedOut = storyMoment(row, "actual_end").isValid();
        const QDateTime start = storyMoment(row, "scheduled_start");
        if (status == QLatin1String("completed") && !(clockedIn && clockedOut))
            faults.append(name + QStringLiteral(" is completed without a clock-in and -out"));
        // Late belongs with on shift here: the driver has come, only after the time, so a clock-in
        // must exist.
        if ((status == QLatin1String("onShift") || status == QLatin1String("late")) && !clockedIn)
            faults.append(name + QStringLiteral(" is on shift without a clock-in"));
        // An attendance row without a scheduled start fails as well, since nothing then shows that
        // the shift has begun.
        if (status == QLatin1String("missed") && !(start.isValid() && start < demo.now()))
            faults.append(name + QStringLiteral(" is missed before it starts"));
        // A driver may clock in up to an hour early. With now at 05:00, a clock-in to a 06:00
        // shift passes and one to a 06:01 shift is a fault.
        if (clockedIn && start.isValid() && start > demo.now().addSecs(3600))
            faults.append(name + QStringLiteral(" clocked in over an hour before the shift"));
    }
    for (const Json &row : demo.backend().rows(QStringLiteral("shifts"))) {
        const StoryShift shift = shifts.value(stringAt(row, "id"));
        const bool cancelled = storyMoment(row, "cancelled_at").isValid();
        // Tests both directions: a cancelled status needs a cancellation time, and a cancellation
        // time needs the status.
        if (cancelled != (shift.status == QLatin1String("cancelled")))
            faults.append(storyShiftName(shift) + QStringLiteral(" is ") + shift.status
                          + (cancelled ? QStringLiteral(" though cancelled")
                                       : QStringLiteral(" though never cancelled")));
        // This starts from the shift, where the loop above starts from the attendance, so a
        // completed shift with no attendance row at all is caught as well.
        if (shift.status == QLatin1String("completed")
            && !storyMoment(attendanceOf.value(shift.id), "actual_end").isValid())
            faults.append(storyShiftName(shift)
                          + QStringLiteral(" is completed without a clock-out"));
        // The same hour of grace as above, measured on the shift's own start in place of the copy
        // kept in its attendance.
        if (shift.start > demo.now() && attendanceOf.contains(shift.id)
            && storyMoment(attendanceOf.value(shift.id), "actual_start").isValid()
            && shift.start > demo.now().addSecs(3600))
            faults.append(storyShiftName(shift) + QStringLiteral(" ahead has a clock-in"));
        // Holds from the first moment ahead, with no hour of grace: before its start a shift is
        // either scheduled or cancelled.
        if (shift.start > demo.now() && shift.status != QLatin1String("scheduled")
            && shift.status != QLatin1String("cancelled"))
            faults.append(storyShiftName(shift) + QStringLiteral(" ahead is ") + shift.status);
        // One over with no clock-in is missed, and recorded so: the hours count as missed only
        // what the shift or its attendance says was, beside a status that reads "Missed".
        const Json attendance = attendanceOf.value(shift.id);
        const QDateTime created = storyMoment(row, "created_at");
        // Standby shifts are left out, and so is a shift entered at or after its own start. For
        // the rest, a clock-in or an attendance row marked missed explains a shift that is over
        // but still reads scheduled.
        if (shift.status == QLatin1String("scheduled")
            && stringAt(row, "kind") != QLatin1String("standby") && shift.end < demo.now()
            && !(created.isValid() && created >= shift.start)
            && !storyMoment(attendance, "actual_start").isValid()
            && stringAt(attendance, "status") != QLatin1String("missed"))
            faults.append(storyShiftName(shift)
                          + QStringLiteral(" is over with no clock-in and not recorded missed"));
    }
    // A run-out still under way was taken out on the driver's shift that is still on: one from
    // an earlier day, or from a shift he has gone home from, would be out with him still.
    for (const Json &job : demo.backend().rows(QStringLiteral("driver_vehicle_jobs"))) {
        const QDateTime taken = storyMoment(job, "started_at");
        const QString status = stringAt(job, "status");
        // Under way means taken out, with no completion time and with neither closing status.
        if (!taken.isValid() || storyMoment(job, "completed_at").isValid()
            || status == QLatin1String("completed") || status == QLatin1String("cancelled"))
            continue;
        const QList<StoryShift> all = shifts.values();
        // The job must have begun no more than an hour before the shift and before its end, and
        // that shift must still be on. For a shift from 06:00 to 14:00, a job from 05:00 passes
        // until 14:00 and is a fault from then on.
        const bool onShift = std::any_of(all.cbegin(), all.cend(), [&](const StoryShift &shift) {
            return shift.driver == stringAt(job, "driver_id")
                && shift.status != QLatin1String("cancelled") && shift.start.addSecs(-3600) <= taken
                && taken < shift.end && demo.now() < shift.end;
        });
        if (!onShift)
            faults.append(QStringLiteral("job %1 under way since %2 off its driver's shift")
                              .arg(stringAt(job, "id"), taken.toString(Qt::ISODate)));
    }
    // The office is told a driver has not arrived only once the shift's grace is over.
    for (const Json &alert : demo.backend().rows(QStringLiteral("alerts"))) {
        if (stringAt(alert, "type") != QLatin1String("driverNotArrived"))
            continue;
        const StoryShift shift = shifts.value(stringAt(alert, "shift_id"));
        // An alert detected at the very start of the shift is too early. One whose shift cannot be
        // found fails too, as its start is then invalid.
        if (!shift.start.isValid() || shift.start >= storyMoment(alert, "detected_at"))
            faults.append(QStringLiteral("not-arrived alert %1 before its shift %2 began")
                              .arg(stringAt(alert, "id"), shift.start.toString(Qt::ISODate)));
    }
    return faults;
}

// The driver who signs in to the demo has a shift of his own to start, whenever it is opened:
// one on, or due within two hours, not yet clocked in to.
QStringList storyDemoDriverFaults(StoryDemo &demo)
{
    // Found by display name, which must match the name the seed gives. With no such profile the id
    // stays empty.
    QString driver;
    for (const Json &profile : demo.backend().rows(QStringLiteral("profiles"))) {
        if (stringAt(profile, "display_name") == QLatin1String("Gareth Hughes"))
            driver = stringAt(profile, "id");
    }
    // Any clock-in takes the shift out, even one since clocked out of.
    QSet<QString> clockedIn;
    for (const Json &row : demo.backend().rows(QStringLiteral("attendance"))) {
        if (storyMoment(row, "actual_start").isValid())
            clockedIn.insert(stringAt(row, "shift_id"));
    }
    for (const Json &row : demo.backend().rows(QStringLiteral("shifts"))) {
        // One matching shift is enough. With now at 05:40, a shift that starts by 07:40 counts, as
        // does one that began earlier and has not ended.
        if (stringAt(row, "driver_id") == driver
            && stringAt(row, "status") == QLatin1String("scheduled")
            && stringAt(row, "kind") != QLatin1String("standby")
            && storyMoment(row, "scheduled_start") <= demo.now().addSecs(2 * 3600)
            && storyMoment(row, "scheduled_end") > demo.now()
            && !clockedIn.contains(stringAt(row, "id")))
            return {};
    }
    // At most one line, given when no shift qualified.
    return {QStringLiteral("Gareth Hughes has no shift to start")};
}

// Who holds a vehicle over a time: a shift that plans it, a use or a job that took it out (one
// still under way holds it on).
struct StoryHolding
{
    QString vehicle;
    QString driver;
    QDateTime from;
    QDateTime to;
    // Begins with "shift " for a planned shift and with the table name for a use or a job. The
    // space matters: shift_vehicle_usage also begins with shift, and the checks below must tell
    // the two apart.
    QString what;
};

QList<StoryHolding> storyHoldings(StoryDemo &demo)
{
    QList<StoryHolding> holdings;
    for (const Json &row : demo.backend().rows(QStringLiteral("shifts"))) {
        // A shift can plan several vehicles and gives one holding for each; a shift that plans
        // none gives none.
        const Json planned = row.value("assigned_vehicle_ids", Json::array());
        if (stringAt(row, "status") == QLatin1String("cancelled") || !planned.is_array())
            continue;
        for (const Json &vehicle : planned)
            holdings.append({vehicle.get<QString>(), stringAt(row, "driver_id"),
                             storyMoment(row, "scheduled_start"), storyMoment(row, "scheduled_end"),
                             storyRowName(QStringLiteral("shift"), row)});
    }
    // A copy of the shift holdings alone, taken before uses and jobs are added. The lambda below
    // searches it while holdings grows.
    const QList<StoryHolding> planned = holdings;
    // One still under way is handed back by the end of the driver's shift it was taken on, and
    // is out until now at least.
    const auto handedBack = [&](const QString &driver, const QDateTime &from) {
        // Now is the least it can be. At 12:00, a use taken out on a shift that lasts until 14:00
        // is held until 14:00; if that shift ended at 10:00, it is held until 12:00.
        QDateTime until = demo.now();
        for (const StoryHolding &shift : planned) {
            // A vehicle may be taken out up to an hour before the shift, the same hour the
            // clock-in checks allow.
            if (shift.driver == driver && shift.from.addSecs(-3600) <= from && from < shift.to)
                until = std::max(until, shift.to);
        }
        return until;
    };
    const auto takenOut = [&](const char *table, const char *endColumn) {
        for (const Json &row : demo.backend().rows(QString::fromLatin1(table))) {
            const QDateTime from = storyMoment(row, "started_at");
            // Never taken out, or cancelled, so it held nothing.
            if (!from.isValid() || stringAt(row, "status") == QLatin1String("cancelled"))
                continue;
            const QString driver = stringAt(row, "driver_id");
            const QDateTime to = storyMoment(row, endColumn);
            holdings.append({stringAt(row, "vehicle_id"), driver, from,
                             to.isValid() ? to : handedBack(driver, from),
                             storyRowName(QString::fromLatin1(table), row)});
        }
    };
    // The two tables differ only in the name of the column that holds the return time.
    takenOut("shift_vehicle_usage", "ended_at");
    takenOut("driver_vehicle_jobs", "completed_at");
    return holdings;
}

QString storyRegistration(StoryDemo &demo, const QString &vehicleId)
{
    for (const Json &vehicle : demo.backend().rows(QStringLiteral("vehicles"))) {
        if (stringAt(vehicle, "id") == vehicleId)
            return stringAt(vehicle, "registration");
    }
    // An unknown id is given back as it is, so a fault line still names something to search for.
    return vehicleId;
}

// A vehicle is with one driver at a time, and what a driver checks is the vehicle their shift
// plans, or one they have taken out instead.
QStringList storyVehicleFaults(StoryDemo &demo)
{
    QStringList faults;
    const QList<StoryHolding> holdings = storyHoldings(demo);
    for (qsizetype i = 0; i < holdings.size(); ++i) {
        for (qsizetype j = i + 1; j < holdings.size(); ++j) {
            const StoryHolding &a = holdings.at(i);
            const StoryHolding &b = holdings.at(j);
            // One driver's own holdings overlap as a matter of course, a planned shift with the
            // use made on it, so only different drivers clash. A handover at the very moment of
            // return is allowed.
            if (a.vehicle == b.vehicle && a.driver != b.driver && a.from < b.to && b.from < a.to)
                faults.append(QStringLiteral("%1 with two drivers: %2 (%3 to %4) and %5 (%6 to %7)")
                                  .arg(storyRegistration(demo, a.vehicle), a.what,
                                       a.from.toString(Qt::ISODate), a.to.toString(Qt::ISODate),
                                       b.what, b.from.toString(Qt::ISODate),
                                       b.to.toString(Qt::ISODate)));
        }
    }
    for (const Json &check : demo.backend().rows(QStringLiteral("walkaround_checks"))) {
        const QDateTime at = storyMoment(check, "started_at");
        const QString driver = stringAt(check, "driver_id");
        const QString vehicle = stringAt(check, "vehicle_id");
        // Pointers into holdings, which is const from here on, so they stay good for the whole
        // loop.
        QList<const StoryHolding *> shifts;
        bool holds = false;
        for (const StoryHolding &holding : holdings) {
            // From is included and to is not, so at a change of shift the check belongs to the one
            // that begins.
            if (holding.driver != driver || !(holding.from <= at && at < holding.to))
                continue;
            if (holding.what.startsWith(QLatin1String("shift ")))
                shifts.append(&holding);
            // Any kind of holding will do: the planned vehicle, or another one taken out by a use
            // or a job at that time.
            holds = holds || holding.vehicle == vehicle;
        }
        // A check made while no shift with a planned vehicle was on is not judged, as there is no
        // plan to hold it against.
        if (!shifts.isEmpty() && !holds)
            faults.append(QStringLiteral("%1 checks %2 while %3 plans %4")
                              .arg(storyRowName(QStringLiteral("walkaround_checks"), check),
                                   storyRegistration(demo, vehicle), shifts.first()->what,
                                   storyRegistration(demo, shifts.first()->vehicle)));
    }
    return faults;
}

// A vehicle out on the road for over half an hour comes back with more miles than it left with,
// and the same figure is not read again and again through a day.
QStringList storyDrivingFaults(StoryDemo &demo)
{
    QStringList faults;
    const auto trips = [&](const char *table, const char *endColumn) {
        for (const Json &row : demo.backend().rows(QString::fromLatin1(table))) {
            const QDateTime from = storyMoment(row, "started_at");
            const QDateTime to = storyMoment(row, endColumn);
            const Json start = row.value("start_mileage", Json());
            const Json end = row.value("end_mileage", Json());
            // Exactly thirty minutes does not count yet, so a short move in the yard may come back
            // with the same figure. Beyond that the end must be higher; an equal one is a fault.
            if (from.isValid() && to.isValid() && from.secsTo(to) > 30 * 60 && start.is_number()
                && end.is_number() && end.get<double>() <= start.get<double>())
                faults.append(storyRowName(QString::fromLatin1(table), row)
                              + QStringLiteral(" came back with %1 mi after leaving with %2")
                                    .arg(end.get<double>())
                                    .arg(start.get<double>()));
        }
    };
    trips("shift_vehicle_usage", "ended_at");
    trips("driver_vehicle_jobs", "completed_at");
    const QHash<QString, QList<StoryReading>> readings = storyReadings(demo);
    for (auto vehicle = readings.cbegin(); vehicle != readings.cend(); ++vehicle) {
        // Readings at one moment are one reading kept in two places.
        QHash<QString, QSet<QDateTime>> sameOnADay;
        for (const StoryReading &reading : vehicle.value()) {
            // Day and figure together, the figure to one decimal: 45210 read on the 16th gives the
            // key "2026-12-16 45210.0". The day is London's, so a reading after midnight there
            // falls on the new day.
            const QString key = reading.at.toTimeZone(storyLondon()).date().toString(Qt::ISODate)
                + QLatin1Char(' ') + QString::number(reading.miles, 'f', 1);
            // A set of moments: the end of a use and its row in the mileage history, read at the
            // same time, count once.
            QSet<QDateTime> &moments = sameOnADay[key];
            const qsizetype before = moments.size();
            moments.insert(reading.at);
            // Reported only as the count goes from three to four, so a fifth reading, or a fourth
            // moment met again, adds no second line.
            if (moments.size() == 4 && before == 3)
                faults.append(QStringLiteral("%1 reads %2 four times on one day")
                                  .arg(storyRegistration(demo, vehicle.key()), key));
        }
    }
    return faults;
}

// A vehicle gains miles only while it is out: between two readings that differ, a use, a job or
// a check's trip of that vehicle was under way. One parked overnight reads the next morning what
// it read when it was handed back.
QStringList storyParkedFaults(StoryDemo &demo)
{
    QStringList faults;
    struct Trip
    {
        QDateTime from;
        QDateTime to;
    };
    QHash<QString, QList<Trip>> trips;
    for (const StoryHolding &holding : storyHoldings(demo)) {
        // A planned shift shows only that the vehicle was meant to be out, so it does not explain
        // a gain in miles. Uses and jobs do.
        if (!holding.what.startsWith(QLatin1String("shift ")))
            trips[holding.vehicle].append({holding.from, holding.to});
    }
    for (const Json &check : demo.backend().rows(QStringLiteral("walkaround_checks"))) {
        const QDateTime back = storyMoment(check, "end_readings_at");
        // A check with readings taken on return covers a trip of its own, from its start to those
        // readings.
        if (back.isValid())
            trips[stringAt(check, "vehicle_id")].append({storyMoment(check, "started_at"), back});
    }
    const QHash<QString, QList<StoryReading>> readings = storyReadings(demo);
    for (auto vehicle = readings.cbegin(); vehicle != readings.cend(); ++vehicle) {
        const QList<StoryReading> &list = vehicle.value();
        for (qsizetype i = 1; i < list.size(); ++i) {
            const StoryReading &before = list.at(i - 1);
            const StoryReading &after = list.at(i);
            // Equal figures need no trip, and a fall is reported by storyOdometerFaults.
            if (after.miles <= before.miles)
                continue;
            const QList<Trip> out = trips.value(vehicle.key());
            const bool wasOut = std::any_of(out.cbegin(), out.cend(), [&](const Trip &trip) {
                // Part of a trip between the two readings is enough. After a return at 17:00 that
                // was read at 17:00, that trip no longer counts, so a higher figure at 06:00 the
                // next day needs a trip of its own.
                return trip.from < after.at && before.at < trip.to;
            });
            if (!wasOut)
                faults.append(QStringLiteral("%1 parked gains %2 mi: %3 (%4) to %5 (%6)")
                                  .arg(storyRegistration(demo, vehicle.key()))
                                  .arg(after.miles - before.miles)
                                  .arg(before.what, before.at.toString(Qt::ISODate), after.what,
                                       after.at.toString(Qt::ISODate)));
        }
    }
    return faults;
}

// Every submitted check's reading and every ended use's is in the vehicle's mileage history, at
// the same figure: the fleet's distances are counted from it.
QStringList storyHistoryFaults(StoryDemo &demo)
{
    QStringList faults;
    // The figures the history holds, by the id of the check or the use they came from. If one id
    // has several entries, the last one read is kept.
    QHash<QString, double> fromCheck;
    QHash<QString, double> fromUseEnd;
    for (const Json &entry : demo.backend().rows(QStringLiteral("vehicle_mileage_history"))) {
        // A history row without a mileage is taken as -1, which no true reading equals, so the
        // comparison below reports it.
        const double miles = entry.value("mileage", Json(-1)).get<double>();
        if (!stringAt(entry, "walkaround_check_id").isEmpty())
            fromCheck.insert(stringAt(entry, "walkaround_check_id"), miles);
        // Only the entry from the end of a use is wanted; a row of another source that names the
        // same use would replace it with another figure.
        if (stringAt(entry, "source") == QLatin1String("usageEnd"))
            fromUseEnd.insert(stringAt(entry, "shift_vehicle_usage_id"), miles);
    }
    const auto expectRecorded = [&](const QString &table, const Json &row, const char *column,
                                    const QHash<QString, double> &history) {
        // A check or use that holds no figure has nothing to be recorded, so it is passed over.
        const Json miles = row.value(column, Json());
        if (!miles.is_number())
            return;
        const QString id = stringAt(row, "id");
        // The figures must be exactly equal, with no tolerance. A missing entry is shown as -1 in
        // the fault line.
        if (!history.contains(id) || history.value(id) != miles.get<double>())
            faults.append(storyRowName(table, row)
                          + QStringLiteral(" reads %1, its history %2")
                                .arg(miles.get<double>())
                                .arg(history.value(id, -1)));
    };
    for (const Json &check : demo.backend().rows(QStringLiteral("walkaround_checks"))) {
        // A draft has not been submitted, so its reading need not be in the history yet.
        if (stringAt(check, "status") != QLatin1String("draft"))
            expectRecorded(QStringLiteral("walkaround_checks"), check, "mileage", fromCheck);
    }
    for (const Json &use : demo.backend().rows(QStringLiteral("shift_vehicle_usage"))) {
        // A use still out has no end reading to record.
        if (storyMoment(use, "ended_at").isValid())
            expectRecorded(QStringLiteral("shift_vehicle_usage"), use, "end_mileage", fromUseEnd);
    }
    return faults;
}

// A driver holds one current driving licence, and its number starts with the holder's surname,
// as a real one does: the licences a driver is shown are their own.
QStringList storyLicenceFaults(StoryDemo &demo)
{
    QStringList faults;
    LocalBackend &backend = demo.backend();
    // Found by key and not by name, so renaming the type on a page changes nothing here.
    QSet<QString> licenceTypes;
    for (const Json &type : backend.rows(QStringLiteral("compliance_types"))) {
        if (stringAt(type, "type_key") == QLatin1String("driving_licence"))
            licenceTypes.insert(stringAt(type, "id"));
    }
    QHash<QString, QString> names;
    for (const Json &profile : backend.rows(QStringLiteral("profiles")))
        names.insert(stringAt(profile, "id"), stringAt(profile, "display_name"));
    QHash<QString, int> held;
    for (const Json &record : backend.rows(QStringLiteral("driver_compliance_records"))) {
        if (!licenceTypes.contains(stringAt(record, "compliance_type_id"))
            || stringAt(record, "status") == QLatin1String("archived"))
            continue;
        const QString driver = stringAt(record, "driver_id");
        const QString name = names.value(driver);
        // The last word of the display name with all but A to Z removed, in upper case so that the
        // pattern keeps the letters.
        QString surname = name.section(QLatin1Char(' '), -1).toUpper();
        surname.remove(QRegularExpression(QStringLiteral("[^A-Z]")));
        const QString reference = stringAt(record, "reference_number");
        // Counts the licences of each driver and reports at the second, so a third adds no further
        // line.
        if (++held[driver] == 2)
            faults.append(name + QStringLiteral(" holds two driving licences"));
        // Compares as many letters as the surname has, up to five, and asks for no padding: HUGHES
        // must begin with HUGHE, and LEE only with LEE. A record without a number is passed over.
        if (!reference.isEmpty() && !reference.startsWith(surname.left(5)))
            faults.append(name + QStringLiteral(" holds licence ") + reference);
        // The profile's licence is the record's.
        for (const Json &member : backend.rows(QStringLiteral("company_user_profiles"))) {
            const QString number = stringAt(member, "licence_number");
            // A profile that holds no number is allowed; only one that differs from the record is
            // a fault.
            if (stringAt(member, "user_id") != driver || number.isEmpty())
                continue;
            // The record's number may be written with spaces, which are dropped first, while the
            // profile's must have none. The expiry dates are compared by their first ten
            // characters, so a time after the date makes no difference.
            if (number != QString(reference).remove(QLatin1Char(' '))
                || stringAt(member, "licence_expiry").left(10)
                    != stringAt(record, "expiry_date").left(10))
                faults.append(
                    name
                    + QStringLiteral("'s profile holds licence %1 to %2, the record %3 to %4")
                          .arg(number, stringAt(member, "licence_expiry"), reference,
                               stringAt(record, "expiry_date")));
        }
    }
    return faults;
}

// A worked shift's attendance keeps the break the rota gave the shift, so its net hours are
// the rota's and not the whole time on site.
QStringList storyBreakFaults(StoryDemo &demo)
{
    QStringList faults;
    // Full rows by shift id, so each attendance row finds its shift without a search.
    QHash<QString, Json> shiftOf;
    for (const Json &row : demo.backend().rows(QStringLiteral("shifts")))
        shiftOf.insert(stringAt(row, "id"), row);
    for (const Json &row : demo.backend().rows(QStringLiteral("attendance"))) {
        // Only a shift worked to its end is judged; the break of one still on may yet come.
        if (!storyMoment(row, "actual_start").isValid()
            || !storyMoment(row, "actual_end").isValid())
            continue;
        const auto shift = shiftOf.constFind(stringAt(row, "shift_id"));
        // Attendance that points to no known shift has no rota to be compared with.
        if (shift == shiftOf.cend())
            continue;
        const int planned = shift->value("break_minutes", Json(0)).get<int>();
        // A null here is not a number and counts as no break, which is a fault whenever the rota
        // gives one.
        const int taken = row.value("break_minutes", Json(0)).is_number()
            ? row.value("break_minutes", Json(0)).get<int>()
            : 0;
        // A shift planned without a break is not judged, even if the attendance has one. With 30
        // planned, both 0 and 45 are faults.
        if (planned > 0 && taken != planned)
            faults.append(
                QStringLiteral("attendance of shift %1 %2 breaks %3 min where the rota gives %4")
                    .arg(stringAt(*shift, "id"), stringAt(*shift, "scheduled_start"))
                    .arg(taken)
                    .arg(planned));
    }
    return faults;
}

// A driver uses the vehicle their shift plans that day, not one planned for somebody else.
QStringList storyUseFaults(StoryDemo &demo)
{
    QStringList faults;
    QHash<QString, Json> shiftOf;
    for (const Json &row : demo.backend().rows(QStringLiteral("shifts")))
        shiftOf.insert(stringAt(row, "id"), row);
    for (const Json &use : demo.backend().rows(QStringLiteral("shift_vehicle_usage"))) {
        const QString vehicle = stringAt(use, "vehicle_id");
        const auto shift = shiftOf.constFind(stringAt(use, "shift_id"));
        // Stays empty when the use names no known shift or the shift plans nothing; both are then
        // reported as a shift that plans none.
        QStringList planned;
        if (shift != shiftOf.cend()) {
            for (const Json &id : shift->value("assigned_vehicle_ids", Json::array()))
                planned.append(QString::fromStdString(id.get<std::string>()));
        }
        // A use on any of the vehicles the shift plans passes. The fault line names the first of
        // them only.
        if (!planned.contains(vehicle))
            faults.append(QStringLiteral("%1 uses %2 from %3 while its shift plans %4")
                              .arg(storyRowName(QStringLiteral("shift_vehicle_usage"), use),
                                   storyRegistration(demo, vehicle), stringAt(use, "started_at"),
                                   planned.isEmpty() ? QStringLiteral("none")
                                                     : storyRegistration(demo, planned.first())));
    }
    return faults;
}

// A driver is clocked in to one shift at a time, and what they do on a shift (its check) comes
// after they clocked in to it.
QStringList storyAttendanceFaults(StoryDemo &demo)
{
    QStringList faults;
    struct Clocked
    {
        // Holds one stretch of clocked-in time and the shift it was for, used only inside this
        // check.
        QString shift;
        QDateTime from;
        QDateTime to;
    };
    QHash<QString, QList<Clocked>> byDriver;
    QHash<QString, QDateTime> clockInOf;
    for (const Json &row : demo.backend().rows(QStringLiteral("attendance"))) {
        const QDateTime from = storyMoment(row, "actual_start");
        if (!from.isValid())
            continue;
        const QDateTime to = storyMoment(row, "actual_end");
        // A driver not yet clocked out is taken to be on until now, so an old open clock-in
        // clashes with the shifts worked after it.
        byDriver[stringAt(row, "driver_id")].append(
            {stringAt(row, "shift_id"), from, to.isValid() ? to : demo.now()});
        clockInOf.insert(stringAt(row, "shift_id"), from);
        // Reported apart from the clashes, as a stretch that runs backwards would upset the
        // overlap test below.
        if (to.isValid() && to < from)
            faults.append(QStringLiteral("attendance of %1 ends before it starts")
                              .arg(stringAt(row, "shift_id")));
    }
    for (auto driver = byDriver.cbegin(); driver != byDriver.cend(); ++driver) {
        const QList<Clocked> &list = driver.value();
        for (qsizetype i = 0; i < list.size(); ++i) {
            for (qsizetype j = i + 1; j < list.size(); ++j) {
                // Clocking out of one shift and in to the next at the same moment is allowed; any
                // shared time is not.
                if (list.at(i).from < list.at(j).to && list.at(j).from < list.at(i).to)
                    faults.append(
                        QStringLiteral("driver %1 clocked in to %2 (%3) and %4 (%5) at once")
                            .arg(driver.key(), list.at(i).shift,
                                 list.at(i).from.toString(Qt::ISODate), list.at(j).shift,
                                 list.at(j).from.toString(Qt::ISODate)));
            }
        }
    }
    for (const Json &check : demo.backend().rows(QStringLiteral("walkaround_checks"))) {
        const auto clockIn = clockInOf.constFind(stringAt(check, "shift_id"));
        const QDateTime started = storyMoment(check, "started_at");
        // Starting the check at the moment of the clock-in passes. A check whose shift has no
        // clock-in is not judged here.
        if (clockIn != clockInOf.cend() && started.isValid() && started < clockIn.value())
            faults.append(QStringLiteral("%1 starts at %2, before its driver clocked in at %3")
                              .arg(storyRowName(QStringLiteral("walkaround_checks"), check),
                                   started.toString(Qt::ISODate),
                                   clockIn.value().toString(Qt::ISODate)));
    }
    return faults;
}

// A driver's shifts and attendance are at their home depot, the one their profile names.
QStringList storyDepotFaults(StoryDemo &demo)
{
    QStringList faults;
    QHash<QString, QString> homeOf;
    QHash<QString, QString> nameOf;
    for (const Json &profile : demo.backend().rows(QStringLiteral("profiles"))) {
        // Profiles without a home depot are left out of homeOf, and their shifts are then not
        // judged.
        if (!stringAt(profile, "home_depot_id").isEmpty())
            homeOf.insert(stringAt(profile, "id"), stringAt(profile, "home_depot_id"));
        nameOf.insert(stringAt(profile, "id"), stringAt(profile, "display_name"));
    }
    // Both tables hold the driver, the depot and the scheduled start under the same column names,
    // so one loop reads them alike.
    for (const char *table : {"shifts", "attendance"}) {
        for (const Json &row : demo.backend().rows(QString::fromLatin1(table))) {
            const QString driver = stringAt(row, "driver_id");
            const QString depot = stringAt(row, "depot_id");
            // A row with no depot passes. An empty driver id is not in homeOf, so unassigned
            // shifts pass as well.
            if (homeOf.contains(driver) && !depot.isEmpty() && depot != homeOf.value(driver))
                faults.append(QStringLiteral("%1 of %2 at %3 is at depot %4, not %5")
                                  .arg(QString::fromLatin1(table), nameOf.value(driver),
                                       stringAt(row, "scheduled_start"),
                                       stringAt(row, "depot_name_snapshot"), homeOf.value(driver)));
        }
    }
    return faults;
}

// A vehicle's status is one: what its open defects record of it is its own, and one a PMI
// inspection last took off the road is out of service.
QStringList storyVehicleStatusFaults(StoryDemo &demo)
{
    QStringList faults;
    // Each vehicle's own status, the one value that both the defects and the inspections below are
    // held against.
    QHash<QString, QString> statusOf;
    for (const Json &vehicle : demo.backend().rows(QStringLiteral("vehicles")))
        statusOf.insert(stringAt(vehicle, "id"), stringAt(vehicle, "operational_status"));
    for (const Json &defect : demo.backend().rows(QStringLiteral("defects"))) {
        const QString status = stringAt(defect, "status");
        const QString recorded = stringAt(defect, "vehicle_status");
        // A resolved or closed defect keeps the status the vehicle had then, which may have
        // changed since. One that recorded no status makes no claim.
        if (recorded.isEmpty() || status == QLatin1String("resolved")
            || status == QLatin1String("closed"))
            continue;
        // A defect that names an unknown vehicle is reported too, since the status found for it is
        // empty.
        if (recorded != statusOf.value(stringAt(defect, "vehicle_id")))
            faults.append(QStringLiteral("%1 records %2 %3, the vehicle reads %4")
                              .arg(storyRowName(QStringLiteral("defects"), defect),
                                   storyRegistration(demo, stringAt(defect, "vehicle_id")),
                                   recorded, statusOf.value(stringAt(defect, "vehicle_id"))));
    }
    QHash<QString, Json> latestInspection;
    for (const Json &row : demo.backend().rows(QStringLiteral("pmi_completions"))) {
        const QString vehicle = stringAt(row, "vehicle_id");
        // ISO dates sort as text, so comparing the strings finds the later one. Of two inspections
        // with the same date, the first one read is kept.
        if (!latestInspection.contains(vehicle)
            || stringAt(latestInspection.value(vehicle), "inspection_date")
                < stringAt(row, "inspection_date"))
            latestInspection.insert(vehicle, row);
    }
    for (auto latest = latestInspection.cbegin(); latest != latestInspection.cend(); ++latest) {
        // Only the latest inspection counts, so a vehicle taken off the road earlier and passed
        // since may be back in service. The test runs one way: being out of service for another
        // reason is no fault.
        if (stringAt(latest.value(), "result") == QLatin1String("vehicle_removed_from_service")
            && statusOf.value(latest.key()) != QLatin1String("outOfService"))
            faults.append(QStringLiteral("%1 was removed from service on %2 and reads %3")
                              .arg(storyRegistration(demo, latest.key()),
                                   stringAt(latest.value(), "inspection_date"),
                                   statusOf.value(latest.key())));
    }
    return faults;
}

// A maintenance plan's last completion is its latest recorded one, at that one's reading, and
// the readings of its completions rise with their dates.
QStringList storyMaintenanceFaults(StoryDemo &demo)
{
    QStringList faults;
    struct Done
    {
        QString date;
        // Stands at -1 when the completion has no reading, which the comparisons below use to pass
        // over it.
        double miles = -1;
    };
    // Keyed by the maintenance plan and not by the vehicle, as one vehicle can have several plans
    // with completions of their own.
    QHash<QString, QList<Done>> doneOf;
    for (const auto &[table, dateColumn, milesColumn] :
         {std::tuple{"pmi_completions", "inspection_date", "odometer_at_inspection"},
          std::tuple{"vehicle_maintenance_completions", "completed_date",
                     "odometer_at_completion"}}) {
        for (const Json &row : demo.backend().rows(QString::fromLatin1(table))) {
            const Json miles = row.value(milesColumn, Json());
            // Cut to the date, so that values with and without a time sort together and compare
            // equal for the same day.
            doneOf[stringAt(row, "maintenance_item_id")].append(
                {stringAt(row, dateColumn).left(10), miles.is_number() ? miles.get<double>() : -1});
        }
    }
    for (const Json &item : demo.backend().rows(QStringLiteral("vehicle_maintenance_items"))) {
        QList<Done> done = doneOf.value(stringAt(item, "id"));
        // A plan with no completion has nothing for its last date to match.
        if (done.isEmpty())
            continue;
        // Text order is date order here, and completions of the same day stay in the order they
        // were read.
        std::stable_sort(done.begin(), done.end(),
                         [](const Done &a, const Done &b) { return a.date < b.date; });
        const QString title = stringAt(item, "title");
        for (qsizetype i = 1; i < done.size(); ++i) {
            // Each completion is held against the one just before it. An earlier -1 can be greater
            // than no reading, so a missing figure on either side raises no fault.
            if (done.at(i).miles >= 0 && done.at(i).miles < done.at(i - 1).miles)
                faults.append(QStringLiteral("%1 reads %2 on %3 after %4 on %5")
                                  .arg(title)
                                  .arg(done.at(i).miles)
                                  .arg(done.at(i).date)
                                  .arg(done.at(i - 1).miles)
                                  .arg(done.at(i - 1).date));
        }
        // A plan with completions but no last date of its own fails as well, as an empty text
        // equals no date.
        if (stringAt(item, "last_completed_date").left(10) != done.last().date)
            faults.append(QStringLiteral("%1 was last completed on %2, its latest completion is %3")
                              .arg(title, stringAt(item, "last_completed_date"), done.last().date));
        const Json recorded = item.value("mileage_at_last_completion", Json());
        // Judged only when both figures are there; the plan may leave its own out.
        if (recorded.is_number() && done.last().miles >= 0
            && recorded.get<double>() != done.last().miles)
            faults.append(QStringLiteral("%1 was last completed at %2 mi, its latest completion %3")
                              .arg(title)
                              .arg(recorded.get<double>())
                              .arg(done.last().miles));
    }
    return faults;
}

// A check that raised defects lists them, and its answers hold the faults they came from.
QStringList storyCheckFaults(StoryDemo &demo)
{
    QStringList faults;
    // Built from the defects, which name their check, and then compared with the list the check
    // keeps, so the link is tested from the other side.
    QHash<QString, QStringList> defectsOf;
    for (const Json &defect : demo.backend().rows(QStringLiteral("defects"))) {
        if (!stringAt(defect, "check_id").isEmpty())
            defectsOf[stringAt(defect, "check_id")].append(stringAt(defect, "id"));
    }
    for (const Json &check : demo.backend().rows(QStringLiteral("walkaround_checks"))) {
        const QStringList raised = defectsOf.value(stringAt(check, "id"));
        // Only checks that raised a defect are judged: a fault among the answers of a check with
        // no defect passes.
        if (raised.isEmpty())
            continue;
        const QString name = storyRowName(QStringLiteral("walkaround_checks"), check);
        const Json listed = check.value("defect_ids", Json::array());
        for (const QString &defect : raised) {
            // A defect_ids that is null or no array lists nothing, so every defect of that check
            // is then reported.
            const bool found = listed.is_array()
                && std::any_of(listed.begin(), listed.end(), [&](const Json &id) {
                                   return id.is_string() && id.get<QString>() == defect;
                               });
            if (!found)
                faults.append(name + QStringLiteral(" does not list its defect ") + defect);
        }
        const Json answers = check.value("checklist_snapshot", Json::array());
        // One answer marked fault is enough, however many defects were raised; answers and defects
        // are not matched one to one.
        const bool anyFault = answers.is_array()
            && std::any_of(answers.begin(), answers.end(), [](const Json &answer) {
                                  return stringAt(answer, "status") == QLatin1String("fault");
                              });
        if (!anyFault)
            faults.append(name + QStringLiteral(" raised defects with no fault among its answers"));
    }
    return faults;
}

// A fleet usage event was logged by the driver who had the vehicle then, and before now; a
// charge is an electric vehicle's and fuel or AdBlue a combustion one's; an alert of a mileage
// jump names one the readings hold.
QStringList storyFleetUsageFaults(StoryDemo &demo)
{
    QStringList faults;
    const QList<StoryHolding> holdings = storyHoldings(demo);
    QHash<QString, bool> electric;
    // The letter case of the stored fuel type does not matter; everything but electric, an empty
    // value included, counts as a combustion vehicle.
    for (const Json &vehicle : demo.backend().rows(QStringLiteral("vehicles")))
        electric.insert(
            stringAt(vehicle, "id"),
            stringAt(vehicle, "fuel_type").compare(QLatin1String("electric"), Qt::CaseInsensitive)
                == 0);
    for (const Json &event : demo.backend().rows(QStringLiteral("fleet_usage_events"))) {
        const QDateTime at = storyMoment(event, "event_date");
        const QString name = storyRowName(QStringLiteral("fleet_usage_events"), event);
        const QString type = stringAt(event, "event_type");
        const bool isElectric = electric.value(stringAt(event, "vehicle_id"));
        // Other event types suit either kind of vehicle and are not judged here.
        if ((type == QLatin1String("ev_charge") && !isElectric)
            || ((type == QLatin1String("fuel_purchase") || type == QLatin1String("adblue_refill"))
                && isElectric))
            faults.append(
                QStringLiteral("%1 is a %2 for %3, which runs on %4")
                    .arg(name, type, storyRegistration(demo, stringAt(event, "vehicle_id")),
                         isElectric ? QStringLiteral("electricity") : QStringLiteral("fuel")));
        // storyEventsAhead skips columns named event_date, so this is where such an event is held
        // against now.
        if (at > demo.now())
            faults.append(name + QStringLiteral(" happens at ") + at.toString(Qt::ISODate));
        // Planned shifts count as holdings too, so a driver may log fuel for the vehicle of the
        // shift without a use. The end is included, which lets an event logged at the moment of
        // return pass.
        const bool held
            = std::any_of(holdings.cbegin(), holdings.cend(), [&](const StoryHolding &h) {
                  return h.vehicle == stringAt(event, "vehicle_id")
                      && h.driver == stringAt(event, "driver_id") && h.from <= at && at <= h.to;
              });
        if (!held)
            faults.append(QStringLiteral("%1 logs %2 at %3 by a driver who did not have it")
                              .arg(name, storyRegistration(demo, stringAt(event, "vehicle_id")),
                                   at.toString(Qt::ISODate)));
    }
    for (const Json &alert : demo.backend().rows(QStringLiteral("fleet_usage_alerts"))) {
        // Every alert of this type is a fault, as storyOdometerFaults already rejects the jumps
        // between readings that could give rise to one.
        if (stringAt(alert, "alert_type") == QLatin1String("large_mileage_jump"))
            faults.append(QStringLiteral("alert %1 \"%2\": no reading jumps so")
                              .arg(stringAt(alert, "id"), stringAt(alert, "message")));
    }
    return faults;
}

// A depot drawn as a perimeter has no circle of the older kind beside it: the depots list and
// the geofence diagnostics name one boundary. A compliance record's status is what its expiry
// makes it today.
QStringList storyBoundaryAndExpiryFaults(StoryDemo &demo)
{
    QStringList faults;
    for (const Json &depot : demo.backend().rows(QStringLiteral("depots"))) {
        const Json radius = depot.value("geofence_radius_metres", Json());
        // A perimeter may keep a radius of 0 or none at all; only a positive one draws a second
        // boundary.
        if (stringAt(depot, "geofence_type") == QLatin1String("polygon") && radius.is_number()
            && radius.get<double>() > 0)
            faults.append(
                stringAt(depot, "name")
                + QStringLiteral(" is a perimeter with a %1 m circle").arg(radius.get<double>()));
    }
    for (const Json &record : demo.backend().rows(QStringLiteral("driver_compliance_records"))) {
        const QDate expiry
            = QDate::fromString(stringAt(record, "expiry_date").left(10), Qt::ISODate);
        const QString status = stringAt(record, "status");
        // A record is still good on its expiry day: one that expires on the 16th must read expired
        // from the 17th. Archived records keep their status. A record marked expired ahead of its
        // date is not looked for.
        if (expiry.isValid() && expiry < demo.today() && status != QLatin1String("expired")
            && status != QLatin1String("archived"))
            faults.append(QStringLiteral("compliance record %1 expired on %2 and reads %3")
                              .arg(stringAt(record, "id"), expiry.toString(Qt::ISODate), status));
    }
    return faults;
}

struct StoryStart
{
    // Becomes part of the test's name, so it has to be unique and made of letters and digits only.
    const char *name;
    QDateTime at;
};

// Wall-clock moments in London: a working Wednesday through the day, a Monday (the week's
// first), and the two Sundays the clocks change.
QList<StoryStart> storyStarts()
{
    const QTimeZone &london = storyLondon();
    // The moment the clocks go back is given in UTC because 01:30 comes twice in London that
    // night; 01:30 UTC is the second of them, after the change. On 28 March the hour after 01:00
    // is skipped, so 03:10 there is 02:10 UTC.
    return {
        {"JustAfterMidnight", QDateTime(QDate(2026, 12, 16), QTime(0, 5), london)},
        {"EarlyMorning", QDateTime(QDate(2026, 12, 16), QTime(5, 40), london)},
        {"Midday", QDateTime(QDate(2026, 12, 16), QTime(12, 0), london)},
        {"LateEvening", QDateTime(QDate(2026, 12, 16), QTime(23, 20), london)},
        {"MondayMorning", QDateTime(QDate(2026, 12, 14), QTime(6, 20), london)},
        {"ClocksGoForward", QDateTime(QDate(2027, 3, 28), QTime(3, 10), london)},
        {"ClocksGoBack", QDateTime(QDate(2026, 10, 25), QTime(1, 30), QTimeZone::utc())},
        {"SmallHours", QDateTime(QDate(2026, 12, 18), QTime(3, 30), london)},
    };
}

class DemoStory : public ::testing::TestWithParam<int>
{ };

TEST_P(DemoStory, EveryRecordOfAFreshDemoAgreesWithTheOthersAndWithNow)
{
    // The parameter is a place in the list, and the trace line adds the London time to any
    // failure, as a place alone says little.
    const StoryStart start = storyStarts().at(GetParam());
    SCOPED_TRACE(start.at.toTimeZone(storyLondon()).toString(Qt::ISODate).toStdString());
    // Handed over in UTC, so the backend's clock gives UTC, while the days are worked out in
    // London time.
    StoryDemo demo(start.at.toUTC());
    // Uses EXPECT and not ASSERT, so one broken rule does not hide the others: each check runs and
    // prints all its faults, one to a line.
    const auto expectNone = [](const char *what, const QStringList &faults) {
        EXPECT_TRUE(faults.isEmpty())
            << what << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    };
    // The checks lay no rows of their own, so they all judge the same demo and do not depend on
    // the order of these calls.
    expectNone("happened after now", storyEventsAhead(demo));
    expectNone("odometers", storyOdometerFaults(demo));
    expectNone("MOT dates", storyMotFaults(demo));
    expectNone("rota", storyRotaFaults(demo));
    expectNone("statuses", storyStatusFaults(demo));
    expectNone("the demo driver's shift", storyDemoDriverFaults(demo));
    expectNone("vehicles", storyVehicleFaults(demo));
    expectNone("driving", storyDrivingFaults(demo));
    expectNone("parked", storyParkedFaults(demo));
    expectNone("mileage history", storyHistoryFaults(demo));
    expectNone("licences", storyLicenceFaults(demo));
    expectNone("breaks", storyBreakFaults(demo));
    expectNone("uses", storyUseFaults(demo));
    expectNone("attendance", storyAttendanceFaults(demo));
    expectNone("depots", storyDepotFaults(demo));
    expectNone("vehicle statuses", storyVehicleStatusFaults(demo));
    expectNone("maintenance", storyMaintenanceFaults(demo));
    expectNone("checks", storyCheckFaults(demo));
    expectNone("fleet usage", storyFleetUsageFaults(demo));
    expectNone("boundaries and expiries", storyBoundaryAndExpiryFaults(demo));
}

// Opened again in the small hours after being laid the evening before: what the second start
// lays fits around what the first laid and has happened since. (The rota, the statuses and the
// uses the first start laid are kept as they were, as what a user did is, and a kept record's
// stored expiry status is read through the backend's reads, which call it expired.)
TEST(DemoStoryKept, ADemoOpenedAgainTheNextDayClocksNoOneInTwiceAndReadsNothingAheadOfNow)
{
    const QTimeZone &london = storyLondon();
    // The first moment is now, 03:30 on the 18th; the second is when the demo was laid, 19:00 the
    // evening before. The London day changes in between, so the areas are seeded for the 17th and
    // then for the 18th.
    StoryDemo demo(QDateTime(QDate(2026, 12, 18), QTime(3, 30), london).toUTC(),
                   QDateTime(QDate(2026, 12, 17), QTime(19, 0), london).toUTC());
    const auto expectNone = [](const char *what, const QStringList &faults) {
        EXPECT_TRUE(faults.isEmpty())
            << what << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    };
    // Now is the second start here, so anything the evening's seeding placed later than 03:30 as
    // already done is reported.
    expectNone("happened after now", storyEventsAhead(demo));
    expectNone("odometers", storyOdometerFaults(demo));
    expectNone("the demo driver's shift", storyDemoDriverFaults(demo));
    expectNone("vehicles", storyVehicleFaults(demo));
    expectNone("attendance", storyAttendanceFaults(demo));
    expectNone("depots", storyDepotFaults(demo));
    expectNone("vehicle statuses", storyVehicleStatusFaults(demo));
    expectNone("maintenance", storyMaintenanceFaults(demo));
    expectNone("checks", storyCheckFaults(demo));
    expectNone("fleet usage", storyFleetUsageFaults(demo));
}

// The upper end is not included, so with eight starts the parameter runs from 0 to 7. A start
// added to the list becomes a case without a change here.
INSTANTIATE_TEST_SUITE_P(StartedAt, DemoStory, ::testing::Range(0, int(storyStarts().size())),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Copied into a std::string, as the list that info.param indexes is
                             // built anew for this call and gone after it.
                             return std::string(storyStarts().at(info.param).name);
                         });

} // namespace demo_story_test
