#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

#include "fleet/vehicle.h"
#include "rota/shift.h"
#include "rota/shift_note_preset.h"
#include "sites/depot.h"
#include "time/company_clock.h"
#include "workplace/app_user.h"

// What the shift editor is opened with.
struct ShiftEditorInputs
{
    CompanyClock clock = CompanyClock::forTimezone();
    QList<AppUser> drivers;
    QList<Depot> depots;
    QList<Vehicle> vehicles;
    std::optional<QDate> initialDate; // company-local
    std::optional<QString> initialDriverId;
    std::optional<Shift> shift; // none: a new shift
    std::optional<QString> rotaWeekId;
    bool standby = false;
    bool swapStandby = false;
    QList<ShiftNotePreset> jobTypes;
};

// The editor's fields as the user has set them; all dates and times company-local.
struct ShiftEditorFields
{
    std::optional<QString> driverId;
    std::optional<QString> depotId;
    QDate startDate;
    QDate endDate;
    QTime start{8, 0};
    QTime end{16, 0};
    std::optional<QTime> nonWorkingStart;
    std::optional<QTime> nonWorkingEnd;
    std::optional<QString> vehicleId; // at most one vehicle is allocated
    bool standby = false;
    StandbyPeriod period = StandbyPeriod::morning;
    // A job type's name, kCustomJobType, or none.
    std::optional<QString> jobTypeSelection;
    QString breakText = QStringLiteral("30");
    QString customNote;

    bool operator==(const ShiftEditorFields &) const = default;
};

// What "Save" gives: the shift to hand back, or the messages that keep the editor open.
struct ShiftEditorOutcome
{
    std::optional<Shift> shift;
    std::optional<QString> error; // under the dates
    std::optional<QString> driverError;
    std::optional<QString> breakError;
};

// The shift editor's rules, apart from its widgets.
namespace ShiftEditorRules {

inline const QString kCustomJobType = QStringLiteral("__custom__");

ShiftEditorFields initialFields(const ShiftEditorInputs &inputs);
// By display order; equal orders keep the order given.
QList<ShiftNotePreset> orderedPresets(const QList<ShiftNotePreset> &presets);
// None for empty text; the text when a preset has exactly that name; else the custom marker.
std::optional<QString> selectionForNotes(const QString &notes,
                                         const QList<ShiftNotePreset> &presets);
std::optional<QString> resolvedNotes(const ShiftEditorFields &fields);
// "Enter a whole number" or "Cannot be negative"; none for a valid break.
std::optional<QString> breakError(const QString &text);
QString title(const ShiftEditorInputs &inputs, const ShiftEditorFields &fields);

// Choosing timed after standby starts again at 08:00–16:00 on the start date (a zero break
// becomes 30); choosing standby keeps every timed value.
ShiftEditorFields withStandby(ShiftEditorFields fields, bool standby);
// A new start date carries an end date that was on the same day, or that now lies before it.
ShiftEditorFields withStartDate(ShiftEditorFields fields, const QDate &date);
ShiftEditorFields withJobType(ShiftEditorFields fields, const std::optional<QString> &selection);

ShiftEditorOutcome submit(const ShiftEditorInputs &inputs, const ShiftEditorFields &fields);

} // namespace ShiftEditorRules
