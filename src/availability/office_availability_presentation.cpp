/*
 * Holds the office dashboard's filter logic, calendar periods and display texts as functions
 * without state. For a filter, queryFor says what to request from the backend, and keep then drops
 * what that query could not exclude; neither is enough alone for some filters. When needsTypes is
 * set, the types must be loaded and passed through sicknessTypeIds before keep is called. The
 * current time is a parameter, so pass the same value to both steps. Period bounds are computed in
 * UTC, while formatted dates and times use the device's clock.
 */
#include "availability/office_availability_presentation.h"

#include <QLocale>
#include <cmath>
#include <limits>

#include "availability/driver_availability_presentation.h"

namespace OfficeAvailabilityPresentation {

namespace {

using platform::DateTime;

// Pads to at least two digits and never cuts: 7 gives "07", 12 stays "12".
QString officeAvailabilityTwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString officeAvailabilityLocalDate(const DateTime &instant)
{
    // Converted before the parts are read, since the day, month and even year can differ from the
    // UTC ones near midnight.
    const DateTime local = instant.toLocal();
    return QStringLiteral("%1/%2/%3")
        .arg(officeAvailabilityTwoDigits(local.day()), officeAvailabilityTwoDigits(local.month()))
        .arg(local.year(), 4, 10, QLatin1Char('0'));
}

QString officeAvailabilityLocalTime(const DateTime &instant)
{
    const DateTime local = instant.toLocal();
    return officeAvailabilityTwoDigits(local.hour()) + QLatin1Char(':')
        + officeAvailabilityTwoDigits(local.minute());
}

DateTime officeAvailabilityUtcMidnight(const DateTime &now)
{
    const DateTime utc = now.toUtc();
    return DateTime::utc(utc.year(), utc.month(), utc.day());
}

// Absence that really stands: agreed by the office or entered by it. Shared by the sickness and
// unavailable-today filters so that both mean the same by it.
bool officeAvailabilityIsTaken(AvailabilityRequestStatus status)
{
    return status == AvailabilityRequestStatus::approved
        || status == AvailabilityRequestStatus::recordedByOffice;
}

} // namespace

OfficeAvailabilityFilter toggled(OfficeAvailabilityFilter current, OfficeAvailabilityFilter clicked)
{
    return current == clicked ? OfficeAvailabilityFilter::all : clicked;
}

QList<OfficeAvailabilityTile> tiles(const AvailabilityDashboardSummary &summary,
                                    OfficeAvailabilityFilter selected)
{
    using Filter = OfficeAvailabilityFilter;
    // The row order is the order in which the tiles are returned. The colours are ARGB with a full
    // alpha byte.
    QList<OfficeAvailabilityTile> list{
        {QStringLiteral("Pending"), summary.pending, 0xFFF59E0B, Filter::pending},
        {QStringLiteral("Approved upcoming"), summary.approvedUpcoming, 0xFF16A34A,
         Filter::approvedUpcoming},
        {QStringLiteral("Sickness open"), summary.sicknessOpen, 0xFFDC2626, Filter::sicknessOpen},
        {QStringLiteral("RTW outstanding"), summary.returnToWorkOutstanding, 0xFFF59E0B,
         Filter::rtwOutstanding},
        {QStringLiteral("Rota conflicts"), summary.rotaConflicts, 0xFFDC2626,
         Filter::rotaConflicts},
        {QStringLiteral("Unavailable today"), summary.unavailableToday, 0xFF1E88C7,
         Filter::unavailableToday},
    };
    // No row carries the filter all, so with all selected every tile stays unselected.
    for (OfficeAvailabilityTile &tile : list)
        tile.selected = tile.filter == selected;
    return list;
}

OfficeAvailabilityListQuery queryFor(OfficeAvailabilityFilter filter, const DateTime &now)
{
    using Filter = OfficeAvailabilityFilter;
    OfficeAvailabilityListQuery query;
    switch (filter) {
    case Filter::all:
        break;
    case Filter::pending:
        query.status = AvailabilityRequestStatus::submitted;
        break;
    // Only the status can be asked for here; keep removes the approved requests that have already
    // ended. Those recorded by the office are not requested.
    case Filter::approvedUpcoming:
        query.status = AvailabilityRequestStatus::approved;
        break;
    // Nothing is narrowed in the query: type, status and end are all tested in keep, once the
    // types are known.
    case Filter::sicknessOpen:
        query.needsTypes = true;
        break;
    case Filter::rtwOutstanding:
        query.returnToWorkOutstanding = true;
        break;
    case Filter::rotaConflicts:
        query.hasConflict = true;
        break;
    // The day range does the date part, so keep tests only the status for this filter. Giving keep
    // a list fetched without the range would let other days through.
    case Filter::unavailableToday: {
        const auto [from, to] = utcDay(now);
        query.from = from;
        query.to = to;
        break;
    }
    }
    return query;
}

QList<DriverAvailabilityRequest> keep(OfficeAvailabilityFilter filter,
                                      const QList<DriverAvailabilityRequest> &requests,
                                      const DateTime &now, const QSet<QString> &sicknessTypeIds)
{
    using Filter = OfficeAvailabilityFilter;
    QList<DriverAvailabilityRequest> kept;
    for (const DriverAvailabilityRequest &request : requests) {
        // "Not before now": a request ending this very moment still counts.
        const bool notEnded = !request.endAt.isBefore(now);
        bool keepIt = true;
        switch (filter) {
        case Filter::approvedUpcoming:
            keepIt = notEnded;
            break;
        // All three conditions must hold. With the default empty set of type ids, nothing is kept.
        case Filter::sicknessOpen:
            keepIt = sicknessTypeIds.contains(request.availabilityTypeId)
                && officeAvailabilityIsTaken(request.status) && notEnded;
            break;
        case Filter::unavailableToday:
            keepIt = officeAvailabilityIsTaken(request.status);
            break;
        // For the remaining filters the query has already done the narrowing, so every request
        // stays.
        default:
            break;
        }
        if (keepIt)
            kept.append(request);
    }
    return kept;
}

QSet<QString> sicknessTypeIds(const QList<AvailabilityType> &types)
{
    QSet<QString> ids;
    // Inactive types are not filtered out here; whether they count depends on the list passed in.
    for (const AvailabilityType &type : types) {
        if (type.countsAsSickness)
            ids.insert(type.id);
    }
    return ids;
}

std::pair<DateTime, DateTime> utcDay(const DateTime &now)
{
    const DateTime start = officeAvailabilityUtcMidnight(now);
    // A UTC day has no clock changes, so a fixed 86400 seconds lands on the next midnight.
    return {start, start.addSeconds(86400)};
}

std::pair<DateTime, DateTime> calendarPeriod(OfficeAvailabilityCalendarView view,
                                             const DateTime &now)
{
    const DateTime midnight = officeAvailabilityUtcMidnight(now);
    switch (view) {
    case OfficeAvailabilityCalendarView::day:
        return {midnight, midnight.addSeconds(86400)};
    case OfficeAvailabilityCalendarView::week: {
        // Weekdays count from Monday as 1 to Sunday as 7. On a Thursday (4) this goes back 3 days,
        // on a Monday 0 and on a Sunday 6. The 604800 seconds below are seven days.
        const DateTime monday = midnight.addDays(-(midnight.weekday() - 1));
        return {monday, monday.addSeconds(604800)};
    }
    case OfficeAvailabilityCalendarView::month:
        break;
    }
    // Month 13 is January of the next year.
    return {DateTime::utc(midnight.year(), midnight.month(), 1),
            DateTime::utc(midnight.year(), midnight.month() + 1, 1)};
}

QString emptyTitle(OfficeAvailabilityFilter filter)
{
    return filter == OfficeAvailabilityFilter::all
        ? QStringLiteral("No availability requests yet")
        : QStringLiteral("No requests match this filter");
}

QString emptyMessage(OfficeAvailabilityFilter filter)
{
    return filter == OfficeAvailabilityFilter::all
        ? QStringLiteral("Holiday, sickness and absence requests will appear here.")
        : QStringLiteral("Try another status, or tap the selected card again to clear the filter.");
}

// Only an absent name falls back to the id; a name that is present but empty is shown as it is.
QString driverLabel(const std::optional<QString> &name, const QString &driverId)
{
    return name ? *name : driverId;
}

QString typeLabel(const std::optional<QString> &typeName)
{
    return typeName ? *typeName : QStringLiteral("Request");
}

QString statusLabel(AvailabilityRequestStatus status)
{
    return DriverAvailabilityPresentation::statusLabel(status);
}

QString requestSubtitle(AvailabilityRequestStatus status)
{
    return status == AvailabilityRequestStatus::submitted
        ? QStringLiteral("Approve, deny, or ask the driver for more detail")
        : QStringLiteral("Review conflicts, notes and history");
}

QString approveConfirmText(const std::optional<QString> &driverName)
{
    return QStringLiteral("Approve leave for ")
        + (driverName ? *driverName : QStringLiteral("this driver")) + QLatin1Char('?');
}

QString formatWhen(const DateTime &instant, bool allDay)
{
    QString text = officeAvailabilityLocalDate(instant);
    if (!allDay)
        text += QStringLiteral(" · ") + officeAvailabilityLocalTime(instant);
    return text;
}

QString conflictLine(const AvailabilityConflict &conflict)
{
    return officeAvailabilityLocalDate(conflict.shiftStart) + QStringLiteral(" · ")
        + officeAvailabilityLocalTime(conflict.shiftStart) + QStringLiteral(" – ")
        + conflict.depotName.value_or(QStringLiteral("Shift"));
}

// Tries the name, then the id, and credits the entry to the system only when both are absent.
QString historyActor(const AvailabilityHistoryEntry &entry)
{
    if (entry.actorName)
        return *entry.actorName;
    if (entry.actorId)
        return *entry.actorId;
    return QStringLiteral("System");
}

QString historyLine(const AvailabilityHistoryEntry &entry)
{
    return historyActor(entry) + QStringLiteral(" · ") + formatWhen(entry.occurredAt, false);
}

std::optional<double> parseNumberInput(const QString &text, bool wholeNumber)
{
    QString cleaned = text.trimmed();
    // Every comma becomes a point, so "1,5" is 1.5 and "1,000" is 1, not a thousand. "1,234.5"
    // ends up with two points and is refused.
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(cleaned, &ok);
    // Empty input fails the conversion and is refused here too, so a cleared field gives no value
    // instead of 0.
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    if (!wholeNumber)
        return value;
    // Rounded before the range check, because rounding can push a value over the limit:
    // 2147483647.4 passes as 2147483647, while 2147483647.5 becomes 2147483648 and is refused. In
    // the normal range, 2.5 gives 3.
    const double rounded = std::round(value);
    // A whole number the integer settings cannot hold would wrap when saved.
    if (rounded > static_cast<double>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return rounded;
}

QString allowanceText(const std::optional<double> &days)
{
    const double value = days.value_or(28.0);
    // The size limit keeps the cast within qint64. So 28.0 shows as "28" and 20.5 as "20.5", but
    // 27.96 is not whole and shows as "28.0".
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', 1);
}

QString conflictBehaviourLabel(AvailabilityConflictBehaviour behaviour)
{
    // There is no default case, so compilers that check enum switches can point out a new
    // behaviour without a label. The return below serves values outside the enumerators.
    switch (behaviour) {
    case AvailabilityConflictBehaviour::warningOnly:
        return QStringLiteral("Warning only");
    case AvailabilityConflictBehaviour::blockApproval:
        return QStringLiteral("Block approval");
    case AvailabilityConflictBehaviour::allowWithOverride:
        return QStringLiteral("Allow with override");
    }
    return QStringLiteral("Warning only");
}

// Written out by hand: a new behaviour must be added here as well to be offered.
QList<AvailabilityConflictBehaviour> conflictBehaviours()
{
    return {AvailabilityConflictBehaviour::warningOnly,
            AvailabilityConflictBehaviour::blockApproval,
            AvailabilityConflictBehaviour::allowWithOverride};
}

QString typeKindLabel(const AvailabilityType &type)
{
    if (type.isBuiltin)
        return QStringLiteral("Built-in · ") + type.typeKey;
    return QStringLiteral("Custom · ") + availabilityPayCategoryWireValue(type.payCategory);
}

// Built-in is tested first, so an inactive built-in type still reads "Built-in".
QString typeStatusLabel(const AvailabilityType &type)
{
    if (type.isBuiltin)
        return QStringLiteral("Built-in");
    return type.active ? QStringLiteral("Active") : QStringLiteral("Inactive");
}

} // namespace OfficeAvailabilityPresentation
