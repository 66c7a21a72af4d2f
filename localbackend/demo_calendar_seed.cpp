/*
 * Lays one coloured job type and a run of coming driver shifts for the first company that has both
 * a driver and a depot. Control goes from the company search, through the job type, to a walk over
 * the days ahead, where each shift gets an id made from its own day. The backend's rows are the
 * only state kept between starts: what an earlier start laid is found there and left alone, so a
 * repeat run adds just what is missing. The companies, memberships, profiles and depots must be in
 * the backend first.
 */
#include "localbackend/demo_calendar_seed.h"

#include <QTimeZone>
#include <QUuid>
#include <algorithm>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"

namespace localbackend {

namespace {

// The ids of the rows laid here are derived from this value. With another value, shifts laid by an
// earlier start would no longer be recognised by their id.
const QUuid kCalendarSeedSpace = QUuid::fromString(u"4d2b9e71-8c3f-4a65-b0d7-92e1f6a3c58b");

struct CalendarSeedDriver
{
    QString id;
    QString name;
};

// The job types the calendar colours the demo shifts with.
const char *const kCalendarSeedColouredJob = "Airport transfer";
const char *const kCalendarSeedPlainJob = "School run";

void seedCalendarJobType(LocalBackend &backend, const QString &companyId, const QDate &today)
{
    // The lookup goes by name because the id is made from today's date: a check by id would miss
    // yesterday's row and add the job type again each day.
    for (const Json &row : backend.rows(QStringLiteral("shift_note_presets"))) {
        if (platform::json::stringAt(row, "company_id") == companyId
            && platform::json::stringAt(row, "name") == QLatin1String(kCalendarSeedColouredJob))
            return;
    }
    backend.insertRows(QStringLiteral("shift_note_presets"),
                       Json{{"id", demo_seed::dayId(kCalendarSeedSpace, today, "job-type")},
                            {"company_id", companyId},
                            {"name", kCalendarSeedColouredJob},
                            {"note_key", "airport_transfer"},
                            {"active", true},
                            {"display_order", 20},
                            {"calendar_color", "#7C3AED"}});
}

// Shifts on the days after today to the end of the week or the month, whichever is later, so
// that today's board keeps only its own shifts and the week and month views have days to show.
void seedCalendarShifts(LocalBackend &backend, const QDate &today, const QString &companyId,
                        const QList<CalendarSeedDriver> &drivers, const Json &depot)
{
    const QTimeZone london("Europe/London");
    // Weeks end on Sunday: a Wednesday (3) adds 4 days, a Sunday (7) none. On Thursday the 30th of
    // a 31-day month the shifts therefore run past the month's end to Sunday the 2nd.
    const QDate weekEnd = today.addDays(7 - today.dayOfWeek());
    const QDate monthEnd(today.year(), today.month(), today.daysInMonth());
    const QDate last = std::max(weekEnd, monthEnd);
    int laid = 0;
    for (QDate day = today.addDays(1); day <= last; day = day.addDays(1)) {
        // Sundays get no shift and do not move the driver rotation on, since `laid` stays as it
        // is.
        if (day.dayOfWeek() == 7)
            continue;
        const bool thisWeek = day <= weekEnd;
        const int count = thisWeek ? 2 : 1;
        for (int slot = 0; slot < count; ++slot) {
            // The id comes from the shift's own day, not from today, so a start on any earlier
            // date arrives at the same id and leaves the existing shift as it stands.
            const QString id = demo_seed::dayId(kCalendarSeedSpace, day,
                                                slot == 0 ? "early-shift" : "late-shift");
            if (demo_seed::hasRow(backend, QStringLiteral("shifts"), id))
                continue;
            // The early shift runs 06:30 to 14:30 and the late one 11:00 to 19:00, so they overlap
            // and one driver cannot take both.
            const QDateTime start(day, slot == 0 ? QTime(6, 30) : QTime(11, 0), london);
            // The next driver in turn who is free then: none on two shifts at once, none on
            // leave. A day the rota fills has no calendar shift in that slot.
            const CalendarSeedDriver *free = nullptr;
            // With three drivers, the first day's search begins at driver 0 for the early slot and
            // 1 for the late one; `laid` is then 2, so the next day begins at 2 and wraps to 0.
            for (qsizetype n = 0; n < drivers.size() && free == nullptr; ++n) {
                const CalendarSeedDriver &candidate
                    = drivers.at((laid + slot + n) % drivers.size());
                if (demo_seed::driverIsFree(backend, candidate.id, start, start.addSecs(8 * 3600)))
                    free = &candidate;
            }
            if (free == nullptr)
                continue;
            const CalendarSeedDriver &driver = *free;
            const Json home = demo_seed::homeDepotOf(backend, driver.id, depot);
            // Alternates by date and slot: on the 14th the early shift is coloured and the late
            // one plain, on the 15th the other way round.
            const bool coloured = (day.day() + slot) % 2 == 0;
            backend.insertRows(
                QStringLiteral("shifts"),
                Json{{"id", id},
                     {"company_id", companyId},
                     {"driver_id", driver.id},
                     {"driver_name_snapshot", driver.name},
                     {"depot_id", home.value("id", Json())},
                     {"depot_name_snapshot", home.value("name", Json())},
                     {"scheduled_start", demo_seed::isoUtc(start)},
                     {"scheduled_end", demo_seed::isoUtc(start.addSecs(8 * 3600))},
                     {"break_minutes", 30},
                     {"status", "scheduled"},
                     {"notes", coloured ? kCalendarSeedColouredJob : kCalendarSeedPlainJob}});
        }
        // Counts the slots offered, not the rows inserted, so slots already filled or left without
        // a driver still move the rotation on.
        laid += count;
    }
}

} // namespace

// Seeds a single company and stops. Companies lacking a driver or a depot are passed over, and
// when none qualifies nothing is laid.
void seedDemoCalendar(LocalBackend &backend, const QDate &today)
{
    // The demo workplace: the first company with drivers and a depot.
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString companyId = platform::json::stringAt(company, "id");
        QList<CalendarSeedDriver> drivers;
        for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
            if (platform::json::stringAt(membership, "company_id") != companyId
                || platform::json::stringAt(membership, "role") != QLatin1String("driver"))
                continue;
            const QString userId = platform::json::stringAt(membership, "user_id");
            const Json profile
                = demo_seed::firstRowWhere(backend, QStringLiteral("profiles"), "id", userId);
            drivers.append({userId, platform::json::stringAt(profile, "display_name")});
        }
        const Json depot
            = demo_seed::firstRowWhere(backend, QStringLiteral("depots"), "company_id", companyId);
        if (drivers.isEmpty() || depot.is_null())
            continue;
        seedCalendarJobType(backend, companyId, today);
        seedCalendarShifts(backend, today, companyId, drivers, depot);
        return;
    }
}

} // namespace localbackend
