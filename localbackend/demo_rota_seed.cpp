/*
 * Lays out the demo's planned rota around the current week: job types, shift templates, a draft
 * for next week and a few special shifts for this one. seedDemoRota first looks for this week's
 * rota row, which names the workplace; without it nothing is laid, so that row has to exist
 * beforehand. It then gathers the drivers with their depots, and its shifts pass through the local
 * function lay, which fills in the columns they share. Ids come from the week's Monday, and next
 * week's row doubles as the mark that the week is done.
 */
#include "localbackend/demo_rota_seed.h"

#include <QDateTime>
#include <QTimeZone>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"

namespace localbackend {

namespace {

// The rota's own id space: its rows never collide with another area's.
const QUuid kDemoRotaSpace = QUuid(QStringLiteral("{5b7d3e2a-91c4-4f0e-b8a6-2d4c6e8f0a13}"));

// Turns a London clock time into the UTC text the rows hold: 06:00 is stored as 05:00 in summer
// and as 06:00 in winter. The zone is fixed here, not read from the workplace.
QString demoRotaAt(const QDate &day, int hour, int minute = 0)
{
    return demo_seed::isoUtc(
        QDateTime(day, QTime(hour, minute), QTimeZone(QByteArrayLiteral("Europe/London"))));
}

// Two shift templates for the template tools, laid once per workplace: an early trunk at the
// drivers' depot, and an old late shift since put aside.
void seedDemoShiftTemplates(LocalBackend &backend, const QString &companyId, const QString &depotId,
                            const QString &depotName)
{
    using platform::json::stringAt;
    // One template of whatever name stops both from being laid. The rows are given no id here, so
    // this search is what keeps them from doubling.
    for (const Json &row : backend.rows(QStringLiteral("shift_templates"))) {
        if (stringAt(row, "company_id") == companyId)
            return;
    }
    // Clock times without a date. The 30 non-working minutes match the span from 10:00 to 10:30
    // and have to change with it.
    Json early{{"company_id", companyId},
               {"name", "Early trunk"},
               {"start_time", "06:00:00"},
               {"end_time", "14:00:00"},
               {"break_minutes", 45},
               {"notes", "Trunking"},
               {"non_working_start_time", "10:00:00"},
               {"non_working_end_time", "10:30:00"},
               {"non_working_minutes", 30},
               {"active", true}};
    // Without a known depot the template leaves both columns out instead of storing empty text.
    if (!depotId.isEmpty()) {
        early["depot_id"] = depotId;
        early["depot_name_snapshot"] = depotName;
    }
    backend.insertRows(QStringLiteral("shift_templates"), early);
    backend.insertRows(QStringLiteral("shift_templates"),
                       Json{{"company_id", companyId},
                            {"name", "Late multi-drop"},
                            {"start_time", "13:00:00"},
                            {"end_time", "21:00:00"},
                            {"break_minutes", 30},
                            {"notes", "Multi-drop"},
                            {"active", false}});
}

} // namespace

// Runs its full course once per week, since the ids hang on Monday's date. The job types are laid
// before the drivers are counted, so they can appear in a workplace with too few drivers for the
// rest.
void seedDemoRota(LocalBackend &backend, const QDate &today)
{
    using platform::json::stringAt;
    // The demo workplace is the one whose week the workplace seed published.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const Json thisWeek = demo_seed::firstRowWhere(backend, QStringLiteral("rota_weeks"),
                                                   "week_start_date", monday.toString(Qt::ISODate));
    if (thisWeek.is_null())
        return;
    const QString companyId = stringAt(thisWeek, "company_id");
    const QString nextWeekId = demo_seed::dayId(kDemoRotaSpace, monday, "next-week");
    // This row is stored only after the drivers have been counted, so a workplace with too few of
    // them is tried again on a later call.
    if (demo_seed::hasRow(backend, QStringLiteral("rota_weeks"), nextWeekId))
        return;

    // Three job types, two of them with their own colour on the calendar.
    const struct
    {
        const char *name;
        const char *key;
        const char *color;
    } jobTypes[] = {{"Trunking", "trunking", "#2563EB"},
                    {"Multi-drop", "multi_drop", "#9333EA"},
                    {"Yard shunting", "yard_shunting", nullptr}};
    // Goes up only for a type that is laid: if Trunking is there already, Multi-drop gets 1.
    int order = 1;
    for (const auto &jobType : jobTypes) {
        // Matched by name alone, so an existing preset keeps its own key and colour.
        if (!demo_seed::firstRowWhere(backend, QStringLiteral("shift_note_presets"), "name",
                                      QString::fromLatin1(jobType.name))
                 .is_null())
            continue;
        Json row{{"id", demo_seed::dayId(kDemoRotaSpace, monday, jobType.key)},
                 {"company_id", companyId},
                 {"name", jobType.name},
                 {"note_key", jobType.key},
                 {"display_order", order++}};
        if (jobType.color != nullptr)
            row["calendar_color"] = jobType.color;
        backend.insertRows(QStringLiteral("shift_note_presets"), row);
    }

    struct DemoRotaDriver
    {
        QString id;
        QString name;
        QString depotId;
        QString depotName;
    };
    QList<DemoRotaDriver> drivers;
    for (const Json &profile : backend.rows(QStringLiteral("company_user_profiles"))) {
        if (stringAt(profile, "company_id") != companyId
            || stringAt(profile, "role") != QLatin1String("driver"))
            continue;
        DemoRotaDriver driver{
            stringAt(profile, "user_id"), stringAt(profile, "display_name"), {}, {}};
        // Each driver's home depot, else their depot as this week's shifts give it.
        const Json own
            = demo_seed::firstRowWhere(backend, QStringLiteral("shifts"), "driver_id", driver.id);
        // The fallback depot comes from the first shift row found for the driver, and is null when
        // the driver has no shift.
        const Json home = demo_seed::homeDepotOf(
            backend, driver.id,
            own.is_null() ? Json()
                          : Json{{"id", own.value("depot_id", Json())},
                                 {"name", own.value("depot_name_snapshot", Json())}});
        driver.depotId = stringAt(home, "id");
        driver.depotName = stringAt(home, "name");
        drivers.append(driver);
    }
    // The shifts below reach as far as drivers.at(3), so fewer than four would read past the list.
    if (drivers.size() < 4)
        return;
    seedDemoShiftTemplates(backend, companyId, drivers.first().depotId, drivers.first().depotName);

    // Next week is still a draft, planned but not yet shown to drivers.
    backend.insertRows(QStringLiteral("rota_weeks"),
                       Json{{"id", nextWeekId},
                            {"company_id", companyId},
                            {"week_start_date", monday.addDays(7).toString(Qt::ISODate)},
                            {"published", false}});
    // Numbers the shifts in the order they are laid and goes into their ids, so a new call to lay
    // in the middle changes the ids after it.
    int serial = 0;
    const QString plannedAt = demoRotaAt(monday.addDays(-3), 15);
    // Completes a row and stores it. A row that comes without a kind becomes a timed shift at the
    // driver's depot; one that brings its own, such as a standby, keeps it and gets no depot.
    const auto lay = [&](const QString &weekId, const DemoRotaDriver &driver, Json row) {
        const QByteArray name = "shift-" + QByteArray::number(serial++);
        row["id"] = demo_seed::dayId(kDemoRotaSpace, monday, name.constData());
        row["company_id"] = companyId;
        row["driver_id"] = driver.id;
        row["driver_name_snapshot"] = driver.name;
        row["rota_week_id"] = weekId;
        // Planned the Friday before this week, as the office made the published week.
        row["created_at"] = plannedAt;
        row["updated_at"] = plannedAt;
        if (!row.contains("kind")) {
            row["kind"] = "timed";
            if (!driver.depotId.isEmpty()) {
                row["depot_id"] = driver.depotId;
                row["depot_name_snapshot"] = driver.depotName;
            }
        }
        backend.insertRows(QStringLiteral("shifts"), row);
    };
    const QDate next = monday.addDays(7);
    for (int d = 0; d < 5; ++d) {
        for (int i = 0; i < drivers.size(); ++i) {
            // Gives each driver time off that moves with their position: the first is off on
            // Thursday, the fourth on Monday and Friday. Four drivers get 15 shifts out of a
            // possible 20.
            if ((i + d) % 4 == 3)
                continue;
            // A driver keeps to early or late shifts for the whole week, so nobody goes from a
            // 21:00 finish to a 06:00 start.
            const bool early = i % 2 == 0;
            // The same names as the job types laid above, so the notes match a preset.
            const char *jobType
                = i % 3 == 0 ? "Trunking" : (i % 3 == 1 ? "Multi-drop" : "Yard shunting");
            lay(nextWeekId, drivers.at(i),
                Json{{"scheduled_start", demoRotaAt(next.addDays(d), early ? 6 : 13)},
                     {"scheduled_end", demoRotaAt(next.addDays(d), early ? 14 : 21)},
                     {"break_minutes", 45},
                     {"notes", jobType}});
        }
    }
    // A night trunk from Saturday 22:00 to 06:00, and a cancelled shift, both this week.
    const QString thisWeekId = stringAt(thisWeek, "id");
    // Given to a driver with nothing else from the evening before it (a day's rest after a late
    // shift), nor on leave: a trunk straight after a late shift would be two shifts at once.
    const DemoRotaDriver *nightDriver = nullptr;
    // Read back from the stored text, so the search works on the same instants as the row laid
    // below.
    const QDateTime nightStart
        = QDateTime::fromString(demoRotaAt(monday.addDays(5), 22), Qt::ISODateWithMs);
    const QDateTime nightEnd
        = QDateTime::fromString(demoRotaAt(monday.addDays(6), 6), Qt::ISODateWithMs);
    // Begins at 1, so the first driver is not considered. The window is eleven hours wider on both
    // sides, from Saturday 11:00 to Sunday 17:00: a late shift ending on Friday at 21:00 leaves
    // the driver free, one on Saturday does not.
    for (qsizetype n = 1; n < drivers.size() && nightDriver == nullptr; ++n) {
        if (demo_seed::driverIsFree(backend, drivers.at(n).id, nightStart.addSecs(-11 * 3600),
                                    nightEnd.addSecs(11 * 3600)))
            nightDriver = &drivers.at(n);
    }
    // With nobody free the night trunk is left out. The pointer leads into the drivers list, so
    // the list must not change between the search and this call.
    if (nightDriver)
        lay(thisWeekId, *nightDriver,
            Json{{"scheduled_start", demoRotaAt(monday.addDays(5), 22)},
                 {"scheduled_end", demoRotaAt(monday.addDays(6), 6)},
                 {"break_minutes", 30},
                 {"notes", "Trunking"},
                 {"non_working_start", demoRotaAt(monday.addDays(6), 2)},
                 {"non_working_end", demoRotaAt(monday.addDays(6), 2, 30)},
                 {"non_working_minutes", 30}});
    // Brings no kind, so lay treats it as a timed shift with a depot. It is cancelled on the
    // Sunday before the week, two days after it was planned, which keeps its dates in order.
    lay(thisWeekId, drivers.at(2),
        Json{{"scheduled_start", demoRotaAt(monday.addDays(6), 8)},
             {"scheduled_end", demoRotaAt(monday.addDays(6), 16)},
             {"break_minutes", 30},
             {"status", "cancelled"},
             {"cancelled_at", demoRotaAt(monday.addDays(-1), 11)},
             {"cancellation_reason", "Customer moved the delivery"}});
    // Two standbys: one the driver has confirmed, one still waiting.
    lay(thisWeekId, drivers.at(3),
        Json{{"scheduled_start", demoRotaAt(monday.addDays(5), 6)},
             {"scheduled_end", demoRotaAt(monday.addDays(5), 6, 15)},
             {"kind", "standby"},
             {"standby_period", "morning"},
             {"standby_confirmed_at", demoRotaAt(monday.addDays(-1), 18)}});
    // Leaving out standby_confirmed_at is what marks this one as still waiting.
    lay(thisWeekId, drivers.at(0),
        Json{{"scheduled_start", demoRotaAt(monday.addDays(6), 14)},
             {"scheduled_end", demoRotaAt(monday.addDays(6), 14, 15)},
             {"kind", "standby"},
             {"standby_period", "afternoon"}});
}

} // namespace localbackend
