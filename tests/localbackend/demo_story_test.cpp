#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <algorithm>
#include <gtest/gtest.h>

#include "localbackend/demo_backend.h"
#include "localbackend/demo_seed.h"
#include "localbackend/functions/functions.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace demo_story_test {

using localbackend::LocalBackend;
using platform::json::stringAt;

const QTimeZone &storyLondon()
{
    static const QTimeZone zone("Europe/London");
    return zone;
}

QDateTime storyMoment(const Json &row, const char *column)
{
    const QString text = stringAt(row, column);
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs);
}

QString storyRowName(const QString &table, const Json &row)
{
    return table + QLatin1Char(' ') + stringAt(row, "id");
}

// The moments a row may hold ahead of now: what is planned, due or valid until; every other
// moment a row holds is one that has happened.
bool storyMayBeAhead(const QString &column)
{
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

// A demo laid afresh on a backend whose clock reads the start time.
class StoryDemo
{
public:
    explicit StoryDemo(const QDateTime &now)
        : m_now(now)
    {
        localbackend::LocalBackendOptions options = localbackend::LocalBackendOptions::generated();
        options.passwordHashIterations = 1000;
        options.clock = [now] { return now; };
        m_backend = std::make_unique<LocalBackend>(std::move(options));
        localbackend::functions::registerAll(*m_backend);
        const QDate today = now.toTimeZone(storyLondon()).date();
        localbackend::seedDemoWorkplace(*m_backend, today, QStringLiteral("office pass 1"),
                                        QStringLiteral("driver pass 1"));
        localbackend::DemoBackend::seedAreas(*m_backend, today);
    }

    LocalBackend &backend() { return *m_backend; }
    const QDateTime &now() const { return m_now; }
    QDate today() const { return m_now.toTimeZone(storyLondon()).date(); }

private:
    QDateTime m_now;
    std::unique_ptr<LocalBackend> m_backend;
};

// What has happened is before now.
QStringList storyEventsAhead(StoryDemo &demo)
{
    QStringList faults;
    for (const localbackend::TableSchema &table : demo.backend().schema().tables()) {
        for (const localbackend::Column &column : table.columns) {
            if (column.type != localbackend::ColumnType::Timestamptz
                || storyMayBeAhead(column.name))
                continue;
            for (const Json &row : demo.backend().rows(table.name)) {
                const QDateTime at = storyMoment(row, column.name.toUtf8().constData());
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
    QString what;
};

// Each vehicle's odometer readings, in the order they were taken.
QHash<QString, QList<StoryReading>> storyReadings(StoryDemo &demo)
{
    QHash<QString, QList<StoryReading>> readings;
    const auto take = [&](const QString &table, const Json &row, const char *vehicleColumn,
                          const char *milesColumn, const char *atColumn) {
        const Json miles = row.value(milesColumn, Json());
        const QDateTime at = storyMoment(row, atColumn);
        if (!miles.is_number() || !at.isValid())
            return;
        readings[stringAt(row, vehicleColumn)].append(
            {at, miles.get<double>(),
             storyRowName(table, row) + QLatin1Char('.') + QLatin1String(milesColumn)});
    };
    LocalBackend &backend = demo.backend();
    for (const Json &row : backend.rows(QStringLiteral("walkaround_checks"))) {
        take(QStringLiteral("walkaround_checks"), row, "vehicle_id", "mileage",
             row.contains("submitted_at") && !row["submitted_at"].is_null() ? "submitted_at"
                                                                            : "started_at");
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
        take(QStringLiteral("fleet_usage_events"), row, "vehicle_id", "odometer", "occurred_at");
    for (const Json &row : backend.rows(QStringLiteral("vehicle_mileage_history")))
        take(QStringLiteral("vehicle_mileage_history"), row, "vehicle_id", "mileage",
             "recorded_at");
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
    const QHash<QString, QList<StoryReading>> readings = storyReadings(demo);
    for (const Json &vehicle : demo.backend().rows(QStringLiteral("vehicles"))) {
        const QString registration = stringAt(vehicle, "registration");
        const QList<StoryReading> list = readings.value(stringAt(vehicle, "id"));
        for (qsizetype i = 1; i < list.size(); ++i) {
            if (list.at(i).miles < list.at(i - 1).miles)
                faults.append(QStringLiteral("%1: %2 (%3) after %4 (%5)")
                                  .arg(registration, list.at(i).what)
                                  .arg(list.at(i).miles)
                                  .arg(list.at(i - 1).what)
                                  .arg(list.at(i - 1).miles));
            else if (list.at(i).miles - list.at(i - 1).miles > 1000)
                faults.append(QStringLiteral("%1: %2 jumps %3 mi")
                                  .arg(registration, list.at(i).what)
                                  .arg(list.at(i).miles - list.at(i - 1).miles));
        }
        const Json latest = vehicle.value("latest_mileage", Json());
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
    QSet<QString> motTypes;
    for (const Json &type : backend.rows(QStringLiteral("vehicle_document_types"))) {
        if (stringAt(type, "type_key") == QLatin1String("mot_certificate"))
            motTypes.insert(stringAt(type, "id"));
    }
    for (const Json &vehicle : backend.rows(QStringLiteral("vehicles"))) {
        const QString id = stringAt(vehicle, "id");
        const QString registration = stringAt(vehicle, "registration");
        const QDate recorded = QDate::fromString(stringAt(vehicle, "mot_expiry"), Qt::ISODate);
        for (const Json &document : backend.rows(QStringLiteral("vehicle_documents"))) {
            const QString status = stringAt(document, "status");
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
    QString status;
};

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
    shifts.erase(std::remove_if(shifts.begin(), shifts.end(),
                                [](const StoryShift &shift) {
                                    return shift.status == QLatin1String("cancelled")
                                        || shift.driver.isEmpty();
                                }),
                 shifts.end());
    for (qsizetype i = 0; i < shifts.size(); ++i) {
        for (qsizetype j = i + 1; j < shifts.size(); ++j) {
            const StoryShift &a = shifts.at(i);
            const StoryShift &b = shifts.at(j);
            if (a.driver == b.driver && a.start < b.end && b.start < a.end)
                faults.append(storyShiftName(a) + QStringLiteral(" overlaps ") + storyShiftName(b));
        }
    }
    for (const Json &request :
         demo.backend().rows(QStringLiteral("driver_availability_requests"))) {
        const QString status = stringAt(request, "status");
        if (status != QLatin1String("approved") && status != QLatin1String("recorded_by_office"))
            continue;
        const QDateTime from = storyMoment(request, "start_at");
        const QDateTime to = storyMoment(request, "end_at");
        for (const StoryShift &shift : shifts) {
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
        if ((status == QLatin1String("onShift") || status == QLatin1String("late")) && !clockedIn)
            faults.append(name + QStringLiteral(" is on shift without a clock-in"));
        if (status == QLatin1String("missed") && !(start.isValid() && start < demo.now()))
            faults.append(name + QStringLiteral(" is missed before it starts"));
        if (clockedIn && start.isValid() && start > demo.now().addSecs(3600))
            faults.append(name + QStringLiteral(" clocked in over an hour before the shift"));
    }
    for (const Json &row : demo.backend().rows(QStringLiteral("shifts"))) {
        const StoryShift shift = shifts.value(stringAt(row, "id"));
        const bool cancelled = storyMoment(row, "cancelled_at").isValid();
        if (cancelled != (shift.status == QLatin1String("cancelled")))
            faults.append(storyShiftName(shift) + QStringLiteral(" is ") + shift.status
                          + (cancelled ? QStringLiteral(" though cancelled")
                                       : QStringLiteral(" though never cancelled")));
        if (shift.status == QLatin1String("completed")
            && !storyMoment(attendanceOf.value(shift.id), "actual_end").isValid())
            faults.append(storyShiftName(shift)
                          + QStringLiteral(" is completed without a clock-out"));
        if (shift.start > demo.now() && attendanceOf.contains(shift.id)
            && storyMoment(attendanceOf.value(shift.id), "actual_start").isValid()
            && shift.start > demo.now().addSecs(3600))
            faults.append(storyShiftName(shift) + QStringLiteral(" ahead has a clock-in"));
        if (shift.start > demo.now() && shift.status != QLatin1String("scheduled")
            && shift.status != QLatin1String("cancelled"))
            faults.append(storyShiftName(shift) + QStringLiteral(" ahead is ") + shift.status);
    }
    return faults;
}

struct StoryStart
{
    const char *name;
    QDateTime at;
};

// Wall-clock moments in London: a working Wednesday through the day, a Monday (the week's
// first), and the two Sundays the clocks change.
QList<StoryStart> storyStarts()
{
    const QTimeZone &london = storyLondon();
    return {
        {"JustAfterMidnight", QDateTime(QDate(2026, 12, 16), QTime(0, 5), london)},
        {"EarlyMorning", QDateTime(QDate(2026, 12, 16), QTime(5, 40), london)},
        {"Midday", QDateTime(QDate(2026, 12, 16), QTime(12, 0), london)},
        {"LateEvening", QDateTime(QDate(2026, 12, 16), QTime(23, 20), london)},
        {"MondayMorning", QDateTime(QDate(2026, 12, 14), QTime(6, 20), london)},
        {"ClocksGoForward", QDateTime(QDate(2027, 3, 28), QTime(3, 10), london)},
        {"ClocksGoBack", QDateTime(QDate(2026, 10, 25), QTime(1, 30), QTimeZone::utc())},
    };
}

class DemoStory : public ::testing::TestWithParam<int>
{ };

TEST_P(DemoStory, EveryRecordOfAFreshDemoAgreesWithTheOthersAndWithNow)
{
    const StoryStart start = storyStarts().at(GetParam());
    SCOPED_TRACE(start.at.toTimeZone(storyLondon()).toString(Qt::ISODate).toStdString());
    StoryDemo demo(start.at.toUTC());
    const auto expectNone = [](const char *what, const QStringList &faults) {
        EXPECT_TRUE(faults.isEmpty())
            << what << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    };
    expectNone("happened after now", storyEventsAhead(demo));
    expectNone("odometers", storyOdometerFaults(demo));
    expectNone("MOT dates", storyMotFaults(demo));
    expectNone("rota", storyRotaFaults(demo));
    expectNone("statuses", storyStatusFaults(demo));
}

INSTANTIATE_TEST_SUITE_P(StartedAt, DemoStory, ::testing::Range(0, int(storyStarts().size())),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(storyStarts().at(info.param).name);
                         });

} // namespace demo_story_test
