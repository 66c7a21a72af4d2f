/*
 * Answers the questions of a driver list from one loaded snapshot: who passes the filters, which
 * of today's shifts matters now, and what status, alert count and summary each row shows. The
 * constructor groups shifts and counts alerts by driver, and the const lookups read those indexes.
 * Status builds on the chosen shift, the shift filter builds on status, and row content gathers
 * all of them. Shift choice and status both use the snapshot's stored time, so a row's shift and
 * status agree with each other.
 */
#include "pages/office/office_drivers_list_data.h"

#include <QRegularExpression>
#include <algorithm>

#include "attendance/attendance_calculator.h"
#include "rota/shift_formatters.h"

QString officeDriverActiveFilterLabel(OfficeDriverActiveFilter filter)
{
    switch (filter) {
    case OfficeDriverActiveFilter::all:
        return QStringLiteral("All");
    case OfficeDriverActiveFilter::active:
        return QStringLiteral("Active");
    case OfficeDriverActiveFilter::inactive:
        return QStringLiteral("Inactive");
    }
    // Reached only by a value outside the cases above; the result is then a null string.
    return {};
}

QString officeDriverShiftFilterLabel(OfficeDriverShiftFilter filter)
{
    switch (filter) {
    case OfficeDriverShiftFilter::all:
        return QStringLiteral("Any shift");
    case OfficeDriverShiftFilter::onShift:
        return QStringLiteral("On shift");
    case OfficeDriverShiftFilter::late:
        return QStringLiteral("Late");
    }
    return {};
}

// Builds both per-driver indexes once, so later lookups need no scan of the full lists. Shifts
// keep their incoming order within each driver, which later decides ties between equal start
// times.
OfficeDriversListData::OfficeDriversListData(Parts parts)
    : m_parts(std::move(parts))
{
    for (const Shift &shift : std::as_const(m_parts.todayShifts))
        m_shiftsByDriver[shift.driverId].append(shift);
    for (const Alert &alert : std::as_const(m_parts.openAlerts)) {
        // An alert without a driver belongs to no row and is left out of the counts.
        if (alert.driverId)
            ++m_alertCountByDriver[*alert.driverId];
    }
}

OfficeDriversListData::DaySpan OfficeDriversListData::todaySpan(const CompanyClock &clock,
                                                                const CompanyDateTime &now)
{
    const CompanyDateTime start = clock.startOfDay(now);
    return {start, clock.toLocal(start.instant().addSeconds(86'400))};
}

// Picks the one shift that stands for a driver's day, in this order: clocked in, running by
// schedule, next to start, last one. With shifts 06:00-10:00 and 14:00-18:00 and no attendance,
// 08:00 gives the first, 12:00 the second as the next to start, and 19:00 the second as the last.
// Only an empty list gives none.
std::optional<Shift>
OfficeDriversListData::currentShiftAmong(const QList<Shift> &shifts,
                                         const QHash<QString, AttendanceRecord> &attendance,
                                         const platform::DateTime &now)
{
    if (shifts.isEmpty())
        return std::nullopt;
    QList<Shift> sorted = shifts;
    // The later steps rely on ascending starts: the first future match is the soonest and the back
    // is the latest. Being stable, the sort leaves shifts with equal starts in the order given.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Shift &a, const Shift &b) {
        return a.scheduledStart.isBefore(b.scheduledStart);
    });
    // These pointers refer into the sorted copy, so that list must not be changed while they are
    // in use. The shift itself is returned by value.
    QList<const Shift *> candidates;
    for (const Shift &shift : std::as_const(sorted)) {
        if (shift.kind != ShiftKind::standby && shift.status != ShiftStatus::cancelled)
            candidates.append(&shift);
    }
    // Standby shifts count only when the driver has no other uncancelled shift.
    if (candidates.isEmpty()) {
        for (const Shift &shift : std::as_const(sorted)) {
            if (shift.status != ShiftStatus::cancelled)
                candidates.append(&shift);
        }
    }
    // Every shift is cancelled here; the latest one is still returned, so callers can receive a
    // cancelled shift.
    if (candidates.isEmpty())
        return sorted.back();

    const Shift *clockedIn = nullptr;
    // There is no early exit, so if several shifts are clocked in without an end, the one starting
    // last wins. An open record outranks the schedule, even after the scheduled end.
    for (const Shift *shift : std::as_const(candidates)) {
        const auto record = attendance.constFind(shift->id);
        if (record != attendance.constEnd() && record->actualStart && !record->actualEnd)
            clockedIn = shift;
    }
    if (clockedIn)
        return *clockedIn;
    for (const Shift *shift : std::as_const(candidates)) {
        // The start is inclusive and the end exclusive: at exactly 10:00 a 06:00-10:00 shift no
        // longer matches, and one starting at 10:00 does.
        if (!now.isBefore(shift->scheduledStart) && now.isBefore(shift->scheduledEnd))
            return *shift;
    }
    for (const Shift *shift : std::as_const(candidates)) {
        if (shift->scheduledStart.isAfter(now))
            return *shift;
    }
    return *candidates.back();
}

std::optional<Shift> OfficeDriversListData::todayShiftFor(const QString &driverId) const
{
    const auto shifts = m_shiftsByDriver.constFind(driverId);
    if (shifts == m_shiftsByDriver.constEnd())
        return std::nullopt;
    return currentShiftAmong(*shifts, m_parts.attendanceByShiftId, m_parts.now.instant());
}

// Gives none when the driver has no shift today. The grace minutes come from the shift's depot if
// it is among the loaded ones, otherwise from the company default. A shift without attendance is
// passed on with an empty record.
std::optional<AttendanceStatus> OfficeDriversListData::statusFor(const QString &driverId) const
{
    const std::optional<Shift> shift = todayShiftFor(driverId);
    if (!shift)
        return std::nullopt;
    int graceMinutes = m_parts.company.defaultAttendanceGraceMinutes;
    if (shift->depotId) {
        const auto depot = m_parts.depotsById.constFind(*shift->depotId);
        if (depot != m_parts.depotsById.constEnd())
            graceMinutes = depot->attendanceGraceMinutes;
    }
    std::optional<AttendanceRecord> record;
    const auto found = m_parts.attendanceByShiftId.constFind(shift->id);
    if (found != m_parts.attendanceByShiftId.constEnd())
        record = *found;
    return AttendanceCalculator::deriveStatus(record, graceMinutes, m_parts.now.instant(), *shift);
}

// Applies the active, search and shift filters in turn, then sorts by lower-cased name. Status
// comes last because it sorts the driver's shifts on each call.
QList<AppUser> OfficeDriversListData::filteredDrivers(OfficeDriverActiveFilter activeFilter,
                                                      const QString &search,
                                                      OfficeDriverShiftFilter shiftFilter) const
{
    const QString needle = search.trimmed().toLower();
    struct Kept
    {
        QString sortKey;
        // Points into the snapshot's driver list, so users are copied only once, after sorting.
        const AppUser *driver;
    };
    QList<Kept> kept;
    kept.reserve(m_parts.drivers.size());
    for (const AppUser &driver : m_parts.drivers) {
        if (activeFilter == OfficeDriverActiveFilter::active && !driver.isActive)
            continue;
        if (activeFilter == OfficeDriverActiveFilter::inactive && driver.isActive)
            continue;
        // A blank search keeps everyone. Otherwise the text may match in the name, the email, or
        // across the space joining them.
        if (!needle.isEmpty()) {
            const QString haystack
                = (driver.displayName + QLatin1Char(' ') + driver.email).toLower();
            if (!haystack.contains(needle))
                continue;
        }
        if (shiftFilter != OfficeDriverShiftFilter::all) {
            const std::optional<AttendanceStatus> status = statusFor(driver.id);
            const bool late = status == AttendanceStatus::late;
            const bool onShift = status == AttendanceStatus::onShift;
            // Late drivers also pass the on-shift filter, while the late filter admits late ones
            // alone. A driver without a status equals neither value and is dropped by both.
            if (shiftFilter == OfficeDriverShiftFilter::late ? !late : !(late || onShift))
                continue;
        }
        kept.append({driver.displayName.toLower(), &driver});
    }
    // QString's operator< compares UTF-16 code units, no locale collation.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Kept &a, const Kept &b) { return a.sortKey < b.sortKey; });
    QList<AppUser> out;
    out.reserve(kept.size());
    for (const Kept &entry : std::as_const(kept))
        out.append(*entry.driver);
    return out;
}

// Counts over the whole snapshot, whatever filters the list has applied.
int OfficeDriversListData::activeDriverCount() const
{
    return int(std::count_if(m_parts.drivers.cbegin(), m_parts.drivers.cend(),
                             [](const AppUser &driver) { return driver.isActive; }));
}

int OfficeDriversListData::openAlertCount(const QString &driverId) const
{
    return m_alertCountByDriver.value(driverId, 0);
}

std::optional<QString> OfficeDriverRowContent::summaryLine() const
{
    if (summaryParts.isEmpty())
        return std::nullopt;
    return summaryParts.join(QStringLiteral(" \u00b7 "));
}

// Parts are added in display order: shift, vehicle, alerts. Each is skipped when absent, so a
// driver with only two alerts reads "2 alerts".
OfficeDriverRowContent OfficeDriverRowContent::from(const OfficeDriversListData &data,
                                                    const AppUser &driver)
{
    OfficeDriverRowContent content;
    content.initials = OfficeDriversListPresentation::driverInitials(driver.displayName);
    content.todayShift = data.todayShiftFor(driver.id);
    content.status = data.statusFor(driver.id);
    content.alertCount = data.openAlertCount(driver.id);
    if (content.todayShift)
        content.summaryParts.append(
            QStringLiteral("Today ")
            + ShiftFormatters::scheduleLabel(*content.todayShift, data.clock()));
    const auto usage = data.activeUsageByDriverId().constFind(driver.id);
    if (usage != data.activeUsageByDriverId().constEnd())
        content.summaryParts.append(usage->vehicleRegistrationSnapshot);
    if (content.alertCount > 0)
        content.summaryParts.append(
            QString::number(content.alertCount)
            + (content.alertCount == 1 ? QStringLiteral(" alert") : QStringLiteral(" alerts")));
    return content;
}

QString OfficeDriversListPresentation::driverInitials(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList pieces = name.trimmed().split(blanks);
    // Splitting an empty string yields one empty piece, so the first piece must be tested as well
    // as the list.
    if (pieces.isEmpty() || pieces.first().isEmpty())
        return QStringLiteral("?");
    if (pieces.size() == 1)
        return pieces.first().left(1).toUpper();
    // Middle names are ignored: "Anna Maria Lee" gives "AL".
    return (pieces.first().left(1) + pieces.last().left(1)).toUpper();
}

// Loading outranks any counts, and an unknown driver count gives the general description. With 12
// drivers, 10 active and 3 shown, the parts are "12 drivers", "10 active" and "3 shown".
QString OfficeDriversListPresentation::overviewSubtitle(std::optional<int> activeCount,
                                                        std::optional<int> driverCount,
                                                        std::optional<int> shownCount, bool loading)
{
    if (loading)
        return QStringLiteral("Loading drivers\u2026");
    if (!driverCount)
        return QStringLiteral("People who can complete walkarounds and be scheduled. Remove a "
                              "driver to revoke access; history stays for compliance.");
    if (*driverCount == 0)
        return QStringLiteral("No drivers yet. Invite your first driver to get started.");
    QStringList parts;
    parts.append(QString::number(*driverCount)
                 + (*driverCount == 1 ? QStringLiteral(" driver") : QStringLiteral(" drivers")));
    if (activeCount)
        parts.append(QString::number(*activeCount) + QStringLiteral(" active"));
    // The shown count appears only when it differs from the total, so an unfiltered list does not
    // repeat the number.
    if (shownCount && *shownCount != *driverCount)
        parts.append(QString::number(*shownCount) + QStringLiteral(" shown"));
    return parts.join(QStringLiteral(" \u00b7 "));
}

std::optional<OfficeDriverRowTint>
OfficeDriversListPresentation::driverRowTint(int alertCount, const AppUser &driver,
                                             const std::optional<AttendanceStatus> &status)
{
    // The order sets precedence: an inactive driver keeps this tint even with a missed shift or
    // open alerts, and a missed shift outranks alerts.
    if (!driver.isActive)
        return OfficeDriverRowTint{0xFF6B7280, 0.06};
    if (status == AttendanceStatus::missed)
        return OfficeDriverRowTint{0xFFDC2626, 0.06};
    if (status == AttendanceStatus::late || alertCount > 0)
        return OfficeDriverRowTint{0xFFF59E0B, 0.08};
    return std::nullopt;
}
