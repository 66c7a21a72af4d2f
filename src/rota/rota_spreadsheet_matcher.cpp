/*
 * Turns parsed spreadsheet rows into candidate shifts by matching their texts against loaded
 * drivers, vehicles, depots and job presets. The resolve method narrows the users and vehicles to
 * the active ones, prepares comparison keys once, groups the existing shifts by driver and then
 * builds one candidate per draft, in the drafts' order. A failed driver or vehicle match, or a
 * clash with the rota, becomes an issue on the candidate instead of dropping the row. The
 * single-text match methods share the same search helpers, so they judge a text by the same rules.
 */
#include "rota/rota_spreadsheet_matcher.h"

#include <QHash>
#include <QRegularExpression>
#include <cstdlib>

namespace {

// Drops spaces and hyphens and puts the rest in capitals, so "ab12 cde" and "AB12-CDE" compare
// equal.
QString matcherCompactRegistration(const QString &text)
{
    static const QRegularExpression gaps(QStringLiteral("[\\s\\-]+"));
    return QString(text).remove(gaps).toUpper();
}

bool matcherWithinTwoMinutes(const platform::DateTime &a, const platform::DateTime &b)
{
    // The limit itself is too far: 1 minute 59 seconds apart is near enough, exactly two minutes
    // is not.
    return std::abs(a.microsecondsSinceEpoch() - b.microsecondsSinceEpoch())
        < 2LL * 60 * 1000 * 1000;
}

// Each driver's texts as the matching compares them, worked out once per file.
struct MatcherDriverKeys
{
    QString name;
    // Stays unset when the driver has none. An unset optional does not equal any text, so such a
    // driver cannot match on it.
    std::optional<QString> employeeId;
    std::optional<QString> username;
    QString initials;
};

QList<MatcherDriverKeys> matcherDriverKeys(const QList<AppUser> &drivers)
{
    QList<MatcherDriverKeys> keys;
    keys.reserve(drivers.size());
    for (const AppUser &driver : drivers) {
        MatcherDriverKeys key;
        key.name = driver.displayName.trimmed().toLower();
        if (driver.employeeId)
            key.employeeId = driver.employeeId->trimmed().toLower();
        if (driver.loginUsername)
            key.username = driver.loginUsername->trimmed().toLower();
        // Lowered because initialsFor answers in capitals, while the text compared with it is in
        // lower case.
        key.initials = RotaSpreadsheetMatcher::initialsFor(driver.displayName).toLower();
        keys.append(key);
    }
    return keys;
}

// Answers an index into the list rather than a driver. Each pass covers all drivers before the
// next begins, so a name match late in the list beats an employee id early in it. The name and id
// passes take the first hit; the initials pass needs a single holder.
std::optional<qsizetype> matcherFindDriver(const QString &text,
                                           const QList<MatcherDriverKeys> &drivers)
{
    const QString key = text.trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < drivers.size(); ++i) {
        if (drivers.at(i).name == key)
            return i;
    }
    for (qsizetype i = 0; i < drivers.size(); ++i) {
        if (drivers.at(i).employeeId == key || drivers.at(i).username == key)
            return i;
    }
    static const QRegularExpression separators(QStringLiteral("[\\s.]+"));
    // "A.B." and "a b" both become "ab" before they are compared with the initials.
    const QString initials = QString(key).remove(separators);
    std::optional<qsizetype> only;
    for (qsizetype i = 0; i < drivers.size(); ++i) {
        if (drivers.at(i).initials != initials)
            continue;
        // A second holder makes the initials ambiguous, so no driver is chosen at all.
        if (only)
            return std::nullopt;
        only = i;
    }
    return only;
}

// The forms of a registration and nickname that the vehicle search compares, in capitals to suit
// the compacted cell text.
struct MatcherVehicleKeys
{
    QString compact;
    std::optional<QString> nickname;
    QString lastGroup;
};

QList<MatcherVehicleKeys> matcherVehicleKeys(const QList<Vehicle> &vehicles)
{
    QList<MatcherVehicleKeys> keys;
    keys.reserve(vehicles.size());
    for (const Vehicle &vehicle : vehicles) {
        MatcherVehicleKeys key;
        const QString upper = vehicle.registration.toUpper();
        key.compact = matcherCompactRegistration(upper);
        if (vehicle.nickname)
            key.nickname = vehicle.nickname->trimmed().toUpper();
        // "AB12 CDE" gives "CDE". Splitting an empty registration still yields one empty part, so
        // last() has an element to return.
        key.lastGroup = upper.split(QLatin1Char(' ')).last();
        keys.append(key);
    }
    return keys;
}

// Tries the whole cell against registrations and nicknames first, then its separate pieces from
// left to right. The first piece that fits exactly one vehicle decides.
std::optional<qsizetype> matcherFindVehicle(const QString &text,
                                            const QList<MatcherVehicleKeys> &vehicles)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString compact = matcherCompactRegistration(trimmed);
    for (qsizetype i = 0; i < vehicles.size(); ++i) {
        if (vehicles.at(i).compact == compact || vehicles.at(i).nickname == compact)
            return i;
    }
    static const QRegularExpression others(QStringLiteral("[^A-Z0-9]+"));
    // "CDE (spare)" becomes CDE and SPARE, so words beside a registration do not prevent a match.
    const QStringList tokens = trimmed.toUpper().split(others, Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        // One or two characters could end many registrations, so such short pieces are not tried.
        if (token.size() < 3)
            continue;
        std::optional<qsizetype> only;
        bool several = false;
        for (qsizetype i = 0; i < vehicles.size(); ++i) {
            // For "AB12 CDE" both CDE and 12CDE fit: the first is the last group, and each of them
            // ends the compacted AB12CDE.
            if (vehicles.at(i).lastGroup != token && !vehicles.at(i).compact.endsWith(token))
                continue;
            // A piece that fits two vehicles proves nothing and is given up, but a later piece of
            // the same cell may still settle it.
            if (only) {
                several = true;
                break;
            }
            only = i;
        }
        if (only && !several)
            return only;
    }
    return std::nullopt;
}

// The lists run in parallel: the key at an index was made from the driver or vehicle at that
// index, which is how a found index is turned back into a record. Adding or reordering records
// after the keys are made would pair them wrongly. The depot hash serves only the look-up of a
// home depot by id.
struct MatcherPrepared
{
    QList<AppUser> drivers;
    QList<MatcherDriverKeys> driverKeys;
    QList<Vehicle> vehicles;
    QList<MatcherVehicleKeys> vehicleKeys;
    QHash<QString, Depot> depotsById;
};

// Builds the candidate for one draft. Issues are gathered instead of stopping at the first, so a
// row can show several at once, and the shift is filled in as far as possible even when there are
// some.
RotaSpreadsheetCandidate
matcherResolveOne(const CompanyClock &clock, const QString &companyId, const QList<Depot> &depots,
                  const MatcherPrepared &prepared, const RotaSpreadsheetDraft &draft,
                  const std::optional<AppUser> &driver, const QList<Shift> &existingShifts,
                  const QList<ShiftNotePreset> &presets, const std::optional<QString> &rotaWeekId)
{
    RotaSpreadsheetCandidate candidate;
    candidate.draft = draft;
    if (!driver)
        candidate.issues.append(
            RotaSpreadsheetParser::quotedIssue("No driver matches ", draft.driverText));
    std::optional<Vehicle> vehicle;
    if (const std::optional<qsizetype> found
        = matcherFindVehicle(draft.vehicleText, prepared.vehicleKeys))
        vehicle = prepared.vehicles.at(*found);
    // A blank vehicle cell simply means no vehicle. Only text that matches nothing is reported.
    if (!draft.vehicleText.trimmed().isEmpty() && !vehicle)
        candidate.issues.append(
            RotaSpreadsheetParser::quotedIssue("No vehicle matches ", draft.vehicleText));
    std::optional<Depot> depot = RotaSpreadsheetMatcher::matchDepot(draft.depotText, depots);
    // Depot text that is blank or unmatched raises no issue: the driver's home depot stands in,
    // and if that is not among the loaded depots the shift has none.
    if (!depot && driver && driver->homeDepotId) {
        const auto home = prepared.depotsById.constFind(*driver->homeDepotId);
        if (home != prepared.depotsById.cend())
            depot = *home;
    }

    const CompanyDateTime start
        = clock.combineLocal(draft.date, draft.startHour, draft.startMinute);
    // With 22:00 to 06:00 this first gives an end sixteen hours before the start, which the next
    // step moves to the following morning. A row of 08:00 to 08:00 likewise ends a day later.
    CompanyDateTime end = clock.combineLocal(draft.date, draft.endHour, draft.endMinute);
    // An end at or before the start is the next morning's, at the same wall-clock time.
    if (!end.instant().isAfter(start.instant()))
        end = clock.combineLocal(draft.date.addDays(1), draft.endHour, draft.endMinute);

    std::optional<platform::DateTime> windowStart;
    std::optional<platform::DateTime> windowEnd;
    const bool hasFrom = draft.nonWorkingStartHour && draft.nonWorkingStartMinute;
    const bool hasTo = draft.nonWorkingEndHour && draft.nonWorkingEndMinute;
    // Only one side is known, so the row gets an issue and both window bounds stay unset on the
    // shift.
    if (hasFrom != hasTo) {
        candidate.issues.append(QStringLiteral("Set both non-working start and finish."));
    } else if (hasFrom) {
        const CompanyDateTime from = clock.combineLocal(draft.date, *draft.nonWorkingStartHour,
                                                        *draft.nonWorkingStartMinute);
        CompanyDateTime to
            = clock.combineLocal(draft.date, *draft.nonWorkingEndHour, *draft.nonWorkingEndMinute);
        // The window rolls past midnight by the same rule as the shift: 23:00 to 01:00 within a
        // 22:00 to 06:00 shift ends on the next day.
        if (!to.instant().isAfter(from.instant()))
            to = clock.combineLocal(draft.date.addDays(1), *draft.nonWorkingEndHour,
                                    *draft.nonWorkingEndMinute);
        // Bounds that coincide with the shift's own start or end are accepted. A window outside is
        // still copied to the shift, but the issue keeps the row from being importable.
        if (from.instant().isBefore(start.instant()) || to.instant().isAfter(end.instant()))
            candidate.issues.append(QStringLiteral("Non-working time must sit inside the shift."));
        windowStart = from.instant();
        windowEnd = to.instant();
    }

    const std::optional<QString> notes
        = RotaSpreadsheetMatcher::matchJobNotes(draft.jobText, presets);

    // Without a matched driver there is nobody whose rota could clash, so both tests are left out.
    if (driver) {
        bool duplicate = false;
        bool overlaps = false;
        for (const Shift &existing : existingShifts) {
            // A cancelled shift no longer occupies its time, so it counts neither as a duplicate
            // nor as an overlap.
            if (existing.status == ShiftStatus::cancelled || existing.driverId != driver->id)
                continue;
            // Both ends must be close: 06:01 to 09:00 on the rota makes a row of 06:00 to 09:00 a
            // duplicate, while 06:00 to 10:00 falls through to the overlap test.
            if (matcherWithinTwoMinutes(existing.scheduledStart, start.instant())
                && matcherWithinTwoMinutes(existing.scheduledEnd, end.instant()))
                duplicate = true;
            else if (Shift::rangesOverlap(existing.scheduledStart, existing.scheduledEnd,
                                          start.instant(), end.instant()))
                overlaps = true;
        }
        // A duplicate outranks an overlap with some other shift, so at most one of these two
        // messages appears.
        if (duplicate)
            candidate.issues.append(QStringLiteral("This shift is already on the rota."));
        else if (overlaps)
            candidate.issues.append(QStringLiteral("Overlaps a shift already on the rota."));
    }

    Shift &shift = candidate.shift;
    shift.companyId = companyId;
    // When no driver matched, the name snapshot stays empty, and summary then shows the sheet's
    // own driver text.
    if (driver) {
        shift.driverId = driver->id;
        shift.driverNameSnapshot = driver->displayName;
    }
    if (depot) {
        shift.depotId = depot->id;
        shift.depotNameSnapshot = depot->name;
    }
    shift.scheduledStart = start.instant();
    shift.scheduledEnd = end.instant();
    shift.breakMinutes = draft.breakMinutes;
    shift.nonWorkingStart = windowStart;
    shift.nonWorkingEnd = windowEnd;
    shift.kind = ShiftKind::timed;
    shift.status = ShiftStatus::scheduled;
    shift.notes = notes;
    // Without a vehicle, the assignment mode and vehicle list keep whatever a new Shift starts
    // with.
    if (vehicle) {
        shift.vehicleAssignmentMode = VehicleAssignmentMode::fixed;
        shift.assignedVehicleIds = {vehicle->id};
    }
    shift.rotaWeekId = rotaWeekId;
    // Has to follow every check above, because a row starts ticked only when no issue was added.
    candidate.selected = candidate.issues.isEmpty();
    return candidate;
}

} // namespace

QString RotaSpreadsheetCandidate::summary() const
{
    const QString driver
        = shift.driverNameSnapshot.isEmpty() ? draft.driverText : shift.driverNameSnapshot;
    const QString notes = shift.notes.value_or(QString()).trimmed();
    return notes.isEmpty() ? driver : driver + QStringLiteral(" · ") + notes;
}

QList<RotaSpreadsheetCandidate> RotaSpreadsheetMatcher::resolve(
    const CompanyClock &clock, const QString &companyId, const QList<Depot> &depots,
    const QList<RotaSpreadsheetDraft> &drafts, const QList<AppUser> &users,
    const QList<Shift> &existingShifts, const QList<ShiftNotePreset> &presets,
    const std::optional<QString> &rotaWeekId, const QList<Vehicle> &vehicles)
{
    MatcherPrepared prepared;
    for (const AppUser &user : users) {
        // Inactive users and those in other roles are left out before matching, so they can
        // neither be matched nor make a driver's initials ambiguous.
        if (user.role == UserRole::driver && user.isActive)
            prepared.drivers.append(user);
    }
    for (const Vehicle &vehicle : vehicles) {
        if (vehicle.isActive)
            prepared.vehicles.append(vehicle);
    }
    // Made only after both lists are filled, so that their indexes agree.
    prepared.driverKeys = matcherDriverKeys(prepared.drivers);
    prepared.vehicleKeys = matcherVehicleKeys(prepared.vehicles);
    for (const Depot &depot : depots)
        prepared.depotsById.insert(depot.id, depot);
    // Only the shifts of drivers who can match are ever tested against.
    QHash<QString, QList<Shift>> shiftsByDriver;
    for (const Shift &shift : existingShifts)
        shiftsByDriver[shift.driverId].append(shift);
    QList<RotaSpreadsheetCandidate> candidates;
    candidates.reserve(drafts.size());
    const QList<Shift> none;
    for (const RotaSpreadsheetDraft &draft : drafts) {
        std::optional<AppUser> driver;
        if (const std::optional<qsizetype> found
            = matcherFindDriver(draft.driverText, prepared.driverKeys))
            driver = prepared.drivers.at(*found);
        // The end iterator stands for both cases without shifts, an unmatched driver and one with
        // nothing on the rota, and the empty list is passed for either.
        const auto theirs = driver ? shiftsByDriver.constFind(driver->id) : shiftsByDriver.cend();
        candidates.append(matcherResolveOne(clock, companyId, depots, prepared, draft, driver,
                                            theirs == shiftsByDriver.cend() ? none : *theirs,
                                            presets, rotaWeekId));
    }
    return candidates;
}

std::optional<AppUser> RotaSpreadsheetMatcher::matchDriver(const QString &text,
                                                           const QList<AppUser> &drivers)
{
    // The list is taken as given, inactive drivers included. Keys are built anew on each call,
    // which is why resolve searches its prepared keys directly.
    const std::optional<qsizetype> found = matcherFindDriver(text, matcherDriverKeys(drivers));
    if (!found)
        return std::nullopt;
    return drivers.at(*found);
}

// Takes the first letter of every word, so three words give three letters, but a single word gives
// its first two: "Sam" becomes SA. A blank name gives an empty text.
QString RotaSpreadsheetMatcher::initialsFor(const QString &name)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList parts = name.trimmed().split(spaces, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return {};
    if (parts.size() == 1)
        return parts.first().left(parts.first().size() == 1 ? 1 : 2).toUpper();
    QString initials;
    for (const QString &part : parts)
        initials += part.at(0).toUpper();
    return initials;
}

std::optional<Vehicle> RotaSpreadsheetMatcher::matchVehicle(const QString &text,
                                                            const QList<Vehicle> &vehicles)
{
    const std::optional<qsizetype> found = matcherFindVehicle(text, matcherVehicleKeys(vehicles));
    if (!found)
        return std::nullopt;
    return vehicles.at(*found);
}

// Compares whole names first, so "north" finds a depot called North even when North Dock is there
// too. After that a part of a name is enough, provided only one depot contains it.
std::optional<Depot> RotaSpreadsheetMatcher::matchDepot(const QString &text,
                                                        const QList<Depot> &depots)
{
    const QString key = text.trimmed().toLower();
    if (key.isEmpty())
        return std::nullopt;
    for (const Depot &depot : depots) {
        if (depot.name.trimmed().toLower() == key)
            return depot;
    }
    std::optional<Depot> only;
    for (const Depot &depot : depots) {
        if (!depot.name.toLower().contains(key))
            continue;
        if (only)
            return std::nullopt;
        only = depot;
    }
    return only;
}

// An exact name is accepted from any preset, active or not, and answered in the preset's own
// spelling. The looser search that follows considers active presets only.
std::optional<QString> RotaSpreadsheetMatcher::matchJobNotes(const QString &text,
                                                             const QList<ShiftNotePreset> &presets)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString lower = trimmed.toLower();
    for (const ShiftNotePreset &preset : presets) {
        if (preset.name.trimmed().toLower() == lower)
            return preset.name;
    }
    std::optional<QString> only;
    for (const ShiftNotePreset &preset : presets) {
        if (!preset.active)
            continue;
        const QString name = preset.name.toLower();
        // Either text may contain the other: "harbour" and "harbour run late" both find a preset
        // named Harbour run. An empty name is passed over because every text contains it.
        if (name.isEmpty() || (!name.contains(lower) && !lower.contains(name)))
            continue;
        // With two presets in question the sheet's own words are kept rather than picking one.
        if (only)
            return trimmed;
        only = preset.name;
    }
    return only.value_or(trimmed);
}
