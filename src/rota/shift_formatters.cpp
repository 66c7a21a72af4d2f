/*
 * Turns shift and attendance records into the short texts shown on screen. The functions keep no
 * state and work from their arguments alone; times go through the caller's CompanyClock. The
 * standby kind is tested first in the schedule, depot and status texts, because there it replaces
 * the ordinary wording. A function that returns none leaves it to the caller to drop the line or
 * supply its own text.
 */
#include "rota/shift_formatters.h"

QString ShiftFormatters::scheduleLabel(const Shift &shift, const CompanyClock &clock,
                                       const QString &separator)
{
    // The three named periods return from inside this block, so a standby's scheduled times are
    // not shown for them; a period outside the cases would go on to the time range below.
    if (shift.kind == ShiftKind::standby) {
        if (!shift.standbyPeriod)
            return QStringLiteral("Standby");
        switch (*shift.standbyPeriod) {
        case StandbyPeriod::morning:
            return QStringLiteral("Morning standby");
        case StandbyPeriod::afternoon:
            return QStringLiteral("Afternoon standby");
        case StandbyPeriod::evening:
            return QStringLiteral("Evening standby");
        }
    }
    return clock.formatTime(shift.scheduledStart) + separator
        + clock.formatTime(shift.scheduledEnd);
}

std::optional<QString> ShiftFormatters::depotLabel(const Shift &shift)
{
    if (shift.kind == ShiftKind::standby || !shift.depotNameSnapshot)
        return std::nullopt;
    // Trimming before the empty test makes a name of blanks count as no depot, while " North "
    // gives "North".
    const QString name = shift.depotNameSnapshot->trimmed();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}

QString ShiftFormatters::depotLabelOrFallback(const Shift &shift, const QString &missing)
{
    if (shift.kind == ShiftKind::standby)
        return QStringLiteral("—");
    return depotLabel(shift).value_or(missing);
}

QString ShiftFormatters::nonWorkingLabel(const Shift &shift, const CompanyClock &clock)
{
    // Both ends are tested besides the minutes because they are dereferenced below, whatever
    // nonWorkingMinutes() answers.
    if (shift.nonWorkingMinutes() < 1 || !shift.nonWorkingStart || !shift.nonWorkingEnd)
        return QStringLiteral("No non-working time");
    return clock.formatTime(*shift.nonWorkingStart) + QStringLiteral("–")
        + clock.formatTime(*shift.nonWorkingEnd);
}

std::optional<QString> ShiftFormatters::rotaNonWorkingLabel(const Shift &shift,
                                                            const CompanyClock &clock)
{
    // Without this test the prefix would be joined to the other function's "No non-working time".
    if (shift.nonWorkingMinutes() <= 0)
        return std::nullopt;
    return QStringLiteral("Non working ") + nonWorkingLabel(shift, clock);
}

QString ShiftFormatters::breakLabel(int minutes)
{
    return minutes > 0 ? QStringLiteral("%1 min break").arg(minutes) : QStringLiteral("No break");
}

std::optional<QString>
ShiftFormatters::vehicleDisplay(const Shift &shift,
                                const QHash<QString, QString> &registrationsById)
{
    const NormalizedVehicleAssignment assignment = shift.normalizedVehicleAssignment();
    if (assignment.vehicleIds.isEmpty())
        return std::nullopt;
    const QString id = assignment.vehicleIds.first();
    // A missing id gives an empty string here, so an unknown vehicle and one with an empty
    // registration both show the raw id.
    const QString registration = registrationsById.value(id);
    return registration.isEmpty() ? id : registration;
}

QString AttendanceFormatters::statusLabel(AttendanceStatus status,
                                          const std::optional<Shift> &shift)
{
    if (shift && shift->kind == ShiftKind::standby)
        return QStringLiteral("Standby");
    switch (status) {
    case AttendanceStatus::expected:
        return QStringLiteral("Not started");
    case AttendanceStatus::arrived:
        return QStringLiteral("Arrived");
    case AttendanceStatus::onShift:
        return QStringLiteral("On shift");
    case AttendanceStatus::completed:
        return QStringLiteral("Completed");
    case AttendanceStatus::late:
        return QStringLiteral("Late");
    case AttendanceStatus::missed:
        return QStringLiteral("Missed");
    case AttendanceStatus::manuallyAdjusted:
        break;
    }
    // An adjusted record breaks out of the switch to here, as would a status value outside the
    // cases.
    return QStringLiteral("Adjusted");
}
