/*
 * Turns writes to shifts, rota weeks and profiles into follow-up writes, by way of three row
 * triggers. A shift write goes to noticeShiftChange, which compares the old and new rows and picks
 * the notice; noticeAboutShift then drops it if the week is unpublished or the driver has turned
 * such notices off. A newly published week goes straight to notifyDriver, once for each driver in
 * it. A profile write is copied to the person's company_user_profiles rows. Times in the messages
 * are put on the company's clock through noticeZone.
 */
#include "localbackend/functions/driver_notices.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QTimeZone>

#include "localbackend/functions/caller_workplace.h"
#include "platform/json/json.h"

namespace localbackend::functions::notices {
namespace {

using platform::json::stringAt;

const QString kNoticeShifts = QStringLiteral("shifts");
const QString kNoticeWeeks = QStringLiteral("rota_weeks");

// Finds the company's row and tries its time zone name. An empty or unknown name gives an invalid
// zone, which leads to the fallback, as does a company that is not found.
QTimeZone noticeZone(const LocalBackend &backend, const QString &companyId)
{
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        if (stringAt(company, "id") != companyId)
            continue;
        const QTimeZone zone(stringAt(company, "timezone").trimmed().toUtf8());
        if (zone.isValid())
            return zone;
        break;
    }
    return QTimeZone(QByteArrayLiteral("Europe/London"));
}

// The shared step behind the three text functions, so that days and clock times agree. For a
// London company, 05:00 UTC on 1 July 2027 becomes 06:00, because summer time applies.
QDateTime noticeLocal(const LocalBackend &backend, const QString &companyId,
                      const platform::DateTime &instant)
{
    return instant.toUtc().toQDateTime().toTimeZone(noticeZone(backend, companyId));
}

// Drivers see a shift once its week is published; one outside any rota week is theirs at once.
bool noticeShiftIsOut(const LocalBackend &backend, const Json &shift)
{
    const QString weekId = stringAt(shift, "rota_week_id");
    if (weekId.isEmpty())
        return true;
    for (const Json &week : backend.rows(kNoticeWeeks)) {
        if (stringAt(week, "id") == weekId)
            return week.value("published", false) == true;
    }
    // A week id that matches no stored week does not hold the notice back.
    return true;
}

// The driver's own choice of hearing about changes to their shifts (on unless turned off).
bool noticeWantsShiftChanges(const LocalBackend &backend, const QString &companyId,
                             const QString &userId)
{
    for (const Json &row : backend.rows(QStringLiteral("driver_notification_preferences"))) {
        // Nothing but a stored false turns the notices off; a null leaves them on. The choice is
        // kept per company, so a driver in two workplaces can differ between them.
        if (stringAt(row, "user_id") == userId && stringAt(row, "company_id") == companyId)
            return platform::json::valueAt(row, "notify_shift_changes") != Json(false);
    }
    return true;
}

bool noticeIsStandby(const Json &shift)
{
    return stringAt(shift, "kind") == QLatin1String("standby");
}

// "on Mon 22/12/2027 from 06:00 to 14:00 at North Depot", or for a standby "on Mon 22/12/2027
// (morning)".
QString noticeShiftWhen(const LocalBackend &backend, const Json &shift)
{
    const QString companyId = stringAt(shift, "company_id");
    const std::optional<platform::DateTime> start
        = workplace::storedInstant(shift, "scheduled_start");
    const std::optional<platform::DateTime> end = workplace::storedInstant(shift, "scheduled_end");
    // Without a start there is no day to name, so the text is empty.
    if (!start)
        return QString();
    QString text = QStringLiteral("on ") + companyDayText(backend, companyId, *start);
    // A standby names its day and period and stops here, without clock times or depot.
    if (noticeIsStandby(shift)) {
        const QString period = stringAt(shift, "standby_period").trimmed();
        return period.isEmpty() ? text : text + QStringLiteral(" (") + period + QLatin1Char(')');
    }
    text += QStringLiteral(" from ") + companyClockText(backend, companyId, *start);
    // A shift with no end still gets its start time, and the " to " part is left out.
    if (end)
        text += QStringLiteral(" to ") + companyClockText(backend, companyId, *end);
    const QString depot = stringAt(shift, "depot_name_snapshot").trimmed();
    if (!depot.isEmpty())
        text += QStringLiteral(" at ") + depot;
    return text;
}

// The gate for shift notices. The driver is passed separately from the shift because a shift that
// changes hands concerns two people. The shift row given here also decides which company and which
// week are checked.
void noticeAboutShift(LocalBackend &backend, const Json &shift, const QString &driverId,
                      const char *type, const QString &title, const QString &message)
{
    const QString companyId = stringAt(shift, "company_id");
    // An empty driver id means the shift has nobody on it. Callers rely on this check and do not
    // test for it themselves.
    if (driverId.isEmpty() || !noticeShiftIsOut(backend, shift)
        || !noticeWantsShiftChanges(backend, companyId, driverId))
        return;
    notifyDriver(backend, companyId, driverId, QString::fromLatin1(type), stringAt(shift, "id"),
                 title, message);
}

// Used both for a shift inserted as scheduled and for the new driver when a shift changes hands.
void noticeAssigned(LocalBackend &backend, const Json &shift)
{
    const QString when = noticeShiftWhen(backend, shift);
    const QString message = noticeIsStandby(shift)
        ? QStringLiteral("You are on standby %1.").arg(when)
        : QStringLiteral("You have a new shift %1.").arg(when);
    noticeAboutShift(backend, shift, stringAt(shift, "driver_id"), "shiftAssigned",
                     QStringLiteral("New shift"), message);
}

// Callers pass the row as it was before the write, so the driver reads the day and times they
// already knew. A blank reason adds nothing to the message.
void noticeCancelled(LocalBackend &backend, const Json &shift, const QString &driverId,
                     const QString &reason)
{
    QString message
        = QStringLiteral("Your shift %1 has been cancelled.").arg(noticeShiftWhen(backend, shift));
    if (!reason.trimmed().isEmpty())
        message += QStringLiteral(" Reason: ") + reason.trimmed();
    noticeAboutShift(backend, shift, driverId, "shiftCancelled", QStringLiteral("Shift cancelled"),
                     message);
}

bool noticeLive(const Json &shift)
{
    return stringAt(shift, "status") == QLatin1String("scheduled");
}

// Picks the notice for one write by testing the cases in a fixed order and returning at the first
// that fits: cancelled, new driver, standby confirmed, then changed details. Deletes give no
// notice.
void noticeShiftChange(LocalBackend &backend, const RowChange &change)
{
    const Json &shift = change.record;
    if (change.type == QLatin1String("INSERT")) {
        if (noticeLive(shift))
            noticeAssigned(backend, shift);
        return;
    }
    if (change.type != QLatin1String("UPDATE"))
        return;
    const Json &before = change.oldRecord;
    const QString driver = stringAt(shift, "driver_id");
    const QString previousDriver = stringAt(before, "driver_id");
    // An update can lead to a notice only if the shift was scheduled before it.
    if (!noticeLive(before))
        return;
    // Must come before the check that the new row is live, since a cancelled shift is not live and
    // would be dropped there. The driver comes from the old row, so they are told even if the same
    // write clears driver_id; the reason comes from the new row.
    if (stringAt(shift, "status") == QLatin1String("cancelled")) {
        noticeCancelled(backend, before, previousDriver, stringAt(shift, "cancellation_reason"));
        return;
    }
    if (!noticeLive(shift))
        return;
    // The old driver gets a cancellation with the old details and the new driver a new shift with
    // the new ones. When one side is empty, noticeAboutShift drops that half: filling an open
    // shift sends just "New shift".
    if (driver != previousDriver) {
        noticeCancelled(backend, before, previousDriver, QString());
        noticeAssigned(backend, shift);
        return;
    }
    // Looks for the step from null to a value, so later writes to a confirmed standby do not
    // announce it again.
    if (noticeIsStandby(shift) && platform::json::valueAt(before, "standby_confirmed_at").is_null()
        && !platform::json::valueAt(shift, "standby_confirmed_at").is_null()) {
        noticeAboutShift(
            backend, shift, driver, "standbyConfirmed", QStringLiteral("Standby confirmed"),
            QStringLiteral("Your standby %1 is confirmed.").arg(noticeShiftWhen(backend, shift)));
        return;
    }
    // Compares the columns that matter to the driver. A write that touches none of them, such as
    // an edit to some other field, sends nothing. A new column that drivers should hear about has
    // to be added to this list.
    bool moved = false;
    for (const char *column : {"scheduled_start", "scheduled_end", "depot_id", "kind",
                               "standby_period", "break_minutes", "assigned_vehicle_ids"})
        moved = moved
            || platform::json::valueAt(before, column) != platform::json::valueAt(shift, column);
    if (!moved)
        return;
    const QString message = noticeIsStandby(shift)
        ? QStringLiteral("Your standby is now %1.").arg(noticeShiftWhen(backend, shift))
        : QStringLiteral("Your shift is now %1.").arg(noticeShiftWhen(backend, shift));
    noticeAboutShift(backend, shift, driver, "shiftChanged", QStringLiteral("Shift changed"),
                     message);
}

// Every driver with a live shift in the week hears once that its rota is out.
void noticeWeekChange(LocalBackend &backend, const RowChange &change)
{
    const Json &week = change.record;
    // Reacts to the moment of publishing. A week that was already published before the write is
    // skipped, so later edits to it do not repeat the notice.
    if (change.type == QLatin1String("DELETE") || week.value("published", false) != true
        || change.oldRecord.value("published", false) == true)
        return;
    const QString companyId = stringAt(week, "company_id");
    const QString weekId = stringAt(week, "id");
    const QDate monday = QDate::fromString(stringAt(week, "week_start_date"), Qt::ISODate);
    if (!monday.isValid())
        return;
    const QTimeZone zone = noticeZone(backend, companyId);
    // Holds the drivers already notified in this run, so someone with five shifts in the week gets
    // one notice.
    QSet<QString> told;
    for (const Json &shift : backend.rows(kNoticeShifts)) {
        if (stringAt(shift, "company_id") != companyId || !noticeLive(shift))
            continue;
        const QString shiftWeek = stringAt(shift, "rota_week_id");
        bool inWeek = shiftWeek == weekId;
        // A shift tied to no week is matched by its start day instead. For a week starting on 20
        // December 2027, the days from the 20th to the 26th count and the 27th does not.
        if (shiftWeek.isEmpty()) {
            const std::optional<platform::DateTime> start
                = workplace::storedInstant(shift, "scheduled_start");
            // The day is taken on the company's clock, not in UTC. In London, a start at 23:30 UTC
            // on 4 July 2027 is 00:30 on Monday 5 July and belongs to the week beginning that day.
            const QDate day
                = start ? start->toUtc().toQDateTime().toTimeZone(zone).date() : QDate();
            inWeek = day.isValid() && day >= monday && day < monday.addDays(7);
        }
        const QString driver = stringAt(shift, "driver_id");
        if (!inWeek || driver.isEmpty() || told.contains(driver))
            continue;
        told.insert(driver);
        // Calls notifyDriver directly, so the driver's choice about shift changes does not apply
        // to this notice. It concerns the whole week and therefore carries no shift id.
        notifyDriver(backend, companyId, driver, QStringLiteral("rotaPublished"), QString(),
                     QStringLiteral("Rota published"),
                     QStringLiteral("Your rota for the week beginning %1 is published.")
                         .arg(monday.toString(QStringLiteral("ddd dd/MM/yyyy"))));
    }
}

// The workplaces' view of their people follows each change of a person's own profile, as the
// hosted view over the profiles does.
void noticeProfileChange(LocalBackend &backend, const RowChange &change)
{
    if (change.type != QLatin1String("UPDATE"))
        return;
    const QString userId = stringAt(change.record, "id");
    // The schema tells which profile columns the members' table also has; the others are not
    // copied.
    const TableSchema *members
        = backend.tables().schema().table(QStringLiteral("company_user_profiles"));
    Json changed = Json::object();
    for (auto field = change.record.begin(); field != change.record.end(); ++field) {
        const QString column = QString::fromStdString(field.key());
        // The member row has its own id and timestamps, and copying the profile's id would
        // overwrite the member row's own.
        if (column == QLatin1String("id") || column == QLatin1String("created_at")
            || column == QLatin1String("updated_at") || !members || !members->column(column))
            continue;
        // Copies just the fields this write changed, so values set separately on the member row
        // survive. If a workplace gave a member another home depot, a change of display name
        // leaves that depot alone.
        if (platform::json::valueAt(change.oldRecord, field.key().c_str()) != field.value())
            changed[field.key()] = field.value();
    }
    if (changed.empty())
        return;
    // Matches on the user alone, so the person's rows in all their workplaces are updated. The
    // merge replaces the changed fields and keeps the rest of each row.
    backend.updateRows(
        QStringLiteral("company_user_profiles"),
        [&](const Json &row) { return stringAt(row, "user_id") == userId; },
        [&](Json &row) { row.update(changed); });
}

} // namespace

QString companyDateTimeText(const LocalBackend &backend, const QString &companyId,
                            const platform::DateTime &instant)
{
    return noticeLocal(backend, companyId, instant).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString companyDayText(const LocalBackend &backend, const QString &companyId,
                       const platform::DateTime &instant)
{
    return noticeLocal(backend, companyId, instant).toString(QStringLiteral("ddd dd/MM/yyyy"));
}

QString companyClockText(const LocalBackend &backend, const QString &companyId,
                         const platform::DateTime &instant)
{
    return noticeLocal(backend, companyId, instant).toString(QStringLiteral("HH:mm"));
}

// Writes the row without any checks of its own: whether the week is out and whether the driver
// wants the notice must be settled by the caller. An empty shift id is stored as null, and the
// time comes from the backend's clock through nowText.
void notifyDriver(LocalBackend &backend, const QString &companyId, const QString &userId,
                  const QString &type, const QString &shiftId, const QString &title,
                  const QString &message)
{
    backend.insertRows(QStringLiteral("driver_notifications"),
                       Json{{"company_id", companyId},
                            {"user_id", userId},
                            {"type", type},
                            {"shift_id", shiftId.isEmpty() ? Json() : Json(shiftId)},
                            {"title", title},
                            {"message", message},
                            {"created_at", workplace::nowText(backend)}});
}

// Looks through the stored notices for one with the same user, type and shift. The company is not
// compared.
bool hasNotice(const LocalBackend &backend, const QString &userId, const QString &type,
               const QString &shiftId)
{
    for (const Json &row : backend.rows(QStringLiteral("driver_notifications"))) {
        if (stringAt(row, "user_id") == userId && stringAt(row, "type") == type
            && stringAt(row, "shift_id") == shiftId)
            return true;
    }
    return false;
}

// Without this call, writes to the three tables leave no notices and do not reach the members'
// rows. The text functions, notifyDriver and hasNotice work without it.
void registerNoticeTriggers(LocalBackend &backend)
{
    backend.addRowTrigger(kNoticeShifts, &noticeShiftChange);
    backend.addRowTrigger(kNoticeWeeks, &noticeWeekChange);
    backend.addRowTrigger(QStringLiteral("profiles"), &noticeProfileChange);
}

} // namespace localbackend::functions::notices
