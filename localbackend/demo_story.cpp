/*
 * Brings rows that were laid area by area into one consistent story: odometers that follow on,
 * purchases made on trips, maintenance readings and MOT dates that agree, and no planned shift
 * during leave. Each settle function reads the tables as they stand and writes changed ones back
 * whole, while the ids passed as kept mark rows that were there before and whose own figures
 * stand. Order matters between them: purchase dates help to sort the odometer readings, so
 * purchases belong before the odometers, and maintenance readings are taken from the odometers
 * once settled.
 */
#include "localbackend/demo_story.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <utility>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace {

using platform::json::stringAt;

// Rewrites a table's rows through `change` (true: the row was changed), keeping their order.
// The seeds lay rows by inserting only; a settled row replaces the laid one in place.
template <typename Change>
void rewriteDemoRows(LocalBackend &backend, const QString &table, Change change)
{
    QList<Json> rows = backend.rows(table);
    bool changed = false;
    // The call stands before the || so that it runs for every row; the other way round, the first
    // change would stop the rest from being visited. Callers also rely on this to collect values
    // from rows they leave unchanged.
    for (Json &row : rows)
        changed = change(row) || changed;
    if (!changed)
        return;
    Json all = Json::array();
    for (const Json &row : rows)
        all.push_back(row);
    // The table is emptied only after all its rows have been copied, as the insert below is what
    // brings them back.
    backend.clearTable(table);
    backend.insertRows(table, all);
}

// One odometer reading as a table holds it.
struct DemoReading
{
    // Table, row id and column together name the cell that the settled value is written back to.
    QString table;
    QString rowId;
    // Points to a literal in kDemoReadingColumns, which lives as long as the program, so readings
    // can be copied freely.
    const char *column;
    QDateTime at;
    double miles = 0;
    // The row was there before, so its miles are a fixed point that new readings are fitted
    // around.
    bool kept = false;
    // The end of a use, run-out or check's trip, whose start is the row's other reading.
    bool endOfTrip = false;
    // The start of a use or run-out still under way.
    bool underWay = false;
};

// Where each table holds a reading: its vehicle, the reading and when it was taken.
struct DemoReadingColumn
{
    const char *table;
    const char *miles;
    const char *at;
    bool endOfTrip;
    // Where a trip's start row says when it ended; empty while it is under way.
    const char *endAt;
};

// Drives both the gathering and the writing back of readings, so a table added here needs an id
// and a vehicle_id column. A row with a start and an end gives two readings. The order of the
// entries also decides which of two readings at the same moment comes first, when both are starts
// or both are ends.
const DemoReadingColumn kDemoReadingColumns[] = {
    {"walkaround_checks", "mileage", "submitted_at", false, nullptr},
    {"walkaround_checks", "end_mileage", "end_readings_at", true, nullptr},
    {"shift_vehicle_usage", "start_mileage", "started_at", false, "ended_at"},
    {"shift_vehicle_usage", "end_mileage", "ended_at", true, nullptr},
    {"driver_vehicle_jobs", "start_mileage", "started_at", false, "completed_at"},
    {"driver_vehicle_jobs", "end_mileage", "completed_at", true, nullptr},
    {"fleet_usage_events", "odometer", "event_date", false, nullptr},
    {"vehicle_mileage_history", "mileage", "recorded_at", false, nullptr},
};

QDateTime demoReadingTime(const Json &row, const char *column)
{
    QString text = stringAt(row, column);
    // A check saved before it was submitted still read the odometer as it started.
    if (text.isEmpty() && QLatin1String(column) == QLatin1String("submitted_at"))
        text = stringAt(row, "started_at");
    // Missing or unreadable text gives an invalid time, which the callers test for and skip.
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// Whether a use, run-out or check that has end readings is under way between each reading and
// the one before it (at an end, its own trip was).
QList<bool> demoInTrip(const QList<DemoReading> &readings)
{
    // Expects the readings of one vehicle, sorted by time. The first pass finds the rows that have
    // an end, because a start should open a trip only if something will close it. For a use from
    // 08:00 to 16:00, a purchase at 11:00 and a check the next morning, the flags are false, true,
    // true, false.
    QSet<QString> ending;
    for (const DemoReading &reading : readings) {
        if (reading.endOfTrip)
            ending.insert(reading.table + QLatin1Char('/') + reading.rowId);
    }
    // A set rather than a flag, because trips can overlap: the vehicle counts as out until the
    // last open one has ended.
    QSet<QString> open;
    QList<bool> inTrip;
    for (const DemoReading &reading : readings) {
        const QString row = reading.table + QLatin1Char('/') + reading.rowId;
        // Taken before this reading opens or closes anything, so the flag speaks of the gap that
        // leads up to it.
        inTrip.append(!open.isEmpty());
        if (reading.endOfTrip)
            open.remove(row);
        else if (ending.contains(row) || reading.underWay)
            open.insert(row);
    }
    return inTrip;
}

// The distance a new reading adds to the one before it. A vehicle that stands between them (no
// use, run-out or check's trip under way) adds nothing, whatever the areas laid: parked overnight,
// it reads in the morning what it was handed back with. Out on the road it adds what the areas
// laid when that is a day's believable driving (and more than nothing), else what the time
// between them drives at a town's pace (two areas' readings of one vehicle are not one story's).
double demoStep(const DemoReading &previous, const DemoReading &reading, double laidDistance,
                bool inTrip)
{
    if (!inTrip)
        return 0;
    const qint64 minutes = previous.at.secsTo(reading.at) / 60;
    // No miles in over half an hour on a trip is not believed, while up to 30 minutes of standing
    // still is.
    const bool standsStill = laidDistance == 0 && minutes > 30;
    if (laidDistance >= 0 && laidDistance <= 600 && !standsStill)
        return laidDistance;
    // 0.4 miles a minute is 24 miles an hour: 240 minutes give 96 miles. One minute rounds to 0
    // and is raised to 1, and from 1,500 minutes on the result stays at 600.
    return std::clamp(std::round(double(minutes) * 0.4), 1.0, 600.0);
}

} // namespace

// Puts the ids of all tables into one set, with no note of the table. Taken before new rows are
// laid, it is what the settle functions expect as keptIds.
QSet<QString> demoRowIds(const LocalBackend &backend)
{
    QSet<QString> ids;
    for (const TableSchema &table : backend.schema().tables()) {
        for (const Json &row : backend.rows(table.name)) {
            const QString id = stringAt(row, "id");
            if (!id.isEmpty())
                ids.insert(id);
        }
    }
    return ids;
}

// Works out all new values first and writes them afterwards, so that each step is judged on the
// figures as laid. The vehicles' own latest_mileage is brought into line at the end, for vehicles
// that were there before as well.
void settleDemoOdometers(LocalBackend &backend, const QSet<QString> &keptIds)
{
    QHash<QString, QList<DemoReading>> byVehicle;
    for (const DemoReadingColumn &column : kDemoReadingColumns) {
        const QString table = QString::fromLatin1(column.table);
        for (const Json &row : backend.rows(table)) {
            const Json miles = row.value(column.miles, Json());
            const QDateTime at = demoReadingTime(row, column.at);
            const QString vehicle = stringAt(row, "vehicle_id");
            if (!miles.is_number() || !at.isValid() || vehicle.isEmpty())
                continue;
            const QString id = stringAt(row, "id");
            const QString status = stringAt(row, "status");
            // Only start columns name an endAt, so an end reading is never under way. A completed
            // or cancelled row without an end time does not count as out on the road.
            const bool underWay = column.endAt && stringAt(row, column.endAt).isEmpty()
                && status != QLatin1String("completed") && status != QLatin1String("cancelled");
            // The values are given by position and must follow the order of the fields in
            // DemoReading.
            byVehicle[vehicle].append({table, id, column.miles, at, miles.get<double>(),
                                       keptIds.contains(id), column.endOfTrip, underWay});
        }
    }

    // The settled reading of each (table, row, column).
    QHash<QString, double> settled;
    // The column is part of the key because one row can hold both a start and an end reading.
    const auto key = [](const QString &table, const QString &rowId, const char *column) {
        return table + QLatin1Char('/') + rowId + QLatin1Char('/') + QLatin1String(column);
    };
    // Holds only the vehicles whose record has to change.
    QHash<QString, double> latestOf;
    // Goes by the vehicles table, so readings that name a vehicle not in it stay as laid.
    for (const Json &vehicle : backend.rows(QStringLiteral("vehicles"))) {
        const QString vehicleId = stringAt(vehicle, "id");
        QList<DemoReading> readings = byVehicle.value(vehicleId);
        if (readings.isEmpty())
            continue;
        // At the same moment a start comes before an end, so a trip with no length is opened
        // before it is closed and does not stay open in demoInTrip.
        std::stable_sort(readings.begin(), readings.end(),
                         [](const DemoReading &a, const DemoReading &b) {
                             if (a.at != b.at)
                                 return a.at < b.at;
                             return !a.endOfTrip && b.endOfTrip;
                         });
        const Json recorded = vehicle.value("latest_mileage", Json());
        const bool anyKept = std::any_of(readings.cbegin(), readings.cend(),
                                         [](const DemoReading &r) { return r.kept; });
        // The lists of values, flags and steps share their indexes with the sorted readings.
        QList<double> values(readings.size(), 0);
        const QList<bool> inTrip = demoInTrip(readings);
        if (!anyKept) {
            // A fresh story ends where the vehicle's record stands.
            QList<double> steps(readings.size(), 0);
            for (qsizetype i = 1; i < readings.size(); ++i)
                steps[i] = demoStep(readings.at(i - 1), readings.at(i),
                                    readings.at(i).miles - readings.at(i - 1).miles, inTrip.at(i));
            double total = 0;
            for (double step : steps)
                total += step;
            // The record is used only if it can hold the whole distance, otherwise the first
            // reading would be below zero. With 50,000 recorded and steps of 0, 80, 0 and 45, the
            // total is 125 and the readings become 49,875, 49,955, 49,955 and 50,000. With 100
            // recorded, the story starts from at least 0 and the record is raised.
            const double end = recorded.is_number() && recorded.get<double>() >= total
                ? recorded.get<double>()
                : std::max(total, readings.last().miles);
            double value = end - total;
            for (qsizetype i = 0; i < readings.size(); ++i) {
                value += steps.at(i);
                values[i] = value;
            }
        } else {
            // Kept readings stand; new ones before the first of them lead up to it, later ones
            // go on from the reading before.
            qsizetype firstKept = 0;
            // Needs no bounds check, as anyKept has shown that there is one to stop at.
            while (!readings.at(firstKept).kept)
                ++firstKept;
            values[firstKept] = readings.at(firstKept).miles;
            // Runs backwards, as each value hangs on the one after it. The flag is that of i + 1
            // because it describes the gap between the two readings. A start that would fall below
            // zero is held at 0.
            for (qsizetype i = firstKept - 1; i >= 0; --i)
                values[i] = std::max(0.0,
                                     values.at(i + 1)
                                         - demoStep(readings.at(i), readings.at(i + 1),
                                                    readings.at(i + 1).miles - readings.at(i).miles,
                                                    inTrip.at(i + 1)));
            // A later kept reading takes its own figure and the chain goes on from there. After a
            // kept 10,000, a new reading laid as 300 two hours into a trip is 9,700 miles
            // backwards, which is not believed, so it becomes 10,000 plus 120 times 0.4, or
            // 10,048.
            for (qsizetype i = firstKept + 1; i < readings.size(); ++i)
                values[i] = readings.at(i).kept ? readings.at(i).miles
                                                : values.at(i - 1)
                        + demoStep(readings.at(i - 1), readings.at(i),
                                   readings.at(i).miles - readings.at(i - 1).miles, inTrip.at(i));
        }
        for (qsizetype i = 0; i < readings.size(); ++i) {
            const DemoReading &reading = readings.at(i);
            if (!reading.kept)
                settled.insert(key(reading.table, reading.rowId, reading.column), values.at(i));
        }
        // The highest and not the last value, because kept readings are taken as they are and need
        // not rise.
        const double last = *std::max_element(values.cbegin(), values.cend());
        // Beside kept readings a higher record stands: 52,000 recorded against a highest reading
        // of 50,400 stays 52,000.
        if (!recorded.is_number() || recorded.get<double>() != last)
            latestOf.insert(vehicleId,
                            anyKept && recorded.is_number() ? std::max(recorded.get<double>(), last)
                                                            : last);
    }

    for (const DemoReadingColumn &column : kDemoReadingColumns) {
        const QString table = QString::fromLatin1(column.table);
        rewriteDemoRows(backend, table, [&](Json &row) {
            const auto found = settled.constFind(key(table, stringAt(row, "id"), column.miles));
            // A row that already holds the settled value is reported as unchanged, so a table in
            // which nothing moved is not rewritten.
            if (found == settled.constEnd() || row.value(column.miles, Json()) == found.value())
                return false;
            row[column.miles] = found.value();
            return true;
        });
    }
    rewriteDemoRows(backend, QStringLiteral("vehicles"), [&](Json &row) {
        const auto found = latestOf.constFind(stringAt(row, "id"));
        if (found == latestOf.constEnd())
            return false;
        row["latest_mileage"] = found.value();
        return true;
    });
}

// Adds a history entry for each new check and each finished use that has none yet, copying the
// miles and the company, vehicle and driver from the row itself.
void settleDemoMileageHistory(LocalBackend &backend, const QSet<QString> &keptIds)
{
    static const QUuid kHistorySpace(QStringLiteral("{5e2d8a41-9c7b-4f03-b1a6-2c8e4d9f7a15}"));
    // What the history already holds, by the row it was read from.
    QSet<QString> recorded;
    for (const Json &entry : backend.rows(QStringLiteral("vehicle_mileage_history"))) {
        recorded.insert(stringAt(entry, "walkaround_check_id"));
        // Only an entry for the end of a use counts here, so an entry of another source that names
        // the use does not stop its end reading from being added.
        if (stringAt(entry, "source") == QLatin1String("usageEnd"))
            recorded.insert(stringAt(entry, "shift_vehicle_usage_id"));
    }
    // Entries without a link have put an empty id into the set; taken out, it matches no row.
    recorded.remove(QString());
    Json entries = Json::array();
    // The entry's id is made from the id of the row it was read from, so the same row leads to the
    // same entry id each time. The link argument is the name of the column that points back to
    // that row.
    const auto record = [&](const Json &row, const char *milesColumn, const QDateTime &at,
                            const char *source, const char *link) {
        const QString id = stringAt(row, "id");
        const Json miles = row.value(milesColumn, Json());
        if (keptIds.contains(id) || recorded.contains(id) || !miles.is_number() || !at.isValid())
            return;
        entries.push_back(
            Json{{"id", QUuid::createUuidV5(kHistorySpace, id).toString(QUuid::WithoutBraces)},
                 {"company_id", row.value("company_id", Json())},
                 {"vehicle_id", row.value("vehicle_id", Json())},
                 {"driver_id", row.value("driver_id", Json())},
                 {"mileage", miles},
                 {"source", source},
                 {link, id},
                 {"recorded_at", demo_seed::isoUtc(at)}});
    };
    for (const Json &check : backend.rows(QStringLiteral("walkaround_checks"))) {
        // A draft check's mileage is not yet history, though the odometers are settled with it.
        if (stringAt(check, "status") != QLatin1String("draft"))
            record(check, "mileage", demoReadingTime(check, "submitted_at"), "walkaround",
                   "walkaround_check_id");
    }
    // A use still under way has no end time, so record turns it away.
    for (const Json &use : backend.rows(QStringLiteral("shift_vehicle_usage"))) {
        if (stringAt(use, "status") != QLatin1String("cancelled"))
            record(use, "end_mileage", demoReadingTime(use, "ended_at"), "usageEnd",
                   "shift_vehicle_usage_id");
    }
    if (!entries.empty())
        backend.insertRows(QStringLiteral("vehicle_mileage_history"), entries);
}

// Collects the time each vehicle was out, drops new purchases that have no such time to go to,
// then moves the others onto a trip and gives them that trip's driver. Everything is limited to
// what has begun by now, so no purchase is moved into the future.
void settleDemoFleetUsageEvents(LocalBackend &backend, const QDateTime &now,
                                const QSet<QString> &keptIds)
{
    const auto moment = [](const Json &row, const char *column) {
        return QDateTime::fromString(stringAt(row, column), Qt::ISODateWithMs);
    };
    // The trips each vehicle was out on, with its driver: uses and run-outs, one still under way
    // out until now.
    struct Trip
    {
        QString driver;
        QDateTime from;
        QDateTime to;
    };
    QHash<QString, QList<Trip>> tripsOf;
    for (const auto &[table, endColumn] : {std::pair{"shift_vehicle_usage", "ended_at"},
                                           std::pair{"driver_vehicle_jobs", "completed_at"}}) {
        for (const Json &row : backend.rows(QString::fromLatin1(table))) {
            const QDateTime from = moment(row, "started_at");
            if (!from.isValid() || from >= now
                || stringAt(row, "status") == QLatin1String("cancelled"))
                continue;
            // An end later than now is cut back to now, so that the middle of the trip is a moment
            // already past.
            const QDateTime to = moment(row, endColumn);
            tripsOf[stringAt(row, "vehicle_id")].append(
                {stringAt(row, "driver_id"), from, to.isValid() ? std::min(to, now) : now});
        }
    }
    // Where a vehicle has no trip, the shifts that planned it and have begun.
    QHash<QString, QList<Trip>> plannedOf;
    for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
        const QDateTime from = moment(shift, "scheduled_start");
        const Json planned = shift.value("assigned_vehicle_ids", Json::array());
        if (!from.isValid() || from >= now || !planned.is_array()
            || stringAt(shift, "status") == QLatin1String("cancelled"))
            continue;
        for (const Json &vehicle : planned) {
            if (vehicle.is_string())
                plannedOf[vehicle.get<QString>()].append(
                    {stringAt(shift, "driver_id"), from,
                     std::min(moment(shift, "scheduled_end"), now)});
        }
    }
    // A purchase no trip or shift of its vehicle could hold (a demo laid on a Monday morning,
    // before the week's first use) is not laid.
    QList<Json> kept;
    bool dropped = false;
    for (const Json &event : backend.rows(QStringLiteral("fleet_usage_events"))) {
        const QString vehicle = stringAt(event, "vehicle_id");
        // Kept purchases stay even when their vehicle has no trip. For the others, an entry in
        // either map means at least one trip, since entries are made only by appending.
        if (keptIds.contains(stringAt(event, "id")) || tripsOf.contains(vehicle)
            || plannedOf.contains(vehicle))
            kept.append(event);
        else
            dropped = true;
    }
    // rewriteDemoRows can change rows but not remove them, so here the table is rebuilt directly.
    if (dropped) {
        Json all = Json::array();
        for (const Json &event : kept)
            all.push_back(event);
        backend.clearTable(QStringLiteral("fleet_usage_events"));
        if (!all.empty())
            backend.insertRows(QStringLiteral("fleet_usage_events"), all);
    }
    // Counts the purchases already placed on each trip, by vehicle and start time, as the rows are
    // visited in order.
    QHash<QString, int> fittedTo;
    rewriteDemoRows(backend, QStringLiteral("fleet_usage_events"), [&](Json &event) {
        if (keptIds.contains(stringAt(event, "id")))
            return false;
        const QDateTime laid = moment(event, "event_date");
        const QString vehicle = stringAt(event, "vehicle_id");
        // Planned shifts serve only vehicles with no trip at all. The list is a local copy, which
        // keeps the pointer to the best trip good until the row is done.
        const QList<Trip> trips
            = tripsOf.contains(vehicle) ? tripsOf.value(vehicle) : plannedOf.value(vehicle);
        if (!laid.isValid() || trips.isEmpty())
            return false;
        // The trip nearest the day it was laid for: fuel is bought on the road, by whoever
        // has the vehicle.
        const Trip *best = nullptr;
        qint64 bestDistance = 0;
        for (const Trip &trip : trips) {
            // Distance is measured to the start of the trip, and of two equally near the first in
            // the list wins.
            const qint64 distance = std::abs(trip.from.secsTo(laid));
            if (!best || distance < bestDistance) {
                best = &trip;
                bestDistance = distance;
            }
        }
        // Two logged on one trip are some minutes apart: no two purchases at one moment.
        const int earlier = fittedTo[vehicle + best->from.toString(Qt::ISODate)]++;
        // The first purchase falls in the middle of the trip and each further one 7 minutes later,
        // but none after its end. On a trip from 08:00 to 12:00 they are at 10:00, 10:07 and
        // 10:14.
        const QDateTime at
            = std::min(best->from.addSecs(std::max<qint64>(0, best->from.secsTo(best->to) / 2)
                                          + qint64(earlier) * 7 * 60),
                       best->to);
        const QString atText = demo_seed::isoUtc(at);
        const QString driver = best->driver;
        if (stringAt(event, "event_date") == atText && stringAt(event, "driver_id") == driver)
            return false;
        event["event_date"] = atText;
        event["driver_id"] = driver;
        return true;
    });
}

// Gives new completions the odometer reading of their day, then carries the latest completion of
// each plan over to the plan. It reads the same columns as the odometer settling and takes them as
// final.
void settleDemoMaintenanceReadings(LocalBackend &backend, const QSet<QString> &keptIds)
{
    // Each vehicle's settled readings, in the order taken.
    QHash<QString, QList<QPair<QDateTime, double>>> readingsOf;
    for (const DemoReadingColumn &column : kDemoReadingColumns) {
        for (const Json &row : backend.rows(QString::fromLatin1(column.table))) {
            const Json miles = row.value(column.miles, Json());
            const QDateTime at = demoReadingTime(row, column.at);
            if (miles.is_number() && at.isValid())
                readingsOf[stringAt(row, "vehicle_id")].append({at, miles.get<double>()});
        }
    }
    for (auto &list : readingsOf)
        std::stable_sort(list.begin(), list.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
    const QTimeZone london("Europe/London");
    // The odometer read on a day: the last reading by its end, else, before the first reading,
    // the first less a working week's distance for each day before it.
    const auto readingOn = [&](const QString &vehicle, const QDate &day) -> std::optional<double> {
        const QList<QPair<QDateTime, double>> list = readingsOf.value(vehicle);
        if (list.isEmpty() || !day.isValid())
            return std::nullopt;
        // The day ends at the next midnight in London, so a reading at 23:59 still belongs to it
        // and one at 00:00 does not.
        const QDateTime end(day.addDays(1), QTime(0, 0), london);
        std::optional<double> value;
        // The list is in time order, so the last match is the latest reading.
        for (const auto &reading : list) {
            if (reading.first < end)
                value = reading.second;
        }
        if (value)
            return value;
        // Reached only for days before the first reading. With 20,000 first read on 10 March, 5
        // March is five days earlier and gives 20,000 less 5 times 40, or 19,800, and never less
        // than 0.
        const qint64 days = day.daysTo(list.first().first.toTimeZone(london).date());
        return std::max(0.0, list.first().second - 40.0 * double(days));
    };
    struct Latest
    {
        QString date;
        double miles = 0;
    };
    QHash<QString, Latest> latestOf;
    for (const auto &[table, dateColumn, milesColumn] :
         {std::tuple{"pmi_completions", "inspection_date", "odometer_at_inspection"},
          std::tuple{"vehicle_maintenance_completions", "completed_date",
                     "odometer_at_completion"}}) {
        rewriteDemoRows(backend, QString::fromLatin1(table), [&](Json &row) {
            // Keeps the date part of what may be a full timestamp. In year, month, day order the
            // texts also compare as dates, which the choice of the latest completion below relies
            // on.
            const QString date = stringAt(row, dateColumn).left(10);
            bool changed = false;
            if (!keptIds.contains(stringAt(row, "id"))) {
                const std::optional<double> miles
                    = readingOn(stringAt(row, "vehicle_id"), QDate::fromString(date, Qt::ISODate));
                // Compares the rounded figure, as that is what gets stored. A completion that had
                // no reading is given one here.
                if (miles && row.value(milesColumn, Json()) != Json(std::round(*miles))) {
                    row[milesColumn] = std::round(*miles);
                    changed = true;
                }
            }
            const QString item = stringAt(row, "maintenance_item_id");
            const Json miles = row.value(milesColumn, Json());
            // Kept completions count too, though their own reading was left alone. Of two on the
            // same day the one visited later wins, and both tables feed the same map.
            if (!item.isEmpty() && miles.is_number()
                && (!latestOf.contains(item) || latestOf.value(item).date <= date))
                latestOf.insert(item, {date, miles.get<double>()});
            return changed;
        });
    }
    // A plan's last completion is its latest recorded one.
    rewriteDemoRows(backend, QStringLiteral("vehicle_maintenance_items"), [&](Json &item) {
        const auto latest = latestOf.constFind(stringAt(item, "id"));
        if (latest == latestOf.constEnd() || keptIds.contains(stringAt(item, "id")))
            return false;
        bool changed = false;
        if (stringAt(item, "last_completed_date").left(10) != latest->date) {
            item["last_completed_date"] = latest->date;
            changed = true;
        }
        // A plan that holds no mileage is not given one; only an existing figure is replaced.
        if (item.value("mileage_at_last_completion", Json()).is_number()
            && item["mileage_at_last_completion"] != Json(latest->miles)) {
            item["mileage_at_last_completion"] = latest->miles;
            changed = true;
        }
        return changed;
    });
}

// Finds one MOT date for each vehicle and writes it to the vehicle and to its MOT plans, so that
// the three places agree. A vehicle with neither a certificate nor a plan date is left as it is.
void settleDemoMotDates(LocalBackend &backend, const QDate &today, const QSet<QString> &keptIds)
{
    Q_UNUSED(today);
    QSet<QString> motTypes;
    for (const Json &type : backend.rows(QStringLiteral("vehicle_document_types"))) {
        if (stringAt(type, "type_key") == QLatin1String("mot_certificate"))
            motTypes.insert(stringAt(type, "id"));
    }
    // Each vehicle's MOT: its current certificate's (the latest to expire, should it hold two),
    // else its plan's.
    QHash<QString, QString> motOf;
    // Whether the chosen date came from a kept row, which decides below if it may change a kept
    // vehicle.
    QHash<QString, bool> motKept;
    for (const Json &document : backend.rows(QStringLiteral("vehicle_documents"))) {
        const QString status = stringAt(document, "status");
        const QString expiry = stringAt(document, "expiry_date").left(10);
        if (!motTypes.contains(stringAt(document, "document_type_id")) || expiry.isEmpty()
            || status == QLatin1String("superseded") || status == QLatin1String("archived")
            || !document.value("archived_at", Json()).is_null())
            continue;
        const QString vehicle = stringAt(document, "vehicle_id");
        // Dates in year, month, day order compare as text, so 2025-09-15 replaces 2025-03-01.
        if (!motOf.contains(vehicle) || motOf.value(vehicle) < expiry) {
            motOf.insert(vehicle, expiry);
            motKept.insert(vehicle, keptIds.contains(stringAt(document, "id")));
        }
    }
    for (const Json &item : backend.rows(QStringLiteral("vehicle_maintenance_items"))) {
        const QString vehicle = stringAt(item, "vehicle_id");
        const QString due = stringAt(item, "next_due_date").left(10);
        // A plan is used only where no date has been found yet, so a certificate always wins, and
        // of several plans the first with a due date.
        if (stringAt(item, "schedule_type") != QLatin1String("mot") || due.isEmpty()
            || motOf.contains(vehicle))
            continue;
        motOf.insert(vehicle, due);
        motKept.insert(vehicle, keptIds.contains(stringAt(item, "id")));
    }
    // A kept vehicle takes the date only from a kept certificate or plan; a newly laid one must
    // not alter it.
    rewriteDemoRows(backend, QStringLiteral("vehicles"), [&](Json &row) {
        const QString id = stringAt(row, "id");
        const auto found = motOf.constFind(id);
        if (found == motOf.constEnd() || stringAt(row, "mot_expiry") == found.value()
            || (keptIds.contains(id) && !motKept.value(id)))
            return false;
        row["mot_expiry"] = found.value();
        return true;
    });
    rewriteDemoRows(backend, QStringLiteral("vehicle_maintenance_items"), [&](Json &row) {
        const auto found = motOf.constFind(stringAt(row, "vehicle_id"));
        if (stringAt(row, "schedule_type") != QLatin1String("mot") || found == motOf.constEnd()
            || keptIds.contains(stringAt(row, "id"))
            || stringAt(row, "next_due_date") == found.value())
            return false;
        row["next_due_date"] = found.value();
        return true;
    });
}

// Cancels new shifts that overlap their driver's leave instead of deleting them. The checks for a
// free driver or vehicle pass over cancelled shifts, so that time opens up again.
void settleDemoShiftsOnLeave(LocalBackend &backend, const QDateTime &now,
                             const QSet<QString> &keptIds)
{
    const auto moment = [](const Json &row, const char *column) {
        return QDateTime::fromString(stringAt(row, column), Qt::ISODateWithMs);
    };
    // What was recorded on a shift keeps it: the story of those is for their areas to tell.
    QSet<QString> recorded;
    // Cancelling a shift with attendance, a check or a vehicle use would contradict what those
    // rows say took place.
    for (const char *table : {"attendance", "walkaround_checks", "shift_vehicle_usage"}) {
        for (const Json &row : backend.rows(QString::fromLatin1(table)))
            recorded.insert(stringAt(row, "shift_id"));
    }
    QList<Json> leave;
    for (const Json &request : backend.rows(QStringLiteral("driver_availability_requests"))) {
        if (demo_seed::leaveInEffect(request))
            leave.append(request);
    }
    rewriteDemoRows(backend, QStringLiteral("shifts"), [&](Json &shift) {
        const QString id = stringAt(shift, "id");
        if (keptIds.contains(id) || recorded.contains(id)
            || stringAt(shift, "status") == QLatin1String("cancelled"))
            return false;
        const QDateTime start = moment(shift, "scheduled_start");
        const QDateTime end = moment(shift, "scheduled_end");
        for (const Json &request : leave) {
            // Leave that merely touches the shift does not count. Leave from midnight on Tuesday
            // cancels a shift from 22:00 on Monday to 06:00, but not one that ends at midnight.
            if (stringAt(request, "driver_id") != stringAt(shift, "driver_id")
                || !(moment(request, "start_at") < end && start < moment(request, "end_at")))
                continue;
            // The shift is shown as cancelled when the leave was asked for. Without a readable
            // time, or with one still ahead, now is used, so no cancellation lies in the future.
            QDateTime asked = moment(request, "requested_at");
            if (!asked.isValid() || asked > now)
                asked = now;
            shift["status"] = "cancelled";
            shift["cancelled_at"] = demo_seed::isoUtc(asked);
            // The first matching leave in row order settles it, as a shift is cancelled only once.
            return true;
        }
        return false;
    });
}

} // namespace localbackend
