/*
 * Works out the period a report covers and merges changes into its filters. The resolver finds a
 * local midnight on the company clock, derives the end from it and passes both to the
 * ReportDateRange constructor, which refuses an empty or reversed period. The end is exclusive
 * throughout, so code that shows or names the last day must step back from it.
 */
#include "reports/report_date_range.h"

#include <QDate>

#include "backend/supabase_ids.h"
#include "backend/wire_value_table.h"
#include "platform/errors/errors.h"

namespace {

constexpr qint64 kDaySeconds = 86'400;
constexpr qint64 kWeekSeconds = 604'800;

// Adds elapsed seconds to the instant and keeps the zone, so calendar fields of the result are
// still company-local.
CompanyDateTime later(const CompanyDateTime &value, qint64 seconds)
{
    return {value.instant().addSeconds(seconds), value.zone()};
}

QString monthName(int month)
{
    static const char *const names[]
        = {"January", "February", "March",     "April",   "May",      "June",
           "July",    "August",   "September", "October", "November", "December"};
    // Expects 1 to 12 and does no range check; month 1 reads entry 0.
    return QString::fromLatin1(names[month - 1]);
}

constexpr WireValue<WalkaroundComplianceState> kWalkaroundComplianceStateNames[] = {
    {WalkaroundComplianceState::passed, "passed"},
    {WalkaroundComplianceState::defects, "defects"},
    {WalkaroundComplianceState::missing, "missing"},
};

// An unset given value means "leave as it is", so only the clear flag can empty a field.
template <typename T>
std::optional<T> pick(bool clear, const std::optional<T> &given, const std::optional<T> &current)
{
    if (clear)
        return std::nullopt;
    return given ? given : current;
}

} // namespace

QString WalkaroundComplianceStateX::name(WalkaroundComplianceState state)
{
    return wireTableText(kWalkaroundComplianceStateNames, state);
}

// The cached microseconds are read from the members because the parameters have already been moved
// from. This relies on the bounds being declared before them.
ReportDateRange::ReportDateRange(CompanyDateTime start, CompanyDateTime end, QString label)
    : m_start(std::move(start))
    , m_end(std::move(end))
    , m_label(std::move(label))
    , m_startMicros(m_start.microsecondsSinceEpoch())
    , m_endMicros(m_end.microsecondsSinceEpoch())
{
    if (m_endMicros <= m_startMicros)
        throw platform::ArgumentError(QStringLiteral("Report period end must be after its start"));
}

QString ReportDateRange::filenameSegment() const
{
    const QString first = SupabaseIds::dateKey(m_start);
    // One millisecond before the exclusive end still lies in the last day. A period ending on
    // Monday at 00:00 is thus named up to Sunday.
    const CompanyDateTime lastInstant(m_end.instant().addMicroseconds(-1000), m_end.zone());
    const QString last = SupabaseIds::dateKey(lastInstant);
    if (first == last)
        return first;
    return first + QStringLiteral("_to_") + last;
}

ReportDateRange ReportDateRangeResolver::resolve(
    ReportPeriodPreset preset, const platform::DateTime &now,
    const std::optional<platform::DateTime> &customStartLocal,
    const std::optional<platform::DateTime> &customEndLocalInclusive) const
{
    switch (preset) {
    case ReportPeriodPreset::today: {
        const CompanyDateTime start = m_clock.startOfDay(now);
        return {start, later(start, kDaySeconds),
                QStringLiteral("Today (") + m_clock.formatDate(start) + QStringLiteral(")")};
    }
    case ReportPeriodPreset::thisWeek: {
        const CompanyDateTime start = m_clock.mondayOfWeek(now);
        return {start, later(start, kWeekSeconds), m_clock.formatWeekLabel(start)};
    }
    case ReportPeriodPreset::thisMonth: {
        const CompanyDateTime local = m_clock.toLocal(now);
        // The month is taken from local time, since near midnight another zone may already be in
        // the next one. In December, addMonths gives 1 January of the following year.
        const QDate first(local.year(), local.month(), 1);
        return {m_clock.combineLocal(first, 0, 0), m_clock.combineLocal(first.addMonths(1), 0, 0),
                monthName(local.month()) + QLatin1Char(' ') + QString::number(local.year())};
    }
    case ReportPeriodPreset::custom:
        break;
    }
    const CompanyDateTime start = m_clock.startOfDay(customStartLocal.value_or(now));
    const CompanyDateTime lastStart = m_clock.startOfDay(customEndLocalInclusive.value_or(now));
    // The chosen last day is included: 3 to 5 March ends at the start of the 6th, and equal days
    // give one day.
    const CompanyDateTime end = later(lastStart, kDaySeconds);
    if (!end.isAfter(start))
        throw platform::ArgumentError(QStringLiteral("Custom range end must be on or after start"));
    QString label = m_clock.formatDate(start);
    if (m_clock.dateKey(start) != m_clock.dateKey(lastStart))
        label += QStringLiteral(" – ") + m_clock.formatDate(lastStart);
    return {start, end, label};
}

ReportFilters ReportFilters::copyWith(const Changes &changes) const
{
    // Starts empty, so a filter field not assigned below would be lost in the copy.
    ReportFilters copy;
    copy.driverId = pick(changes.clearDriver, changes.driverId, driverId);
    copy.depotId = pick(changes.clearDepot, changes.depotId, depotId);
    copy.vehicleId = pick(changes.clearVehicle, changes.vehicleId, vehicleId);
    copy.attendanceStatus
        = pick(changes.clearAttendanceStatus, changes.attendanceStatus, attendanceStatus);
    copy.defectSeverity = pick(changes.clearDefectSeverity, changes.defectSeverity, defectSeverity);
    copy.defectStatus = pick(changes.clearDefectStatus, changes.defectStatus, defectStatus);
    copy.complianceState
        = pick(changes.clearComplianceState, changes.complianceState, complianceState);
    return copy;
}
