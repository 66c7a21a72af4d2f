#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <utility>

#include "availability/availability_conflict.h"
#include "availability/availability_dashboard_summary.h"
#include "availability/availability_history_entry.h"
#include "availability/availability_type.h"
#include "availability/driver_availability_request.h"
#include "availability/driver_availability_settings.h"
#include "platform/time/date_time.h"

// The office dashboard's filters, in the order of its summary tiles (there is no tile for all).
enum class OfficeAvailabilityFilter {
    all,
    pending,
    approvedUpcoming,
    sicknessOpen,
    rtwOutstanding,
    rotaConflicts,
    unavailableToday,
};

// The periods of the office availability calendar; always the current one.
enum class OfficeAvailabilityCalendarView { day, week, month };

// What the dashboard asks the request list for under a filter; absent arguments do not narrow.
struct OfficeAvailabilityListQuery
{
    std::optional<AvailabilityRequestStatus> status;
    std::optional<platform::DateTime> from;
    std::optional<platform::DateTime> to;
    std::optional<bool> hasConflict;
    std::optional<bool> returnToWorkOutstanding;
    // The sickness filter needs the active types first, to know which count as sickness.
    bool needsTypes = false;

    bool operator==(const OfficeAvailabilityListQuery &) const = default;
};

// One summary tile of the dashboard.
struct OfficeAvailabilityTile
{
    QString label;
    int count = 0;
    quint32 argb = 0;
    OfficeAvailabilityFilter filter = OfficeAvailabilityFilter::all;
    bool selected = false;
};

// The office's rules and texts for availability requests. Periods and list dates are UTC
// calendar periods and dates; the request page shows moments in the device's local time.
namespace OfficeAvailabilityPresentation {

// Clicking the selected tile clears the filter; any other tile selects its own.
OfficeAvailabilityFilter toggled(OfficeAvailabilityFilter current,
                                 OfficeAvailabilityFilter clicked);
// The six tiles over the backend's counts, as they come.
QList<OfficeAvailabilityTile> tiles(const AvailabilityDashboardSummary &summary,
                                    OfficeAvailabilityFilter selected);
OfficeAvailabilityListQuery queryFor(OfficeAvailabilityFilter filter,
                                     const platform::DateTime &now);
// What the filter keeps of the list the query returned, in the backend's order. The sickness
// filter keeps requests of the given type ids only.
QList<DriverAvailabilityRequest> keep(OfficeAvailabilityFilter filter,
                                      const QList<DriverAvailabilityRequest> &requests,
                                      const platform::DateTime &now,
                                      const QSet<QString> &sicknessTypeIds = {});
QSet<QString> sicknessTypeIds(const QList<AvailabilityType> &types);
// 00:00:00 UTC of now's UTC date and 24 hours later.
std::pair<platform::DateTime, platform::DateTime> utcDay(const platform::DateTime &now);
// The current day, week (from Monday) or month, as UTC instants, end excluded.
std::pair<platform::DateTime, platform::DateTime>
calendarPeriod(OfficeAvailabilityCalendarView view, const platform::DateTime &now);

QString emptyTitle(OfficeAvailabilityFilter filter);
QString emptyMessage(OfficeAvailabilityFilter filter);

QString driverLabel(const std::optional<QString> &name, const QString &driverId);
QString typeLabel(const std::optional<QString> &typeName);
QString statusLabel(AvailabilityRequestStatus status);
QString requestSubtitle(AvailabilityRequestStatus status);
// "Approve leave for " and the name (or "this driver") and "?".
QString approveConfirmText(const std::optional<QString> &driverName);

// DD/MM/YYYY of the instant on the device's clock, then " · HH:MM" unless all-day.
QString formatWhen(const platform::DateTime &instant, bool allDay);
// DD/MM/YYYY · HH:MM – depot (or "Shift"), the start on the device's clock.
QString conflictLine(const AvailabilityConflict &conflict);
QString historyActor(const AvailabilityHistoryEntry &entry);
// The actor, then the moment on the device's clock as DD/MM/YYYY · HH:MM.
QString historyLine(const AvailabilityHistoryEntry &entry);

// The number typed into a settings prompt: blanks trimmed, "," read as ".", C locale. None
// for text that is not a finite number, a number below 0, or (whole-number mode) one that
// does not fit an integer once rounded; whole-number mode rounds halves away from zero.
std::optional<double> parseNumberInput(const QString &text, bool wholeNumber);
// The default annual holiday as shown: 28 when unset, no decimals for a whole number, else
// one decimal.
QString allowanceText(const std::optional<double> &days);
QString conflictBehaviourLabel(AvailabilityConflictBehaviour behaviour);
// In declaration order.
QList<AvailabilityConflictBehaviour> conflictBehaviours();

// "Built-in · " and the key for a built-in type, else "Custom · " and the pay category's wire
// word.
QString typeKindLabel(const AvailabilityType &type);
// "Built-in" for a built-in type whatever its state, else "Active" or "Inactive".
QString typeStatusLabel(const AvailabilityType &type);

} // namespace OfficeAvailabilityPresentation
