/*
 * Works out what the office rota week shows and allows, keeping no state between calls. The week
 * functions step by calendar days through the CompanyClock passed in, and the cell and day lookups
 * rest on the dates they give. The chip and drop rules both ask RotaShiftRelocate, so a chip that
 * offers dragging and a cell that takes the drop agree. The remaining functions put together the
 * texts for standby clashes, overlaps, publishing and moves.
 */
#include "rota/office_rota_presentation.h"

#include <algorithm>

#include "rota/rota_shift_relocate.h"
#include "rota/shift_formatters.h"
#include "rota/shift_note_calendar_color.h"
#include "workplace/app_user.h"

QList<CompanyDateTime> OfficeRotaPresentation::weekDays(const CompanyClock &clock,
                                                        CompanyClock::Instant weekStart)
{
    QList<CompanyDateTime> days;
    days.reserve(7);
    // Every day is counted from weekStart itself rather than from the day before, so the entries
    // do not depend on one another.
    for (int i = 0; i < 7; ++i)
        days.append(clock.addCalendarDays(weekStart, i));
    return days;
}

CompanyDateTime OfficeRotaPresentation::shiftedWeek(const CompanyClock &clock,
                                                    CompanyClock::Instant weekStart, int weeks)
{
    return clock.addCalendarDays(weekStart, 7 * weeks);
}

QDate OfficeRotaPresentation::dayDate(const CompanyClock &clock, CompanyClock::Instant day)
{
    return clock.toLocal(day).date();
}

// Compares plain dates, so today has to be the company's date. For the week of Monday 3 March, 5
// March returns 5 March, while 12 March matches no day and gives 3 March.
QDate OfficeRotaPresentation::selectedDayForWeek(const CompanyClock &clock,
                                                 CompanyClock::Instant weekStart,
                                                 const QDate &today)
{
    const QList<CompanyDateTime> days = weekDays(clock, weekStart);
    for (const CompanyDateTime &day : days) {
        if (dayDate(clock, day) == today)
            return today;
    }
    // weekDays returns seven entries for any week, so front() has an element.
    return dayDate(clock, days.front());
}

// The order of the tests is the precedence: a cancelled standby is grey, and the notes are read
// only for a shift that is neither cancelled nor a standby.
quint32 OfficeRotaPresentation::accent(const Shift &shift, const QList<ShiftNotePreset> &presets)
{
    if (shift.status == ShiftStatus::cancelled)
        return kCancelledAccent;
    if (shift.kind == ShiftKind::standby)
        return kStandbyAccent;
    return ShiftNoteCalendarColor::forNotes(shift.notes, presets).value_or(kDefaultAccent);
}

OfficeRotaPresentation::ChipActions OfficeRotaPresentation::chipActions(const Shift &shift)
{
    ChipActions actions;
    const bool live = shift.status != ShiftStatus::cancelled;
    actions.edit = live;
    // A live shift that canRelocate refuses can still be edited, but not dragged.
    actions.drag = live && RotaShiftRelocate::canRelocate(shift);
    actions.cancel = live;
    actions.remove = !live;
    // Confirm and swap exclude each other, and a cancelled standby gets neither: its one action is
    // remove.
    if (live && shift.kind == ShiftKind::standby) {
        actions.confirm = !shift.standbyConfirmedAt.has_value();
        actions.swap = shift.standbyConfirmedAt.has_value();
    }
    return actions;
}

// The relocation test comes first, so isNoOp is asked only about a shift that may move at all.
bool OfficeRotaPresentation::acceptsDrop(const CompanyClock &clock, const AppUser &targetDriver,
                                         const Shift &shift, CompanyClock::Instant targetDay)
{
    return RotaShiftRelocate::canRelocate(shift)
        && !RotaShiftRelocate::isNoOp(clock, targetDriver, shift, targetDay);
}

// Integer division leaves up to 6 px unused: 1200 px gives (1200 - 148) / 7 = 150. With 1000 px
// the share is 121, which is raised to 124, so the grid then needs 148 + 7 * 124 = 1016 px, more
// than it was given.
int OfficeRotaPresentation::dayColumnWidth(int availableWidth)
{
    return std::max(kMinimumDayColumnWidth, (availableWidth - kDriverColumnWidth) / 7);
}

// Scans the whole week for one cell. A shift that runs past midnight appears on its start day and
// not again on the next.
QList<Shift> OfficeRotaPresentation::cellShifts(const QList<Shift> &weekShifts,
                                                const QString &driverId, CompanyClock::Instant day,
                                                const CompanyClock &clock)
{
    // Same-day tests at midday of the company date, so a day that starts or ends an hour off
    // across a clock change still matches its own shifts.
    const CompanyDateTime noon = clock.combineLocal(dayDate(clock, day), 12, 0);
    QList<Shift> listed;
    for (const Shift &shift : weekShifts) {
        if (shift.driverId == driverId && clock.isSameLocalDay(shift.scheduledStart, noon))
            listed.append(shift);
    }
    return listed;
}

QString OfficeRotaPresentation::standbyLabel(const std::optional<StandbyPeriod> &period)
{
    if (!period)
        return QStringLiteral("Standby");
    switch (*period) {
    case StandbyPeriod::morning:
        return QStringLiteral("Morning standby");
    case StandbyPeriod::afternoon:
        return QStringLiteral("Afternoon standby");
    case StandbyPeriod::evening:
        return QStringLiteral("Evening standby");
    }
    // Reached for a value outside the named periods. The switch has no default label, so a
    // compiler that checks enum switches can report a period added later.
    return QStringLiteral("Standby");
}

// The candidate's own kind and status are not looked at, so call this for a live standby.
std::optional<QString> OfficeRotaPresentation::standbyClashMessage(const Shift &candidate,
                                                                   const QList<Shift> &weekShifts,
                                                                   const CompanyClock &clock)
{
    for (const Shift &other : weekShifts) {
        // Skipping the candidate's id lets an edited standby be checked against a list that still
        // holds it. Two empty periods compare equal, so two standbys without a period clash.
        const bool clashes = other.id != candidate.id && other.driverId == candidate.driverId
            && other.kind == ShiftKind::standby && other.status != ShiftStatus::cancelled
            && other.standbyPeriod == candidate.standbyPeriod
            && clock.isSameLocalDay(other.scheduledStart, candidate.scheduledStart);
        if (clashes) {
            return QStringLiteral("This driver already has a ")
                + standbyLabel(candidate.standbyPeriod).toLower() + QStringLiteral(" that day.");
        }
    }
    return std::nullopt;
}

QString OfficeRotaPresentation::overlapLine(const Shift &shift, const CompanyClock &clock)
{
    return QStringLiteral("• ") + clock.formatDayLabel(shift.scheduledStart) + QLatin1Char(' ')
        + clock.formatTime(shift.scheduledStart) + QStringLiteral("–")
        + clock.formatTime(shift.scheduledEnd);
}

// An empty list still yields the opening line and the question, so the caller has to check for
// overlaps first.
QString OfficeRotaPresentation::overlapQuestion(const QList<Shift> &overlapping,
                                                const CompanyClock &clock)
{
    QStringList lines{QStringLiteral("This driver already has a shift that overlaps this time:")};
    for (const Shift &shift : overlapping)
        lines.append(overlapLine(shift, clock));
    lines.append(QStringLiteral("Save this shift anyway?"));
    return lines.join(QLatin1Char('\n'));
}

QString OfficeRotaPresentation::republishMessage(int notified)
{
    // Zero and one have their own wording; other counts take the plural text.
    if (notified == 0)
        return QStringLiteral("No shift changes to send.");
    if (notified == 1)
        return QStringLiteral("1 driver notified of the rota update.");
    return QString::number(notified) + QStringLiteral(" drivers notified of the rota update.");
}

QString OfficeRotaPresentation::movedMessage(const AppUser &driver, CompanyClock::Instant day,
                                             const CompanyClock &clock)
{
    return QStringLiteral("Moved to ") + driver.displayName + QStringLiteral(" · ")
        + clock.formatDayLabel(day);
}
