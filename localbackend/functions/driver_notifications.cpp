/*
 * Answers the calls behind a driver's notice inbox, preferences and reminders, and the office's
 * test and delivery tools, by reading and changing rows in the local backend. Most handlers first
 * settle the workplace from the caller's role, then match rows by it and often by the caller's id
 * as well. Saved preferences steer the shift reminders, which stay off for a driver who has saved
 * none. The evaluations look for an earlier notice about the same shift before raising one, so
 * repeating a call adds no duplicate. The registration function at the end ties the call names to
 * the handlers.
 */
#include "localbackend/functions/driver_notifications.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "localbackend/functions/caller_workplace.h"
#include "localbackend/functions/driver_notices.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"
#include "platform/time/date_time.h"

namespace localbackend::functions {
namespace {

using platform::json::stringAt;
using workplace::refuse;

const QString kNotifications = QStringLiteral("driver_notifications");
const QString kPreferences = QStringLiteral("driver_notification_preferences");
const QString kOutbox = QStringLiteral("notification_outbox");

platform::DateTime now()
{
    return platform::Clock::nowUtc();
}

QString driverWorkplace(const RpcCall &call)
{
    return workplace::callerCompanyId(call, "driver");
}

QString officeWorkplace(const RpcCall &call)
{
    return workplace::callerCompanyId(call, "office");
}

// An empty workplace id counts as no membership before any lookup is made. No role is passed, so
// an office user of the workplace qualifies as well as a driver.
bool isMember(const RpcCall &call, const QString &userId, const QString &companyId)
{
    return !companyId.isEmpty()
        && workplace::activeMembership(*call.backend, userId, companyId).has_value();
}

// Merges the changes into the matching rows; answers how many changed and the last one.
std::pair<int, Json> notificationUpdateRows(LocalBackend &backend, const QString &table,
                                            const std::function<bool(const Json &)> &matches,
                                            const Json &changes)
{
    // The changes are merged key by key, so columns they don't name keep their values. With no
    // match the answer is 0 and a null row; updatePreferences uses that 0 to tell that it must
    // insert.
    const QList<Json> updated
        = backend.updateRows(table, matches, [&](Json &row) { row.update(changes); });
    return {int(updated.size()), updated.isEmpty() ? Json() : updated.last()};
}

Json preferencesOf(LocalBackend &backend, const QString &userId, const QString &companyId)
{
    for (const Json &row : backend.rows(kPreferences)) {
        if (stringAt(row, "user_id") == userId && stringAt(row, "company_id") == companyId)
            return row;
    }
    // Defaults for a driver who has saved nothing; they are answered without being stored.
    // Reminders start off, so evaluateShiftReminders stops early for such a driver.
    return Json{{"user_id", userId},
                {"company_id", companyId},
                {"notify_shift_changes", true},
                {"notify_shift_reminders", false},
                {"reminder_lead_minutes", 120}};
}

Json markRead(const RpcCall &call)
{
    const QString id = stringAt(call.params, "p_notification_id");
    // Read in the workplace the call names: one of another workplace is not found there.
    const QString companyId = stringAt(call.params, "p_company_id");
    // The caller's user id is part of the match, so a colleague's notification id ends in the same
    // not-found refusal as an unknown one. An empty workplace id drops only the workplace
    // condition.
    const auto own = [&](const Json &row) {
        return stringAt(row, "id") == id && stringAt(row, "user_id") == call.caller.userId
            && (companyId.isEmpty() || stringAt(row, "company_id") == companyId);
    };
    const QString readAt = now().toUtcIsoString();
    for (const Json &row : call.backend->rows(kNotifications)) {
        if (!own(row))
            continue;
        // A notification read before is answered as stored, which keeps the time of its first
        // reading when a client repeats the call.
        if (!row["read_at"].is_null())
            return row;
        return notificationUpdateRows(*call.backend, kNotifications, own, Json{{"read_at", readAt}})
            .second;
    }
    refuse(QStringLiteral("Notification not found."), "P0002");
}

// Only the workplace's own: a driver of several workplaces clears one at a time.
Json markAllRead(const RpcCall &call)
{
    const QString companyId = driverWorkplace(call);
    const QString readAt = now().toUtcIsoString();
    // Rows already read don't match, so their earlier read_at stays and the answer counts only
    // what this call changed. With two unread and three read rows it is 2.
    const auto unread = [&](const Json &row) {
        return stringAt(row, "user_id") == call.caller.userId
            && stringAt(row, "company_id") == companyId && row["read_at"].is_null();
    };
    return notificationUpdateRows(*call.backend, kNotifications, unread, Json{{"read_at", readAt}})
        .first;
}

Json updatePreferences(const RpcCall &call)
{
    const QString companyId = driverWorkplace(call);
    const Json &lead = platform::json::valueAt(call.params, "p_reminder_lead_minutes");
    // The type is tested before the value is taken as a number, so a missing, empty or fractional
    // lead time is refused too. Both ends are allowed: 0 and 1440 pass, 1441 does not.
    if (!lead.is_number_integer() || lead.get<qint64>() < 0 || lead.get<qint64>() > 24 * 60)
        refuse(QStringLiteral("Reminder lead time must be between 0 and 1440 minutes."), "22023");
    Json row = preferencesOf(*call.backend, call.caller.userId, companyId);
    // A flag sent empty is stored empty: the shift notices read it as on, the reminders as off.
    const auto flag = [&](const char *key, bool absent) {
        // A flag the call leaves out takes its default and not the value saved earlier: reminders
        // saved as on go off when p_notify_shift_reminders is omitted.
        return call.params.contains(key) ? call.params[key] : Json(absent);
    };
    row["notify_shift_changes"] = flag("p_notify_shift_changes", true);
    row["notify_shift_reminders"] = flag("p_notify_shift_reminders", false);
    row["reminder_lead_minutes"] = lead;
    row["updated_at"] = now().toUtcIsoString();
    const auto mine = [&](const Json &stored) {
        return stringAt(stored, "user_id") == call.caller.userId
            && stringAt(stored, "company_id") == companyId;
    };
    // The insert runs only when the update found no row, so saving again changes the driver's row
    // for this workplace instead of adding another.
    if (notificationUpdateRows(*call.backend, kPreferences, mine, row).first == 0)
        call.backend->insertRows(kPreferences, row);
    return row;
}

// One reminder per shift, for the caller's scheduled shifts starting within their lead time.
int evaluateShiftReminders(LocalBackend &backend, const QString &companyId, const QString &userId)
{
    const Json preferences = preferencesOf(backend, userId, companyId);
    // Only a stored true turns reminders on; false, an empty value or a missing key ends here with
    // nothing created.
    if (platform::json::valueAt(preferences, "notify_shift_reminders") != Json(true))
        return 0;
    const platform::DateTime from = now();
    // Both ends of the window count. At 08:00 with a lead of 120 minutes, a shift at 10:00 is
    // reminded and one at 10:01 is not yet. The 120 here serves a row without the key.
    const platform::DateTime until
        = from.addMinutes(preferences.value("reminder_lead_minutes", qint64(120)));
    int created = 0;
    for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
        const std::optional<platform::DateTime> start
            = workplace::storedInstant(shift, "scheduled_start");
        const QString shiftId = stringAt(shift, "id");
        // The start is tested for presence before it is compared. The notice lookup comes last, so
        // it runs only for shifts that pass the rest; it goes by shift id, so moving a shift's
        // start after its reminder brings no second one.
        if (stringAt(shift, "company_id") != companyId || stringAt(shift, "driver_id") != userId
            || stringAt(shift, "status") != QLatin1String("scheduled")
            || stringAt(shift, "kind") == QLatin1String("standby") || !start
            || start->isBefore(from) || start->isAfter(until)
            || notices::hasNotice(backend, userId, "shiftReminder", shiftId))
            continue;
        notices::notifyDriver(backend, companyId, userId, QStringLiteral("shiftReminder"), shiftId,
                              QStringLiteral("Upcoming shift"),
                              QStringLiteral("Your shift starts at %1 on %2.")
                                  .arg(notices::companyClockText(backend, companyId, *start),
                                       notices::companyDayText(backend, companyId, *start)));
        ++created;
    }
    return created;
}

Json evaluateMyShiftReminders(const RpcCall &call)
{
    evaluateShiftReminders(*call.backend, driverWorkplace(call), call.caller.userId);
    return Json();
}

// One clock-out reminder per shift the caller is still clocked in to after its end.
Json evaluateMyCheckOutReminders(const RpcCall &call)
{
    const QString companyId = driverWorkplace(call);
    const QString userId = call.caller.userId;
    const platform::DateTime current = now();
    for (const Json &attendance : call.backend->rows(QStringLiteral("attendance"))) {
        const std::optional<platform::DateTime> end
            = workplace::storedInstant(attendance, "scheduled_end");
        const QString shiftId = stringAt(attendance, "shift_id");
        // An end exactly now already counts as due. The driver's preferences are not consulted,
        // unlike for shift reminders, and the notice found by shift id stops a second reminder on
        // the next call.
        if (stringAt(attendance, "company_id") != companyId
            || stringAt(attendance, "driver_id") != userId
            || platform::json::valueAt(attendance, "actual_start").is_null()
            || !platform::json::valueAt(attendance, "actual_end").is_null() || !end
            || end->isAfter(current)
            || notices::hasNotice(*call.backend, userId, "attendanceCheckOutDue", shiftId))
            continue;
        notices::notifyDriver(*call.backend, companyId, userId,
                              QStringLiteral("attendanceCheckOutDue"), shiftId,
                              QStringLiteral("Clock out"),
                              QStringLiteral("Your shift has ended. Remember to clock out."));
    }
    return Json();
}

Json listDiagnostics(const RpcCall &call)
{
    const QString companyId = officeWorkplace(call);
    const qint64 limit = call.params.value("p_limit", 50);
    QList<Json> rows;
    for (const Json &row : call.backend->rows(kOutbox)) {
        if (stringAt(row, "company_id") == companyId)
            rows.append(row);
    }
    // Times are compared as text, which puts the newest first as long as they share one ISO
    // format. Sorting comes before the limit, so the cut drops the oldest entries.
    std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
        return stringAt(a, "created_at") > stringAt(b, "created_at");
    });
    Json answer = Json::array();
    for (const Json &row : rows) {
        // Tested before an entry is added, so a limit of 0 or less answers an empty list.
        if (static_cast<qint64>(answer.size()) >= limit)
            break;
        bool hasToken = false;
        // One active token of the recipient is enough. Tokens are matched by user alone, without
        // the workplace, and one with no is_active value counts as inactive.
        for (const Json &token : call.backend->rows(QStringLiteral("device_tokens")))
            hasToken = hasToken
                || (stringAt(token, "user_id") == stringAt(row, "recipient_user_id")
                    && token.value("is_active", false));
        Json entry = row;
        entry["has_active_token"] = hasToken;
        answer.push_back(entry);
    }
    return answer;
}

Json testResult(bool accepted, const QString &channel, const QString &message)
{
    return Json{{"accepted", accepted}, {"channel", channel}, {"message", message}};
}

Json requestTestPush(const RpcCall &call)
{
    const QString companyId = officeWorkplace(call);
    const QString target = stringAt(call.params, "p_target_user_id");
    if (!isMember(call, target, companyId))
        refuse(QStringLiteral("That user is not in this workplace."), "42501");
    const Json outbox = call.backend->insertRows(kOutbox,
                                                 Json{{"company_id", companyId},
                                                      {"recipient_user_id", target},
                                                      {"channel", "push"},
                                                      {"title", "Test notification"},
                                                      {"status", "pending"},
                                                      {"event_key", "test_push"}});
    Json answer = testResult(true, QStringLiteral("push"), QStringLiteral("Test push queued."));
    answer["outbox_id"] = outbox.is_array() ? outbox.front()["id"] : outbox["id"];
    return answer;
}

Json requestTestInApp(const RpcCall &call)
{
    const QString companyId = officeWorkplace(call);
    // Goes to the calling office user and not to a driver. The empty argument stands where the
    // reminders pass a shift id.
    notices::notifyDriver(
        *call.backend, companyId, call.caller.userId, QStringLiteral("officeBroadcast"), {},
        QStringLiteral("Test notification"), QStringLiteral("In-app notifications are working."));
    return testResult(true, QStringLiteral("push"),
                      QStringLiteral("Test in-app notification created."));
}

Json requestTestEvaluateShiftReminders(const RpcCall &call)
{
    const QString companyId = officeWorkplace(call);
    const Json &target = platform::json::valueAt(call.params, "p_target_user_id");
    QStringList drivers;
    // A text target names one user, who must belong to the workplace; anything else, such as null,
    // means all its active drivers.
    if (target.is_string()) {
        if (!isMember(call, target.get<QString>(), companyId))
            refuse(QStringLiteral("That user is not in this workplace."), "42501");
        drivers.append(target.get<QString>());
    } else {
        for (const Json &membership :
             workplace::activeMemberships(*call.backend, companyId, "driver"))
            drivers.append(stringAt(membership, "user_id"));
    }
    int created = 0;
    // Each driver's own switch, lead time and earlier notices still apply, so a total of 0 can
    // simply mean that reminders are off or were already given.
    for (const QString &driver : drivers)
        created += evaluateShiftReminders(*call.backend, companyId, driver);
    return testResult(true, QStringLiteral("push"),
                      QStringLiteral("Shift reminders evaluated: %1 created.").arg(created));
}

} // namespace

void registerDriverNotificationFunctions(LocalBackend &backend)
{
    // Clients call these names, so changing one breaks its callers, while a handler can be renamed
    // freely.
    backend.registerRpc(QStringLiteral("mark_driver_notification_read"), markRead);
    backend.registerRpc(QStringLiteral("mark_all_driver_notifications_read"), markAllRead);
    backend.registerRpc(QStringLiteral("update_driver_notification_preferences"),
                        updatePreferences);
    backend.registerRpc(QStringLiteral("evaluate_my_shift_reminders"), evaluateMyShiftReminders);
    backend.registerRpc(QStringLiteral("evaluate_my_check_out_reminders"),
                        evaluateMyCheckOutReminders);
    backend.registerRpc(QStringLiteral("list_notification_delivery_diagnostics"), listDiagnostics);
    backend.registerRpc(QStringLiteral("request_test_push_for_user"), requestTestPush);
    backend.registerRpc(QStringLiteral("request_test_in_app_notification"), requestTestInApp);
    backend.registerRpc(QStringLiteral("request_test_evaluate_shift_reminders"),
                        requestTestEvaluateShiftReminders);
}

} // namespace localbackend::functions
