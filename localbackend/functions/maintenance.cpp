/*
 * Answers the maintenance calls of a workplace: schedules for its vehicles, their completions and
 * inspections, repair providers, settings, and counts for a dashboard. Each handler first finds
 * the caller's workplace, then reads or changes rows of that workplace through the backend, and
 * refuses by way of refuse when input or a record does not fit. A schedule's status is worked out
 * when it is read, from its due day, its due reading and the vehicle's latest reading, and the
 * result is put into the answer rather than written back. Completing a schedule stores a
 * completion row first and then moves the schedule on.
 */
#include "localbackend/functions/maintenance.h"

#include <QDate>
#include <QHash>
#include <algorithm>

#include "localbackend/functions/caller_workplace.h"
#include "platform/json/json.h"

namespace localbackend::functions {

namespace maintenance_functions_detail {

using namespace workplace;

// Table names in the backend. Vehicles and repairs are only read here; the other five tables are
// also written.
const QString kItems = QStringLiteral("vehicle_maintenance_items");
const QString kVehicles = QStringLiteral("vehicles");
const QString kCompletions = QStringLiteral("vehicle_maintenance_completions");
const QString kPmiCompletions = QStringLiteral("pmi_completions");
const QString kProviders = QStringLiteral("external_repair_providers");
const QString kSettings = QStringLiteral("maintenance_settings");
const QString kRepairs = QStringLiteral("vehicle_repairs");

// Either sign is enough: a set archived_at or a stored status of "archived". Code that restores a
// row has to clear both, or the row still counts as archived.
bool isArchived(const Json &row)
{
    return !row.value("archived_at", Json()).is_null()
        || platform::json::stringAt(row, "status") == QLatin1String("archived");
}

// Gives nullopt for a missing key, a null or a text, so callers can tell "no value" from 0. A
// number with a fraction is cut toward zero, for example 1200.9 becomes 1200.
std::optional<qint64> wholeAt(const Json &row, const char *key)
{
    const auto found = row.find(key);
    if (found == row.end() || !found->is_number())
        return std::nullopt;
    return found->is_number_integer() ? found->get<qint64>() : qint64(found->get<double>());
}

// Only the first ten characters are parsed, so a full timestamp works as well as a plain date.
// Text that is no ISO date gives an invalid QDate, which callers must test before comparing.
QDate dayAt(const Json &row, const char *key)
{
    return QDate::fromString(platform::json::stringAt(row, key).left(10), Qt::ISODate);
}

// The day is taken in UTC from the backend's own clock, so due days turn over at UTC midnight
// whatever the local time zone is.
QDate today(const LocalBackend &backend)
{
    return backend.now().toUTC().date();
}

// Copies the parameter into the row's column: present keys only, null clears.
void setFromParam(Json &row, const RpcCall &call, const char *param, const char *column)
{
    const auto found = call.params.find(param);
    if (found != call.params.end())
        row[column] = *found;
}

// The status the hosted plan derives on every read: archived; overdue past the due day or the
// due reading; due soon within the reminder days or mileage; otherwise current.
QString derivedStatus(const Json &item, const QDate &day, std::optional<qint64> vehicleMileage)
{
    // The order of the tests is the precedence. An archived schedule never shows as overdue, and
    // one that is past its due day but also inside the reminder window answers overdue, not due
    // soon.
    if (isArchived(item))
        return QStringLiteral("archived");
    const QDate due = dayAt(item, "next_due_date");
    // next_due_mileage wins; mileage_due is read only when the first holds no number.
    // pmiDashboardMetrics picks the due reading in the same way, so the two must change together.
    std::optional<qint64> dueMileage = wholeAt(item, "next_due_mileage");
    if (!dueMileage)
        dueMileage = wholeAt(item, "mileage_due");
    // The day and the reading differ at the limit: a schedule due today is not yet overdue, while
    // a reading equal to the due reading already is. A due reading counts only when the vehicle's
    // own reading is known.
    if ((due.isValid() && due < day)
        || (dueMileage && vehicleMileage && *vehicleMileage >= *dueMileage))
        return QStringLiteral("overdue");
    // With a due reading of 50000 and a reminder of 500, a vehicle at 49499 is current, at 49500
    // due soon and at 50000 overdue. Without a reminder mileage the 0 leaves no early warning by
    // reading, since a gap of 0 has already answered overdue. Without reminder days the window is
    // 30 days, the thirtieth included.
    const qint64 reminderDays = wholeAt(item, "reminder_days").value_or(30);
    const qint64 reminderMileage = wholeAt(item, "reminder_mileage").value_or(0);
    if ((due.isValid() && day.daysTo(due) <= reminderDays)
        || (dueMileage && vehicleMileage && *dueMileage - *vehicleMileage <= reminderMileage))
        return QStringLiteral("due_soon");
    return QStringLiteral("current");
}

// The latest reading of each vehicle, read once for a whole list.
QHash<QString, std::optional<qint64>> vehicleMileages(const LocalBackend &backend)
{
    // Takes in the vehicles of every workplace. That does not widen an answer, because callers
    // look up only the vehicle ids of schedules they have already narrowed to one workplace.
    QHash<QString, std::optional<qint64>> mileages;
    for (const Json &vehicle : backend.rows(kVehicles))
        mileages.insert(platform::json::stringAt(vehicle, "id"),
                        wholeAt(vehicle, "latest_mileage"));
    return mileages;
}

// Works on its own copy of the schedule and overwrites the status in it, so the stored row keeps
// whatever status it had.
Json withStatus(const LocalBackend &backend, Json item,
                const QHash<QString, std::optional<qint64>> &mileages)
{
    // A vehicle missing from the table gives the hash's default, an empty optional, the same as a
    // vehicle without a reading. Such a schedule is then judged by its due day alone.
    const std::optional<qint64> mileage
        = mileages.value(platform::json::stringAt(item, "vehicle_id"));
    item["status"] = derivedStatus(item, today(backend), mileage);
    return item;
}

// For answers with a single schedule. It reads the whole vehicle table on each call, so loops over
// many schedules should build the table once and use the other overload.
Json withStatus(const LocalBackend &backend, Json item)
{
    return withStatus(backend, std::move(item), vehicleMileages(backend));
}

// Finds a schedule by id among the workplace's own rows. An id from another workplace gets the
// same "not found" as an id that does not exist. There is no return after refuse, so refuse has to
// end the call.
Json companyItem(const RpcCall &call, const QString &companyId, const QString &itemId)
{
    for (const Json &row : companyRows(*call.backend, kItems, companyId)) {
        if (platform::json::stringAt(row, "id") == itemId)
            return row;
    }
    refuse(QStringLiteral("Maintenance item not found."), "P0002");
}

// Starts from an explicit empty array, so a list without rows answers [] and not null.
Json arrayOf(const QList<Json> &rows)
{
    Json answer = Json::array();
    for (const Json &row : rows)
        answer.push_back(row);
    return answer;
}

// Derives the status of each schedule before filtering, then sorts what is left. The filters add
// up: a row must pass the vehicle, the status and the archive test, and an empty vehicle or status
// parameter filters nothing.
Json listItems(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString vehicleId = textParam(call, "p_vehicle_id");
    const QString status = textParam(call, "p_status");
    const bool includeArchived = flagParam(call, "p_include_archived").value_or(false);
    QList<Json> rows;
    const QHash<QString, std::optional<qint64>> mileages = vehicleMileages(*call.backend);
    // Only the caller's workplace: companyRows filters by company before anything else.
    for (const Json &stored : companyRows(*call.backend, kItems, companyId)) {
        const Json row = withStatus(*call.backend, stored, mileages);
        if (!vehicleId.isEmpty() && platform::json::stringAt(row, "vehicle_id") != vehicleId)
            continue;
        // Compares the derived status, not the stored one, so asking for "overdue" finds schedules
        // that became overdue without being saved again.
        if (!status.isEmpty() && platform::json::stringAt(row, "status") != status)
            continue;
        // Applies even when the status asked for is "archived": those rows come back only if
        // p_include_archived is set too.
        if (!includeArchived && isArchived(row))
            continue;
        rows.append(row);
    }
    // Soonest due first, undated last, as the hosted list orders them.
    std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
        // ISO dates sort as text in the same order as by day. If just one of the two is undated,
        // the dated one goes first; two undated rows compare as equal and keep their stored order.
        const QString da = platform::json::stringAt(a, "next_due_date");
        const QString db = platform::json::stringAt(b, "next_due_date");
        if (da.isEmpty() != db.isEmpty())
            return db.isEmpty();
        return da < db;
    });
    return arrayOf(rows);
}

// Creates a schedule when p_id is empty and otherwise changes the existing one. Both ways use the
// same fill, so a parameter left out of an update keeps its column as it was.
Json upsertItem(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString id = textParam(call, "p_id");
    const QString vehicleId = textParam(call, "p_vehicle_id");
    // The vehicle is checked on every save, so p_vehicle_id must be sent with an update too, even
    // if the vehicle stays the same. The check keeps a schedule from pointing at another
    // workplace's vehicle.
    bool vehicleKnown = false;
    for (const Json &vehicle : companyRows(*call.backend, kVehicles, companyId))
        vehicleKnown = vehicleKnown || platform::json::stringAt(vehicle, "id") == vehicleId;
    if (!vehicleKnown)
        refuse(QStringLiteral("Vehicle not found in this workplace."), "P0002");
    const auto fill = [&call](Json &row) {
        // The columns a caller may write, each from the parameter of the same name with "p_" in
        // front. The workplace, the creator, the status and archived_at are absent on purpose of
        // the loop below: a parameter for them has no effect here.
        static const char *const columns[] = {
            "vehicle_id",
            "schedule_type",
            "title",
            "notes",
            "last_completed_date",
            "next_due_date",
            "mileage_due",
            "reminder_mileage",
            "reminder_days",
            "trigger_method",
            "interval_value",
            "mileage_at_last_completion",
            "mileage_interval",
            "next_due_mileage",
            "custom_type_key",
            "attachment_storage_path",
            "attachment_filename",
            "attachment_mime_type",
        };
        for (const char *column : columns)
            setFromParam(row, call, (std::string("p_") + column).c_str(), column);
    };
    if (!id.isEmpty()) {
        // Called for its refusal only; the row it returns is dropped. It is what allows *saved to
        // be read below without a test.
        companyItem(call, companyId, id);
        const std::optional<Json> saved
            = updateCompanyRow(*call.backend, kItems, companyId, id, fill);
        return withStatus(*call.backend, *saved);
    }
    // The workplace and the creator come from the caller's identity. The fill that follows cannot
    // overwrite them, as neither is in its column list.
    Json row{{"company_id", companyId}, {"created_by", call.caller.userId}};
    fill(row);
    const Json stored = call.backend->insertRows(kItems, row);
    // The insert may answer with an array or with a single row; both are brought down to one row.
    return withStatus(*call.backend, stored.is_array() ? stored.front() : stored);
}

// Archives or restores through the same steps. The lookup before the update refuses an unknown id,
// so the update's result can be read directly.
Json setItemArchived(const RpcCall &call, bool archived)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString id = textParam(call, "p_id");
    companyItem(call, companyId, id);
    const QString now = nowText(*call.backend);
    const std::optional<Json> saved
        = updateCompanyRow(*call.backend, kItems, companyId, id, [&](Json &row) {
              row["archived_at"] = archived ? Json(now) : Json();
              // isArchived also looks at the stored status, so clearing the date alone would leave
              // a row with status "archived" archived after a restore. The "current" written here
              // is only a neutral value, as the answer derives the status afresh.
              if (!archived && platform::json::stringAt(row, "status") == QLatin1String("archived"))
                  row["status"] = "current";
          });
    return withStatus(*call.backend, *saved);
}

// Stores a completion and brings the schedule up to date with it. All refusals come before the
// insert, so a refused call leaves no completion behind. Unlike completePmi, it does not work out
// the next due day or reading but takes them from the caller.
Json completeSchedule(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString itemId = textParam(call, "p_maintenance_item_id");
    const Json item = companyItem(call, companyId, itemId);
    if (isArchived(item))
        refuse(QStringLiteral("An archived maintenance item cannot be completed."), "P0001");
    const QString completedDate = textParam(call, "p_completed_date");
    if (completedDate.isEmpty())
        refuse(QStringLiteral("A completion date is required."), "22004");
    requireCallerRecord(call, companyId, QStringLiteral("external_repair_providers"),
                        "p_external_provider_id", nullptr,
                        QStringLiteral("Repair provider not found."));
    // The vehicle is copied from the schedule and the person from the caller. The loop below names
    // neither column, so parameters cannot change them.
    Json completion{{"company_id", companyId},
                    {"vehicle_id", item.value("vehicle_id", Json())},
                    {"maintenance_item_id", itemId},
                    {"completed_date", completedDate},
                    {"completed_by", call.caller.userId}};
    for (const char *column : {"odometer_at_completion", "result", "external_provider_id",
                               "inspector_name", "advisories", "notes", "certificate_storage_path",
                               "certificate_filename", "certificate_mime_type"})
        setFromParam(completion, call, (std::string("p_") + column).c_str(), column);
    const Json storedCompletion = call.backend->insertRows(kCompletions, completion);
    const std::optional<Json> saved
        = updateCompanyRow(*call.backend, kItems, companyId, itemId, [&](Json &row) {
              row["last_completed_date"] = completedDate;
              // Handled by hand because setFromParam would copy a null. A completion without a
              // reading must not wipe the reading kept from an earlier one.
              const auto odometer = call.params.find("p_odometer_at_completion");
              if (odometer != call.params.end() && !odometer->is_null())
                  row["mileage_at_last_completion"] = *odometer;
              // A next due value left out keeps the old one, while an explicit null clears it. For
              // a one-off job the caller sends null, so that the schedule does not stay due.
              setFromParam(row, call, "p_next_due_date", "next_due_date");
              setFromParam(row, call, "p_next_due_mileage", "next_due_mileage");
          });
    return Json{
        {"item", withStatus(*call.backend, *saved)},
        {"completion", storedCompletion.is_array() ? storedCompletion.front() : storedCompletion}};
}

// Newest first, as the hosted lists answer.
QList<Json> newestFirst(QList<Json> rows, const char *dateColumn)
{
    // Rows of the same day are ordered by completed_at, later first. Rows equal in both keep the
    // order they came in.
    std::stable_sort(rows.begin(), rows.end(), [dateColumn](const Json &a, const Json &b) {
        const QString da = platform::json::stringAt(a, dateColumn);
        const QString db = platform::json::stringAt(b, dateColumn);
        if (da != db)
            return da > db;
        return platform::json::stringAt(a, "completed_at")
            > platform::json::stringAt(b, "completed_at");
    });
    return rows;
}

// Without a whole-number p_limit the full list is returned. A negative limit is raised to 0 and
// gives an empty list, because mid would read a length of -1 as "all the rest". The rows must be
// sorted before this, or the cut keeps the wrong ones.
QList<Json> limited(QList<Json> rows, const RpcCall &call)
{
    const auto limit = call.params.find("p_limit");
    if (limit != call.params.end() && limit->is_number_integer())
        rows = rows.mid(0, std::max<qsizetype>(0, limit->get<qint64>()));
    return rows;
}

Json listCompletions(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString itemId = textParam(call, "p_maintenance_item_id");
    const QString vehicleId = textParam(call, "p_vehicle_id");
    QList<Json> rows = companyRows(*call.backend, kCompletions, companyId);
    // A row is dropped if it misses either filter that was given; with neither given, all
    // completions of the workplace stay.
    rows.removeIf([&](const Json &row) {
        return (!itemId.isEmpty() && platform::json::stringAt(row, "maintenance_item_id") != itemId)
            || (!vehicleId.isEmpty() && platform::json::stringAt(row, "vehicle_id") != vehicleId);
    });
    return arrayOf(limited(newestFirst(rows, "completed_date"), call));
}

// Moves the PMI schedule on by its interval from the inspection day.
QString pmiNextDue(const Json &item, const QDate &inspected)
{
    // An empty answer means "leave the due day alone", and completePmi relies on that. It is given
    // when the interval is missing, zero or negative.
    const qint64 interval = wholeAt(item, "interval_value").value_or(0);
    if (interval <= 0)
        return {};
    // An interval of 6 gives 42 days for calendar_weeks and 6 calendar months for calendar_months,
    // where Qt falls back to the month's last day if the day does not exist. The mileage and
    // manual triggers set no day. Any other trigger, also a missing one, counts the interval as
    // plain days, here 6.
    const QString trigger = platform::json::stringAt(item, "trigger_method");
    QDate next;
    if (trigger == QLatin1String("calendar_weeks"))
        next = inspected.addDays(interval * 7);
    else if (trigger == QLatin1String("calendar_months"))
        next = inspected.addMonths(int(interval));
    else if (trigger == QLatin1String("mileage") || trigger == QLatin1String("manual_only"))
        return {};
    else
        next = inspected.addDays(interval);
    // If the inspection day could not be parsed, the sum is invalid too and its text is empty, so
    // the old due day stays.
    return next.toString(Qt::ISODate);
}

// Records an inspection and moves the schedule on by the intervals stored in it. The checks all
// run before the insert. The answer is the inspection row alone, not the schedule as well.
Json completePmi(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString itemId = textParam(call, "p_maintenance_item_id");
    const Json item = companyItem(call, companyId, itemId);
    if (isArchived(item))
        refuse(QStringLiteral("PMI maintenance item not found in active company."), "P0002");
    const QString inspectionDate = textParam(call, "p_inspection_date");
    // wholeAt yields nothing for a null or a text, so an odometer sent as text is refused like a
    // missing one. A reading of 0 is accepted.
    const std::optional<qint64> odometer = wholeAt(call.params, "p_odometer_at_inspection");
    if (inspectionDate.isEmpty() || !odometer)
        refuse(QStringLiteral("An inspection date and odometer are required."), "22004");
    // The completion is the item's vehicle's; a link to a defect has no place in it.
    const QString vehicleId = textParam(call, "p_vehicle_id");
    // The vehicle may be left out, since the record takes it from the schedule anyway; if sent, it
    // has to agree.
    if (!vehicleId.isEmpty() && vehicleId != platform::json::stringAt(item, "vehicle_id"))
        refuse(QStringLiteral("The vehicle is not the maintenance item's."), "22023");
    // A null or an empty array passes, so a caller may send the field as long as it holds nothing.
    // Any other value is refused instead of being dropped silently.
    const Json &links = platform::json::valueAt(call.params, "p_defect_links");
    if (!links.is_null() && (!links.is_array() || !links.empty()))
        refuse(QStringLiteral("A PMI completion keeps no defect links."), "22023");
    requireCallerRecord(call, companyId, QStringLiteral("external_repair_providers"),
                        "p_external_provider_id", nullptr,
                        QStringLiteral("Repair provider not found."));
    Json record{{"company_id", companyId},
                {"vehicle_id", item.value("vehicle_id", Json())},
                {"maintenance_item_id", itemId},
                {"inspection_date", inspectionDate},
                {"odometer_at_inspection", *odometer},
                {"completed_by", call.caller.userId}};
    for (const char *column :
         {"result", "inspector_name", "external_provider_id", "advisories", "defects_identified",
          "notes", "certificate_storage_path", "certificate_filename", "certificate_mime_type"})
        setFromParam(record, call, (std::string("p_") + column).c_str(), column);
    const Json stored = call.backend->insertRows(kPmiCompletions, record);
    const QDate inspected = QDate::fromString(inspectionDate.left(10), Qt::ISODate);
    // The interval and trigger are read from the row being updated, so the new due values follow
    // the stored schedule and not the call.
    updateCompanyRow(*call.backend, kItems, companyId, itemId, [&](Json &row) {
        row["last_completed_date"] = inspectionDate.left(10);
        row["mileage_at_last_completion"] = *odometer;
        const QString next = pmiNextDue(row, inspected);
        if (!next.isEmpty())
            row["next_due_date"] = next;
        // Runs whatever the trigger is, so a schedule can get a due day and a due reading
        // together. At an odometer of 120000 with an interval of 10000 the next due reading is
        // 130000. Without a positive interval the old due reading stays.
        if (const auto interval = wholeAt(row, "mileage_interval"); interval && *interval > 0)
            row["next_due_mileage"] = *odometer + *interval;
    });
    return stored.is_array() ? stored.front() : stored;
}

Json listPmiCompletions(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString vehicleId = textParam(call, "p_vehicle_id");
    QList<Json> rows = companyRows(*call.backend, kPmiCompletions, companyId);
    rows.removeIf([&](const Json &row) {
        return !vehicleId.isEmpty() && platform::json::stringAt(row, "vehicle_id") != vehicleId;
    });
    // Sorting comes before the limit, so a limit of 5 gives the five latest inspections.
    return arrayOf(limited(newestFirst(rows, "inspection_date"), call));
}

// Lists the workplace's repair providers by name. Only archived_at decides here whether a provider
// is archived; the active flag is not looked at.
Json listProviders(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const bool includeArchived = flagParam(call, "p_include_archived").value_or(false);
    const QString search = textParam(call, "p_search").trimmed();
    QList<Json> rows = companyRows(*call.backend, kProviders, companyId);
    rows.removeIf([&](const Json &row) {
        if (!includeArchived && !row.value("archived_at", Json()).is_null())
            return true;
        // The search matches anywhere in the name and ignores case. It is trimmed first, so a
        // search of blanks alone filters nothing.
        return !search.isEmpty()
            && !platform::json::stringAt(row, "company_name").contains(search, Qt::CaseInsensitive);
    });
    // Lower case on both sides keeps names that differ only in case next to each other; equal
    // names keep their stored order.
    std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
        return platform::json::stringAt(a, "company_name").toLower()
            < platform::json::stringAt(b, "company_name").toLower();
    });
    return arrayOf(rows);
}

// Creates a provider when p_id is empty and otherwise edits it. The name must be sent on an edit
// too. Trimming serves the check only: the name is stored as it was sent.
Json upsertProvider(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString id = textParam(call, "p_id");
    if (textParam(call, "p_company_name").trimmed().isEmpty())
        refuse(QStringLiteral("A provider name is required."), "22004");
    const auto fill = [&call](Json &row) {
        for (const char *column :
             {"company_name", "contact_name", "phone", "email", "address", "notes", "active"})
            setFromParam(row, call, (std::string("p_") + column).c_str(), column);
        // Saved as active, also an archived provider being edited.
        row["archived_at"] = nullptr;
    };
    if (!id.isEmpty()) {
        const std::optional<Json> saved
            = updateCompanyRow(*call.backend, kProviders, companyId, id, fill);
        // There is no lookup beforehand as there is for schedules, so an unknown id shows only as
        // an empty result of the update.
        if (!saved)
            refuse(QStringLiteral("Repair provider not found."), "P0002");
        return *saved;
    }
    Json row{{"company_id", companyId}, {"created_by", call.caller.userId}};
    fill(row);
    const Json stored = call.backend->insertRows(kProviders, row);
    return stored.is_array() ? stored.front() : stored;
}

Json setProviderArchived(const RpcCall &call, bool archived)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString now = nowText(*call.backend);
    const std::optional<Json> saved = updateCompanyRow(
        *call.backend, kProviders, companyId, textParam(call, "p_id"), [&](Json &row) {
            // The date and the flag are set together, so an archived provider is inactive and a
            // restored one active again, whatever the flag was before.
            row["archived_at"] = archived ? Json(now) : Json();
            row["active"] = !archived;
        });
    if (!saved)
        refuse(QStringLiteral("Repair provider not found."), "P0002");
    return *saved;
}

// Gives the stored settings or a default row built on the spot. The default is not saved here, so
// until the first update each read builds it anew with the current time in updated_at.
Json settingsOf(const LocalBackend &backend, const QString &companyId)
{
    for (const Json &row : backend.rows(kSettings)) {
        if (platform::json::stringAt(row, "company_id") == companyId)
            return row;
    }
    // A workplace that never chose starts with maintenance switched off.
    return Json{
        {"company_id", companyId},     {"mode", "disabled"},   {"defect_workflow_stages", Json()},
        {"default_reminder_days", 30}, {"updated_by", Json()}, {"updated_at", nowText(backend)}};
}

Json getSettings(const RpcCall &call)
{
    // Passes no "office" argument, unlike the other handlers here.
    return settingsOf(*call.backend, callerCompanyId(call));
}

Json updateSettings(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString mode = textParam(call, "p_mode");
    // Checked before anything is written, so an unknown mode, an empty one included, leaves the
    // settings untouched.
    if (mode != QLatin1String("disabled") && mode != QLatin1String("external_repair_provider")
        && mode != QLatin1String("internal_workshop"))
        refuse(QStringLiteral("Unknown maintenance mode."), "22023");
    // Starting from the stored or default row keeps the columns this call does not set, such as
    // the workflow stages and the default reminder days.
    Json settings = settingsOf(*call.backend, companyId);
    settings["mode"] = mode;
    settings["updated_by"] = call.caller.userId;
    settings["updated_at"] = nowText(*call.backend);
    // Tries to replace the workplace's row first and inserts only if none matched. Inserting
    // without this test would give the workplace a second row, and settingsOf reads just the
    // first.
    const QList<Json> replaced = call.backend->updateRows(
        kSettings,
        [&](const Json &row) { return platform::json::stringAt(row, "company_id") == companyId; },
        [&](Json &row) { row = settings; });
    if (replaced.isEmpty())
        call.backend->insertRows(kSettings, settings);
    return settings;
}

Json recalculate(const RpcCall &call)
{
    // Statuses are derived on every read, so there is nothing to store; the check stays.
    const QString companyId = callerCompanyId(call, "office");
    const QString vehicleId = textParam(call, "p_vehicle_id");
    // A vehicle of the workplace answers null; any other id is refused.
    for (const Json &vehicle : companyRows(*call.backend, kVehicles, companyId)) {
        if (platform::json::stringAt(vehicle, "id") == vehicleId)
            return Json();
    }
    refuse(QStringLiteral("Vehicle not found in this workplace."), "P0002");
}

// Counts the workplace's active vehicles that are out of service.
Json dashboardSummary(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    int offRoad = 0;
    for (const Json &row : companyRows(*call.backend, kVehicles, companyId)) {
        // The type is tested before get<bool>, which throws on a value that is not a boolean. A
        // missing, null or otherwise odd is_active therefore counts as active.
        const bool active = row.value("is_active", Json(true)).is_boolean()
            ? row.value("is_active", Json(true)).get<bool>()
            : true;
        if (active
            && platform::json::stringAt(row, "operational_status") == QLatin1String("outOfService"))
            ++offRoad;
    }
    return Json{{"vehicles_off_road", offRoad}};
}

// Every repair of the workplace, archived ones too, newest first; narrowed by vehicle or status
// when asked.
Json listRepairs(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString vehicleId = textParam(call, "p_vehicle_id");
    const QString status = textParam(call, "p_status");
    QList<Json> rows = companyRows(*call.backend, kRepairs, companyId);
    // Here the status is the stored repair_status, compared as it stands; repairs have no derived
    // status as schedules do.
    rows.removeIf([&](const Json &row) {
        return (!vehicleId.isEmpty() && platform::json::stringAt(row, "vehicle_id") != vehicleId)
            || (!status.isEmpty() && platform::json::stringAt(row, "repair_status") != status);
    });
    // Compares created_at as text, later first; equal ones keep their stored order.
    std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
        return platform::json::stringAt(a, "created_at")
            > platform::json::stringAt(b, "created_at");
    });
    return arrayOf(rows);
}

// Counted from the workplace's active PMI schedules (their derived status and due reading) and
// its PMI inspections of the current month; a vehicle counts as removed from service while its
// latest inspection says so.
Json pmiDashboardMetrics(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QHash<QString, std::optional<qint64>> mileages = vehicleMileages(*call.backend);
    int overdue = 0;
    int dueSoon = 0;
    int dueByMileage = 0;
    for (const Json &stored : companyRows(*call.backend, kItems, companyId)) {
        // Tested on the stored row, before the status is derived, so other schedule types and
        // archived schedules are left out of all three counts below.
        if (platform::json::stringAt(stored, "schedule_type")
                != QLatin1String("preventative_maintenance_inspection")
            || isArchived(stored))
            continue;
        const Json item = withStatus(*call.backend, stored, mileages);
        const QString status = platform::json::stringAt(item, "status");
        // A comparison adds 1 or 0. Overdue and due soon exclude each other, as a schedule has one
        // status.
        overdue += status == QLatin1String("overdue");
        dueSoon += status == QLatin1String("due_soon");
        std::optional<qint64> dueMileage = wholeAt(item, "next_due_mileage");
        if (!dueMileage)
            dueMileage = wholeAt(item, "mileage_due");
        const std::optional<qint64> mileage
            = mileages.value(platform::json::stringAt(item, "vehicle_id"));
        const qint64 reminder = wholeAt(item, "reminder_mileage").value_or(0);
        // Counted apart from the status, by reading alone, and covering both the reminder range
        // and readings past the limit. With a due reading of 50000 and a reminder of 500 it counts
        // from 49500 on, so a schedule at 50100 adds to this count and to the overdue one.
        dueByMileage += dueMileage && mileage && *mileage >= *dueMileage - reminder;
    }
    const QDate day = today(*call.backend);
    int completedThisMonth = 0;
    int failures = 0;
    // For each vehicle, the sort key and the result of its latest inspection. It is filled from
    // inspections of any month, as a vehicle stays removed until a later inspection says
    // otherwise.
    QHash<QString, QPair<QString, QString>> latestByVehicle;
    for (const Json &row : companyRows(*call.backend, kPmiCompletions, companyId)) {
        const QDate inspected = dayAt(row, "inspection_date");
        const QString result = platform::json::stringAt(row, "result");
        // The month is the current one in UTC. An unreadable date has year and month 0 in Qt and
        // so falls outside it. Failures are counted within the same month.
        if (inspected.year() == day.year() && inspected.month() == day.month()) {
            ++completedThisMonth;
            failures += result == QLatin1String("failed");
        }
        const QString vehicleId = platform::json::stringAt(row, "vehicle_id");
        // The day followed by the completion time makes one text key, so of two inspections on the
        // same day the later completed one wins. On equal keys the first row read stays.
        const QString when = platform::json::stringAt(row, "inspection_date")
            + platform::json::stringAt(row, "completed_at");
        const auto latest = latestByVehicle.constFind(vehicleId);
        if (latest == latestByVehicle.cend() || latest->first < when)
            latestByVehicle.insert(vehicleId, {when, result});
    }
    int removed = 0;
    // One entry per vehicle, so a vehicle counts at most once however many inspections it has.
    for (const auto &latest : std::as_const(latestByVehicle))
        removed += latest.second == QLatin1String("vehicle_removed_from_service");
    return Json{{"pmis_overdue", overdue},
                {"pmis_due_soon", dueSoon},
                {"pmis_due_by_mileage", dueByMileage},
                {"pmis_completed_this_month", completedThisMonth},
                {"pmi_failures", failures},
                {"vehicles_removed_from_service", removed}};
}

} // namespace maintenance_functions_detail

std::optional<Json> blockingMaintenanceItem(const LocalBackend &backend, const QString &companyId,
                                            const QString &vehicleId)
{
    namespace d = maintenance_functions_detail;
    // Stays empty if nothing blocks the vehicle, and the caller gets nullopt.
    std::optional<Json> first;
    for (const Json &stored : workplace::companyRows(backend, d::kItems, companyId)) {
        // Other vehicles and archived schedules are skipped before the status is derived, so an
        // archived schedule cannot block even if its status_detail says so.
        if (platform::json::stringAt(stored, "vehicle_id") != vehicleId || d::isArchived(stored))
            continue;
        const Json item = d::withStatus(backend, stored);
        // A schedule blocks when it is overdue by day or reading, or when its status_detail
        // contains "block" in any letter case. Being due soon is not enough.
        if (platform::json::stringAt(item, "status") == QLatin1String("overdue")
            || platform::json::stringAt(item, "status_detail")
                   .contains(QLatin1String("block"), Qt::CaseInsensitive)) {
            // The same schedule whatever order the rows are kept in: the earliest made.
            if (!first
                || platform::json::stringAt(item, "created_at")
                    < platform::json::stringAt(*first, "created_at")
                || (platform::json::stringAt(item, "created_at")
                        == platform::json::stringAt(*first, "created_at")
                    && platform::json::stringAt(item, "id")
                        < platform::json::stringAt(*first, "id")))
                first = item;
        }
    }
    // The choice goes by created_at and, if that is equal, by the smaller id, so repeated calls on
    // the same data name the same schedule.
    return first;
}

// Binds the handlers to the names clients call. The handlers get the backend through the call, so
// nothing has to be captured.
void registerMaintenanceFunctions(LocalBackend &backend)
{
    namespace d = maintenance_functions_detail;
    backend.registerRpc(QStringLiteral("list_vehicle_maintenance_items"), d::listItems);
    backend.registerRpc(QStringLiteral("upsert_vehicle_maintenance_item"), d::upsertItem);
    // Archiving and restoring share one handler, and the small lambda fixes the direction; the
    // provider pair further down works the same way.
    backend.registerRpc(QStringLiteral("archive_vehicle_maintenance_item"),
                        [](const RpcCall &call) { return d::setItemArchived(call, true); });
    backend.registerRpc(QStringLiteral("restore_vehicle_maintenance_item"),
                        [](const RpcCall &call) { return d::setItemArchived(call, false); });
    backend.registerRpc(QStringLiteral("complete_vehicle_maintenance_schedule"),
                        d::completeSchedule);
    backend.registerRpc(QStringLiteral("list_vehicle_maintenance_completions"), d::listCompletions);
    backend.registerRpc(QStringLiteral("complete_pmi"), d::completePmi);
    backend.registerRpc(QStringLiteral("list_pmi_completions"), d::listPmiCompletions);
    backend.registerRpc(QStringLiteral("list_external_repair_providers"), d::listProviders);
    backend.registerRpc(QStringLiteral("upsert_external_repair_provider"), d::upsertProvider);
    backend.registerRpc(QStringLiteral("archive_external_repair_provider"),
                        [](const RpcCall &call) { return d::setProviderArchived(call, true); });
    backend.registerRpc(QStringLiteral("restore_external_repair_provider"),
                        [](const RpcCall &call) { return d::setProviderArchived(call, false); });
    backend.registerRpc(QStringLiteral("get_maintenance_settings"), d::getSettings);
    backend.registerRpc(QStringLiteral("update_maintenance_settings"), d::updateSettings);
    backend.registerRpc(QStringLiteral("recalculate_maintenance_for_vehicle"), d::recalculate);
    backend.registerRpc(QStringLiteral("get_maintenance_dashboard_summary"), d::dashboardSummary);
    // Registered after the fleet functions, so these replace the empty answers laid there.
    backend.registerRpc(QStringLiteral("list_vehicle_repairs"), d::listRepairs);
    backend.registerRpc(QStringLiteral("get_pmi_dashboard_metrics"), d::pmiDashboardMetrics);
}

} // namespace localbackend::functions
