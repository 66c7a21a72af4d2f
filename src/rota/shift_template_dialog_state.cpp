/*
 * Carries the two dialogs from stored records to field values and back again. On the editor side,
 * initialEditorFields fills the fields, withEditorJobType applies a choice, and submitEditor turns
 * them into either messages or a template. On the assign side, initialAssignFields preselects,
 * withTemplateJobType derives the job type from the chosen template, and submitAssign builds the
 * request. The functions keep no state between calls: they take the fields as an argument, and
 * those that alter them return a changed copy, which the caller has to store.
 */
#include "rota/shift_template_dialog_state.h"

#include <algorithm>

namespace ShiftTemplateDialogRules {

namespace {

// Minutes since midnight with seconds ignored, so 14:30 gives 14 * 60 + 30 = 870. A single number
// lets the checks compare times and add 1440 for the next day.
int templateDialogMinutes(const QTime &time)
{
    return time.hour() * 60 + time.minute();
}

// The match is exact, letter case included, so callers trim the text first.
std::optional<QString> templateDialogPresetNamed(const QString &text,
                                                 const QList<ShiftNotePreset> &presets)
{
    for (const ShiftNotePreset &preset : presets) {
        if (preset.name == text)
            return text;
    }
    return std::nullopt;
}

} // namespace

QList<ShiftNotePreset> orderedPresets(const QList<ShiftNotePreset> &presets)
{
    QList<ShiftNotePreset> ordered = presets;
    // A plain std::sort may swap job types of equal displayOrder, which would let the list change
    // its order for no visible reason.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ShiftNotePreset &a, const ShiftNotePreset &b) {
                         return a.displayOrder < b.displayOrder;
                     });
    return ordered;
}

std::optional<QString> selectionForNotes(const QString &notes,
                                         const QList<ShiftNotePreset> &presets)
{
    const QString trimmed = notes.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (templateDialogPresetNamed(trimmed, presets))
        return trimmed;
    // A note that matches no job type, for instance because the job type was renamed, counts as
    // custom, so its text can still be shown and kept.
    return QString::fromLatin1(kCustomJobType);
}

EditorFields initialEditorFields(const QList<Depot> &depots,
                                 const std::optional<ShiftTemplate> &shiftTemplate,
                                 const QList<ShiftNotePreset> &presets)
{
    EditorFields fields;
    // Filled before the early return below, so a new template gets the colours as well as an
    // existing one.
    for (const ShiftNotePreset &preset : presets)
        fields.calendarColors.insert(preset.id, preset.calendarColor);
    // A new template starts on the first depot, or on none when there are no depots; the rest
    // stays at the defaults of EditorFields, such as 08:00 to 16:00 with a 30 minute break.
    if (!shiftTemplate) {
        if (!depots.isEmpty())
            fields.depotId = depots.first().id;
        return fields;
    }
    const ShiftTemplate &t = *shiftTemplate;
    fields.name = t.name;
    // Taken over even when empty: an existing template without a depot must not pick up the first
    // one just by being opened.
    fields.depotId = t.depotId;
    fields.start = QTime(t.startHour, t.startMinute);
    fields.end = QTime(t.endHour, t.endMinute);
    // The editor holds a single vehicle, so the first of the list stands for the assignment, and
    // only in fixed mode.
    if (t.vehicleAssignmentMode == VehicleAssignmentMode::fixed && !t.assignedVehicleIds.isEmpty())
        fields.vehicleId = t.assignedVehicleIds.first();
    fields.breakText = QString::number(t.breakMinutes);
    // A QTime needs both its hour and its minute, and submitEditor refuses half a window, so both
    // ends are filled together or not at all.
    if (t.nonWorkingStartHour && t.nonWorkingStartMinute && t.nonWorkingEndHour
        && t.nonWorkingEndMinute) {
        fields.nonWorkingStart = QTime(*t.nonWorkingStartHour, *t.nonWorkingStartMinute);
        fields.nonWorkingEnd = QTime(*t.nonWorkingEndHour, *t.nonWorkingEndMinute);
    }
    // The note is kept untrimmed here; selectionForNotes and submitEditor do their own trimming.
    fields.customNote = t.notes.value_or(QString());
    fields.jobTypeSelection = selectionForNotes(fields.customNote, orderedPresets(presets));
    return fields;
}

// Because a job type's name is written into the note, switching from "Airport" to custom leaves
// "Airport" there as a text to edit.
EditorFields withEditorJobType(EditorFields fields, const std::optional<QString> &selection)
{
    fields.jobTypeSelection = selection;
    if (!selection)
        fields.customNote.clear();
    else if (*selection != QLatin1String(kCustomJobType))
        fields.customNote = *selection;
    return fields;
}

int templateMinutes(const EditorFields &fields)
{
    const int start = templateDialogMinutes(fields.start);
    const int end = templateDialogMinutes(fields.end);
    // For 22:00 to 06:00 this gives 360 + 1440 - 1320 = 480. Such a length can be worked out while
    // the fields are being edited, although submitEditor refuses to save it.
    return end < start ? end + 1440 - start : end - start;
}

// Checks run in stages: name and break together, so both messages can appear at once, then the
// times, the break against the length, and the non-working window, each returning at its first
// problem. The outcome holds a template only when it holds no message.
EditorOutcome submitEditor(const EditorFields &fields, const std::optional<ShiftTemplate> &original,
                           const QList<Depot> &depots)
{
    EditorOutcome outcome;
    const QString name = fields.name.trimmed();
    if (name.isEmpty())
        outcome.nameError = QStringLiteral("Enter a name");
    // The flag is needed because toInt also returns 0 on failure: an empty text, "30.5" or a
    // number too large for an int would otherwise pass as no break.
    bool ok = false;
    const int breakMinutes = fields.breakText.trimmed().toInt(&ok);
    if (!ok)
        outcome.breakError = QStringLiteral("Enter a whole number");
    else if (breakMinutes < 0)
        outcome.breakError = QStringLiteral("Cannot be negative");
    if (outcome.nameError || outcome.breakError)
        return outcome;
    // A template is one stretch within a day: its end after its start, never past midnight
    // and never of no length. Its shifts are laid on the day they are given.
    const int start = templateDialogMinutes(fields.start);
    const int end = templateDialogMinutes(fields.end);
    // From here on end - start is positive, which the break check below relies on.
    if (start >= end) {
        outcome.error = QStringLiteral("End time must be after the start time.");
        return outcome;
    }
    // A break as long as the shift leaves no working time: every hours figure of its shifts
    // would read zero or less.
    if (breakMinutes >= end - start) {
        // With 08:00 to 16:00 the length is 480 minutes, so a break of 479 is accepted and one of
        // 480 is not.
        outcome.breakError = QStringLiteral("Must be shorter than the shift");
        return outcome;
    }
    if (fields.nonWorkingStart || fields.nonWorkingEnd) {
        if (!fields.nonWorkingStart || !fields.nonWorkingEnd) {
            outcome.error = QStringLiteral("Set both non-working start and finish, or clear them.");
            return outcome;
        }
        // Both ends are known to be set here, so they can be read directly.
        const int from = templateDialogMinutes(*fields.nonWorkingStart);
        int to = templateDialogMinutes(*fields.nonWorkingEnd);
        // A finish not after the start is the next day's, so such a window outruns the template.
        if (to <= from)
            to += 1440;
        // The window may touch the template's edges. In 08:00 to 16:00 (480 to 960), 12:00 to
        // 12:30 passes as 720 to 750, while 15:30 to 00:15 becomes 930 to 1455 and is refused.
        // Equal times become a full 1440 minutes, longer than a template can be.
        if (from < start || to > end) {
            outcome.error
                = QStringLiteral("Non-working time must sit inside the shift start and finish.");
            return outcome;
        }
    }
    ShiftTemplate t;
    // The id decides whether the repository updates or inserts, so it must come from the original;
    // a new template keeps it empty. What the editor does not show is carried over here, or saving
    // would reset it to its default.
    if (original) {
        t.id = original->id;
        t.companyId = original->companyId;
        t.active = original->active;
        t.createdBy = original->createdBy;
        t.createdAt = original->createdAt;
    }
    t.name = name;
    t.startHour = fields.start.hour();
    t.startMinute = fields.start.minute();
    t.endHour = fields.end.hour();
    t.endMinute = fields.end.minute();
    if (fields.depotId) {
        t.depotId = fields.depotId;
        // The old name is only a fallback for the same depot; the loop below replaces it with the
        // current one when the depot is listed. A newly chosen depot that is not listed gets no
        // name rather than the previous depot's.
        t.depotNameSnapshot = original && original->depotId == fields.depotId
            ? original->depotNameSnapshot
            : std::nullopt;
        for (const Depot &depot : depots) {
            if (depot.id == *fields.depotId)
                t.depotNameSnapshot = depot.name;
        }
    }
    t.breakMinutes = breakMinutes;
    if (fields.nonWorkingStart && fields.nonWorkingEnd) {
        t.nonWorkingStartHour = fields.nonWorkingStart->hour();
        t.nonWorkingStartMinute = fields.nonWorkingStart->minute();
        t.nonWorkingEndHour = fields.nonWorkingEnd->hour();
        t.nonWorkingEndMinute = fields.nonWorkingEnd->minute();
    }
    // The selection decides, not the note text: without one the notes stay empty whatever
    // customNote holds, and a blank custom note is stored as none.
    if (fields.jobTypeSelection) {
        if (*fields.jobTypeSelection != QLatin1String(kCustomJobType))
            t.notes = *fields.jobTypeSelection;
        else if (!fields.customNote.trimmed().isEmpty())
            t.notes = fields.customNote.trimmed();
    }
    // Without a vehicle, the mode and the list keep their defaults, which is how clearing the
    // field removes an assignment.
    if (fields.vehicleId) {
        t.vehicleAssignmentMode = VehicleAssignmentMode::fixed;
        t.assignedVehicleIds = {*fields.vehicleId};
    }
    outcome.shiftTemplate = t;
    return outcome;
}

// The day can differ from the UTC one: 23:30 UTC is already the next date where local time is an
// hour ahead.
QDate dateOnly(const CompanyClock &clock, CompanyClock::Instant value)
{
    return clock.toLocal(value).date();
}

// None also covers an id that is no longer in the list, so callers need not tell a stale choice
// from a missing one.
std::optional<ShiftTemplate> templateFor(const QList<ShiftTemplate> &templates,
                                         const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const ShiftTemplate &t : templates) {
        if (t.id == *id)
            return t;
    }
    return std::nullopt;
}

// Unlike withEditorJobType, a matching job type leaves customNote empty, because resolvedJobType
// reads that text only for custom. No template counts as blank notes and clears both fields.
AssignFields withTemplateJobType(AssignFields fields,
                                 const std::optional<ShiftTemplate> &shiftTemplate,
                                 const QList<ShiftNotePreset> &presets)
{
    const QString notes
        = shiftTemplate ? shiftTemplate->notes.value_or(QString()).trimmed() : QString();
    if (notes.isEmpty()) {
        fields.jobTypeSelection.reset();
        fields.customNote.clear();
    } else if (templateDialogPresetNamed(notes, presets)) {
        fields.jobTypeSelection = notes;
        fields.customNote.clear();
    } else {
        fields.jobTypeSelection = QString::fromLatin1(kCustomJobType);
        fields.customNote = notes;
    }
    return fields;
}

AssignFields initialAssignFields(const AssignInputs &inputs)
{
    AssignFields fields;
    // An invalid date in the set would count as a chosen day in canAssign.
    if (inputs.initialDate.isValid())
        fields.dates.insert(inputs.initialDate);
    if (!inputs.templates.isEmpty()) {
        fields.templateId = inputs.templates.first().id;
        fields = withTemplateJobType(fields, templateFor(inputs.templates, fields.templateId),
                                     inputs.jobTypes);
    }
    if (inputs.initialDriverId)
        fields.driverIds.insert(*inputs.initialDriverId);
    return fields;
}

// With a week of the 3rd to the 9th and the 1st and 12th also chosen, the choices are the 3rd to
// the 9th, then the 1st and the 12th. Invalid and repeated week days are dropped.
QList<QDate> dayChoices(const AssignInputs &inputs, const AssignFields &fields)
{
    QList<QDate> days;
    for (const QDate &day : inputs.weekDays) {
        if (day.isValid() && !days.contains(day))
            days.append(day);
    }
    QList<QDate> extra;
    for (const QDate &day : fields.dates) {
        if (!days.contains(day))
            extra.append(day);
    }
    // A QSet has no fixed order, so the further dates have to be sorted to appear in the same
    // place every time.
    std::sort(extra.begin(), extra.end());
    days += extra;
    if (days.isEmpty())
        days.append(dateOnly(inputs.clock, inputs.clock.nowLocal()));
    return days;
}

QList<AppUser> filteredDrivers(const QList<AppUser> &drivers, const QString &search)
{
    // Both sides are lowered, so the search ignores letter case and finds the key anywhere in the
    // display name.
    const QString key = search.trimmed().toLower();
    if (key.isEmpty())
        return drivers;
    QList<AppUser> shown;
    for (const AppUser &driver : drivers) {
        if (driver.displayName.toLower().contains(key))
            shown.append(driver);
    }
    return shown;
}

// Adds to the selection and removes nothing: drivers picked under an earlier search stay selected
// while the current one hides them.
AssignFields withVisibleDriversSelected(AssignFields fields, const QList<AppUser> &drivers)
{
    for (const AppUser &driver : filteredDrivers(drivers, fields.search))
        fields.driverIds.insert(driver.id);
    return fields;
}

QString daysSelectedText(int count)
{
    if (count == 0)
        return QStringLiteral("Select every day this job should run.");
    if (count == 1)
        return QStringLiteral("1 day selected");
    return QStringLiteral("%1 days selected").arg(count);
}

std::optional<QString> resolvedJobType(const AssignFields &fields)
{
    if (!fields.jobTypeSelection)
        return std::nullopt;
    if (*fields.jobTypeSelection != QLatin1String(kCustomJobType))
        return fields.jobTypeSelection;
    const QString custom = fields.customNote.trimmed();
    if (custom.isEmpty())
        return std::nullopt;
    return custom;
}

bool canAssign(const AssignInputs &inputs, const AssignFields &fields)
{
    // Looks the template up instead of testing the id alone, so a stale id does not pass.
    // submitAssign repeats only this template check; drivers and days are required here.
    return !inputs.templates.isEmpty() && templateFor(inputs.templates, fields.templateId)
        && !fields.driverIds.isEmpty() && !fields.dates.isEmpty();
}

QString templateDetails(const ShiftTemplate &shiftTemplate)
{
    QStringList parts;
    // Left out when absent or empty, so the line then begins with the break and has no stray
    // separator.
    if (shiftTemplate.depotNameSnapshot && !shiftTemplate.depotNameSnapshot->isEmpty())
        parts.append(*shiftTemplate.depotNameSnapshot);
    const QString breakText = QStringLiteral("%1 min break").arg(shiftTemplate.breakMinutes);
    if (const std::optional<QString> window = shiftTemplate.formatNonWorkingRange())
        parts.append(breakText + QStringLiteral(" · non working ") + *window);
    else
        parts.append(breakText);
    return parts.join(QStringLiteral(" · "));
}

std::optional<AssignRequest> submitAssign(const AssignInputs &inputs, const AssignFields &fields)
{
    const std::optional<ShiftTemplate> chosen = templateFor(inputs.templates, fields.templateId);
    if (!chosen)
        return std::nullopt;
    AssignRequest request;
    // Walking the driver list rather than the id set gives the request full records in the list's
    // order, and drops ids that match no driver.
    for (const AppUser &driver : inputs.drivers) {
        if (fields.driverIds.contains(driver.id))
            request.drivers.append(driver);
    }
    ShiftTemplate::Changes changes;
    const std::optional<QString> jobType = resolvedJobType(fields);
    if (jobType)
        changes.notes = jobType;
    else
        changes.clearNotes = true;
    // The job type goes into a copy for this run; the template in the inputs keeps its own notes.
    request.shiftTemplate = chosen->copyWith(changes);
    request.dates = QList<QDate>(fields.dates.cbegin(), fields.dates.cend());
    std::sort(request.dates.begin(), request.dates.end());
    return request;
}

} // namespace ShiftTemplateDialogRules
