#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "fleet/vehicle.h"
#include "rota/rota_spreadsheet_parser.h"
#include "rota/shift.h"
#include "rota/shift_note_preset.h"
#include "sites/depot.h"
#include "time/company_clock.h"
#include "workplace/app_user.h"

// One parsed row as the shift importing it would create, with every problem that stops it.
// Only `selected` changes afterwards: the review dialog ticks and unticks it.
struct RotaSpreadsheetCandidate
{
    RotaSpreadsheetDraft draft;
    Shift shift;
    QStringList issues;
    bool selected = false;

    // The shift's driver, or the sheet's driver text when none matched, then " · " and the
    // job when there is one.
    QString summary() const;
    bool importable() const { return selected && issues.isEmpty(); }
};

// Finds the driver, vehicle, depot and job type that each parsed row names among data the
// caller has loaded and builds the candidate shift. Pure.
class RotaSpreadsheetMatcher
{
public:
    static QList<RotaSpreadsheetCandidate>
    resolve(const CompanyClock &clock, const QString &companyId, const QList<Depot> &depots,
            const QList<RotaSpreadsheetDraft> &drafts, const QList<AppUser> &users,
            const QList<Shift> &existingShifts, const QList<ShiftNotePreset> &presets,
            const std::optional<QString> &rotaWeekId, const QList<Vehicle> &vehicles);

    // Name, then employee id or login username, then initials held by exactly one driver.
    static std::optional<AppUser> matchDriver(const QString &text, const QList<AppUser> &drivers);
    static QString initialsFor(const QString &name);
    static std::optional<Vehicle> matchVehicle(const QString &text, const QList<Vehicle> &vehicles);
    static std::optional<Depot> matchDepot(const QString &text, const QList<Depot> &depots);
    // The job type the text names, or the text itself; none for a blank text.
    static std::optional<QString> matchJobNotes(const QString &text,
                                                const QList<ShiftNotePreset> &presets);
};
