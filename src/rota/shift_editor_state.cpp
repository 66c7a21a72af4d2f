/*
 * Holds the shift editor's logic without any widgets: stored shifts become editable fields, and
 * fields become a shift or an error. initialFields fills the form, the with... functions return an
 * adjusted copy of the fields after a choice that affects others, and submit validates the result
 * and builds the shift. Dates and times in the fields are company local time, converted through
 * the clock in the inputs. Nothing is stored here; the outcome carries either the shift or the
 * messages to show.
 */
#include "rota/shift_editor_state.h"

#include <algorithm>

namespace {

QTime shiftEditorLocalTime(const CompanyClock &clock, const platform::DateTime &instant)
{
    const CompanyDateTime local = clock.toLocal(instant);
    return QTime(local.hour(), local.minute());
}

// Gives each period the local hour at which its standby slot starts; submit builds the stored
// times from it.
int shiftEditorStandbyHour(StandbyPeriod period)
{
    switch (period) {
    case StandbyPeriod::morning:
        return 6;
    case StandbyPeriod::afternoon:
        return 14;
    case StandbyPeriod::evening:
        return 18;
    }
    return 6;
}

} // namespace

ShiftEditorFields ShiftEditorRules::initialFields(const ShiftEditorInputs &inputs)
{
    ShiftEditorFields fields;
    const CompanyClock &clock = inputs.clock;
    if (!inputs.shift) {
        // Today is taken in company time, which can be a different date from the one on the user's
        // device.
        const QDate date = inputs.initialDate.value_or(clock.nowLocal().date());
        fields.startDate = date;
        fields.endDate = date;
        fields.driverId = inputs.initialDriverId;
        if (!inputs.depots.isEmpty())
            fields.depotId = inputs.depots.first().id;
        fields.standby = inputs.standby;
        return fields;
    }
    const Shift &shift = *inputs.shift;
    // Swapping turns a standby into a timed shift: driver, depot, date and notes carry over, but
    // the times, break and non-working window keep the field defaults, since a standby's stored
    // times are only a short slot.
    const bool swap = inputs.swapStandby;
    fields.driverId = shift.driverId;
    fields.depotId = shift.depotId;
    if (shift.vehicleAssignmentMode == VehicleAssignmentMode::fixed
        && !shift.assignedVehicleIds.isEmpty())
        fields.vehicleId = shift.assignedVehicleIds.first();
    fields.standby = !swap && shift.kind == ShiftKind::standby;
    fields.period = shift.standbyPeriod.value_or(StandbyPeriod::morning);
    fields.startDate = clock.toLocal(shift.scheduledStart).date();
    fields.endDate = swap ? fields.startDate : clock.toLocal(shift.scheduledEnd).date();
    if (!swap) {
        fields.start = shiftEditorLocalTime(clock, shift.scheduledStart);
        fields.end = shiftEditorLocalTime(clock, shift.scheduledEnd);
        fields.breakText = QString::number(shift.breakMinutes);
        if (shift.nonWorkingStart && shift.nonWorkingEnd) {
            fields.nonWorkingStart = shiftEditorLocalTime(clock, *shift.nonWorkingStart);
            fields.nonWorkingEnd = shiftEditorLocalTime(clock, *shift.nonWorkingEnd);
        }
    }
    fields.customNote = shift.notes.value_or(QString()).trimmed();
    // Must follow the trimmed note, because the selection is found by comparing that text with the
    // preset names.
    fields.jobTypeSelection = selectionForNotes(fields.customNote, inputs.jobTypes);
    return fields;
}

QList<ShiftNotePreset> ShiftEditorRules::orderedPresets(const QList<ShiftNotePreset> &presets)
{
    QList<ShiftNotePreset> ordered = presets;
    // A stable sort keeps presets with the same display order in the order they came.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ShiftNotePreset &a, const ShiftNotePreset &b) {
                         return a.displayOrder < b.displayOrder;
                     });
    return ordered;
}

std::optional<QString> ShiftEditorRules::selectionForNotes(const QString &notes,
                                                           const QList<ShiftNotePreset> &presets)
{
    if (notes.isEmpty())
        return std::nullopt;
    for (const ShiftNotePreset &preset : presets) {
        if (preset.name == notes)
            return notes;
    }
    // Text that equals no preset name exactly, including case, is shown as a custom note, so it is
    // kept even if its preset was renamed.
    return kCustomJobType;
}

std::optional<QString> ShiftEditorRules::resolvedNotes(const ShiftEditorFields &fields)
{
    if (!fields.jobTypeSelection)
        return std::nullopt;
    if (*fields.jobTypeSelection != kCustomJobType)
        return fields.jobTypeSelection;
    // A custom note of only spaces is saved as no note.
    const QString custom = fields.customNote.trimmed();
    return custom.isEmpty() ? std::nullopt : std::optional<QString>(custom);
}

std::optional<QString> ShiftEditorRules::breakError(const QString &text)
{
    bool ok = false;
    // Empty text and "1.5" both fail to parse, while "-5" parses and is caught by the sign check
    // below.
    const int minutes = text.trimmed().toInt(&ok);
    if (!ok)
        return QStringLiteral("Enter a whole number");
    if (minutes < 0)
        return QStringLiteral("Cannot be negative");
    return std::nullopt;
}

QString ShiftEditorRules::title(const ShiftEditorInputs &inputs, const ShiftEditorFields &fields)
{
    // Swap is tested first because it also edits an existing shift and would otherwise read as an
    // edit.
    if (inputs.swapStandby)
        return QStringLiteral("Swap for shift");
    if (!inputs.shift)
        return fields.standby ? QStringLiteral("Add standby") : QStringLiteral("Add shift");
    return fields.standby ? QStringLiteral("Edit standby") : QStringLiteral("Edit shift");
}

ShiftEditorFields ShiftEditorRules::withStandby(ShiftEditorFields fields, bool standby)
{
    // Applies only when standby is switched off, so repeating the current choice keeps the typed
    // times. A stored standby loads as a slot such as 06:00-06:15 with break 0, which would make a
    // poor timed shift; it becomes 08:00-16:00 with break 30. Any other break text stays.
    if (fields.standby && !standby) {
        fields.start = QTime(8, 0);
        fields.end = QTime(16, 0);
        fields.endDate = fields.startDate;
        if (fields.breakText.trimmed() == QLatin1String("0"))
            fields.breakText = QStringLiteral("30");
    }
    fields.standby = standby;
    return fields;
}

ShiftEditorFields ShiftEditorRules::withStartDate(ShiftEditorFields fields, const QDate &date)
{
    // The old start date must still be in place for this test. With a shift from Monday to
    // Tuesday, moving the start to Wednesday pulls the end to Wednesday, while moving it to Sunday
    // leaves the end on Tuesday. A one-day shift stays on one day.
    if (fields.endDate == fields.startDate || fields.endDate < date)
        fields.endDate = date;
    fields.startDate = date;
    return fields;
}

ShiftEditorFields ShiftEditorRules::withJobType(ShiftEditorFields fields,
                                                const std::optional<QString> &selection)
{
    fields.jobTypeSelection = selection;
    // Picking a preset copies its name into the note, so switching to custom afterwards starts
    // from that text.
    if (!selection)
        fields.customNote.clear();
    else if (*selection != kCustomJobType)
        fields.customNote = *selection;
    return fields;
}

ShiftEditorOutcome ShiftEditorRules::submit(const ShiftEditorInputs &inputs,
                                            const ShiftEditorFields &fields)
{
    ShiftEditorOutcome outcome;
    const CompanyClock &clock = inputs.clock;
    const std::optional<Shift> &edited = inputs.shift;
    const AppUser *driver = nullptr;
    if (fields.driverId) {
        for (const AppUser &user : inputs.drivers) {
            if (user.id == *fields.driverId)
                driver = &user;
        }
    }
    // A driver who has left the active list keeps the shift under the name it was saved with.
    const bool keepsEditedDriver
        = driver == nullptr && edited && fields.driverId && *fields.driverId == edited->driverId;
    if (driver == nullptr && !keepsEditedDriver)
        outcome.driverError = QStringLiteral("Select a driver");
    // A standby is stored with break 0, so its break text is not checked. Both field errors are
    // gathered before returning, so they can be shown together.
    if (!fields.standby)
        outcome.breakError = breakError(fields.breakText);
    if (outcome.driverError || outcome.breakError)
        return outcome;

    // Building on the edited shift keeps what the form does not hold, such as its id, status and
    // creation time.
    Shift shift = edited.value_or(Shift{});
    if (!edited) {
        shift.status = ShiftStatus::scheduled;
        shift.standbyConfirmedAt.reset();
    }
    shift.driverId = *fields.driverId;
    // With no listed driver, this point is reached only through keepsEditedDriver, which requires
    // an edited shift.
    shift.driverNameSnapshot = driver != nullptr ? driver->displayName : edited->driverNameSnapshot;
    shift.rotaWeekId = inputs.rotaWeekId;

    if (fields.standby) {
        const int hour = shiftEditorStandbyHour(fields.period);
        shift.scheduledStart = clock.combineLocal(fields.startDate, hour, 0).instant();
        // The slot lasts 15 minutes on the start date: afternoon is stored as 14:00-14:15. The
        // form's times and end date are ignored.
        shift.scheduledEnd = clock.combineLocal(fields.startDate, hour, 15).instant();
        shift.breakMinutes = 0;
        // Fields left from a timed shift must be cleared, as a standby has no depot, vehicle or
        // break.
        shift.depotId.reset();
        shift.depotNameSnapshot.reset();
        shift.nonWorkingStart.reset();
        shift.nonWorkingEnd.reset();
        shift.kind = ShiftKind::standby;
        shift.standbyPeriod = fields.period;
        shift.notes.reset();
        shift.vehicleAssignmentMode = VehicleAssignmentMode::none;
        shift.assignedVehicleIds.clear();
        outcome.shift = shift;
        return outcome;
    }

    const platform::DateTime start
        = clock.combineLocal(fields.startDate, fields.start.hour(), fields.start.minute())
              .instant();
    const platform::DateTime end
        = clock.combineLocal(fields.endDate, fields.end.hour(), fields.end.minute()).instant();
    // Compares instants rather than clock readings, so an overnight shift passes when its end date
    // is the next day. Equal start and end are refused.
    if (!end.isAfter(start)) {
        outcome.error = QStringLiteral("End date and time must be after the start.");
        return outcome;
    }
    std::optional<platform::DateTime> windowStart;
    std::optional<platform::DateTime> windowEnd;
    if (fields.nonWorkingStart.has_value() != fields.nonWorkingEnd.has_value()) {
        outcome.error = QStringLiteral("Set both non-working start and finish, or clear them.");
        return outcome;
    }
    if (fields.nonWorkingStart) {
        // The window is read on the start date; a finish not after its start is the next day.
        const CompanyDateTime from = clock.combineLocal(
            fields.startDate, fields.nonWorkingStart->hour(), fields.nonWorkingStart->minute());
        CompanyDateTime to = clock.combineLocal(fields.startDate, fields.nonWorkingEnd->hour(),
                                                fields.nonWorkingEnd->minute());
        // For a 22:00-06:00 shift, a window of 23:30-00:15 first puts its finish before its start,
        // so the finish moves to 00:15 the next day.
        if (!to.isAfter(from))
            to = clock.addCalendarDays(to, 1);
        // A window may touch the shift's start or finish, but not pass either.
        if (from.instant().isBefore(start) || to.instant().isAfter(end)) {
            outcome.error
                = QStringLiteral("Non-working time must sit inside the shift start and finish.");
            return outcome;
        }
        windowStart = from.instant();
        windowEnd = to.instant();
    }
    shift.scheduledStart = start;
    shift.scheduledEnd = end;
    // breakError has already accepted this text, so the conversion cannot fail here.
    shift.breakMinutes = fields.breakText.trimmed().toInt();
    shift.nonWorkingStart = windowStart;
    shift.nonWorkingEnd = windowEnd;
    shift.kind = ShiftKind::timed;
    shift.standbyPeriod.reset();
    // A timed shift needs no standby confirmation, so one left from before a swap is dropped.
    shift.standbyConfirmedAt.reset();
    shift.notes = resolvedNotes(fields);
    const Depot *depot = nullptr;
    if (fields.depotId) {
        for (const Depot &candidate : inputs.depots) {
            if (candidate.id == *fields.depotId)
                depot = &candidate;
        }
    }
    if (depot != nullptr) {
        // The name is taken afresh from the current depot, so saving also picks up a rename.
        shift.depotId = depot->id;
        shift.depotNameSnapshot = depot->name;
    } else if (!(fields.depotId && edited && edited->depotId == fields.depotId)) {
        // An archived depot the shift already had keeps its stored name; any other unknown id
        // would save a depot without its name, so the shift goes without one.
        shift.depotId.reset();
        shift.depotNameSnapshot.reset();
    }
    // Mode and vehicle list are set together, so a fixed shift has exactly one vehicle and a shift
    // without a choice has none.
    if (fields.vehicleId) {
        shift.vehicleAssignmentMode = VehicleAssignmentMode::fixed;
        shift.assignedVehicleIds = {*fields.vehicleId};
    } else {
        shift.vehicleAssignmentMode = VehicleAssignmentMode::none;
        shift.assignedVehicleIds.clear();
    }
    outcome.shift = shift;
    return outcome;
}
