#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>
#include <optional>

#include "fleet/vehicle.h"
#include "rota/shift_note_preset.h"
#include "rota/shift_template.h"
#include "sites/depot.h"
#include "time/company_clock.h"
#include "workplace/app_user.h"

// The template editor's and the assign dialog's rules, apart from their widgets: what they open
// with, how a job type follows a template's notes, which days and drivers are offered, and what
// each hands back.
namespace ShiftTemplateDialogRules {

inline constexpr const char *kCustomJobType = "__custom__";

// Job types by display order; equal orders keep the order given.
QList<ShiftNotePreset> orderedPresets(const QList<ShiftNotePreset> &presets);
// None for a blank note, the trimmed note when a job type has exactly that name, else custom.
std::optional<QString> selectionForNotes(const QString &notes,
                                         const QList<ShiftNotePreset> &presets);

// What the template editor holds while it is open.
struct EditorFields
{
    QString name;
    std::optional<QString> depotId;
    QTime start{8, 0};
    QTime end{16, 0};
    std::optional<QTime> nonWorkingStart;
    std::optional<QTime> nonWorkingEnd;
    std::optional<QString> vehicleId;
    QString breakText = QStringLiteral("30");
    QString customNote;
    std::optional<QString> jobTypeSelection;
    QHash<QString, std::optional<quint32>> calendarColors;

    bool operator==(const EditorFields &) const = default;
};

EditorFields initialEditorFields(const QList<Depot> &depots,
                                 const std::optional<ShiftTemplate> &shiftTemplate,
                                 const QList<ShiftNotePreset> &presets);
// A job type chosen from the list: "None" empties the note, a job type writes its name into
// it, custom leaves it as typed.
EditorFields withEditorJobType(EditorFields fields, const std::optional<QString> &selection);

// What "Save" found: one message per field, or the template.
struct EditorOutcome
{
    std::optional<QString> nameError;
    std::optional<QString> breakError;
    std::optional<QString> error;
    std::optional<ShiftTemplate> shiftTemplate;
};
// The template's length in minutes as the editor holds it: an end before the start is the next
// morning's; a start equal to the end gives 0.
int templateMinutes(const EditorFields &fields);

EditorOutcome submitEditor(const EditorFields &fields, const std::optional<ShiftTemplate> &original,
                           const QList<Depot> &depots);

// What the assign dialog holds while it is open.
struct AssignFields
{
    QSet<QDate> dates;
    std::optional<QString> templateId;
    std::optional<QString> jobTypeSelection;
    QString customNote;
    QSet<QString> driverIds;
    QString search;
};

struct AssignInputs
{
    CompanyClock clock = CompanyClock::forTimezone();
    QList<ShiftTemplate> templates;
    QList<AppUser> drivers;
    QDate initialDate;
    std::optional<QString> initialDriverId;
    QList<QDate> weekDays;
    QList<ShiftNotePreset> jobTypes;
};

// The calendar date of an instant in company time.
QDate dateOnly(const CompanyClock &clock, CompanyClock::Instant value);
std::optional<ShiftTemplate> templateFor(const QList<ShiftTemplate> &templates,
                                         const std::optional<QString> &id);
AssignFields initialAssignFields(const AssignInputs &inputs);
// The job type starts from the template's notes, whatever was chosen for the one before.
AssignFields withTemplateJobType(AssignFields fields,
                                 const std::optional<ShiftTemplate> &shiftTemplate,
                                 const QList<ShiftNotePreset> &presets);
// The week's days, then further chosen dates in order; today alone when nothing else.
QList<QDate> dayChoices(const AssignInputs &inputs, const AssignFields &fields);
QList<AppUser> filteredDrivers(const QList<AppUser> &drivers, const QString &search);
AssignFields withVisibleDriversSelected(AssignFields fields, const QList<AppUser> &drivers);
// "Select every day this job should run.", "1 day selected", "3 days selected".
QString daysSelectedText(int count);
// The job type a run's shifts carry; none clears the template's notes.
std::optional<QString> resolvedJobType(const AssignFields &fields);
bool canAssign(const AssignInputs &inputs, const AssignFields &fields);
// The details line under the template choice: depot, break and the non-working window.
QString templateDetails(const ShiftTemplate &shiftTemplate);

struct AssignRequest
{
    ShiftTemplate shiftTemplate;
    QList<QDate> dates;
    QList<AppUser> drivers;
};
std::optional<AssignRequest> submitAssign(const AssignInputs &inputs, const AssignFields &fields);

} // namespace ShiftTemplateDialogRules

using ShiftTemplateAssignRequest = ShiftTemplateDialogRules::AssignRequest;
