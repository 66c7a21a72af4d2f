/*
 * Holds the depot editor's logic without any widgets: a stored depot becomes field texts, the
 * texts are checked, and checked texts become a depot again. forDepot fills the fields,
 * fieldErrors lists what fails, and buildDepot is meant to run only after that list came back
 * empty. Most checks return a message on failure and nullopt on success.
 * showLegacyCompatibilitySection is the shared switch: fieldErrors and buildDepot both ask it, so
 * boundary fields are checked and written back under the same condition.
 */
#include "screens/office/depots/depot_editor_form.h"

#include <cmath>

#include "sites/boundary_number_text.h"
#include "sites/polygon_geometry.h"

namespace depot_editor_form_detail {

namespace N = BoundaryNumberText;

QString minutesText(const std::optional<int> &minutes)
{
    return minutes ? QString::number(*minutes) : QString();
}

// Blank text and text that wholeNumber cannot read both come back as nullopt.
// validateOptionalMinutes tells them apart, so it has to run before this result is stored.
std::optional<int> optionalMinutes(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return N::wholeNumber(text);
}

// The returned text is the complaint and nullopt means the value passed. Both limits are included:
// with 25 and 2000, a value of 25 passes and 24 gets outOfRange.
std::optional<QString> rangedDecimal(const QString &text, double low, double high,
                                     const QString &notNumber, const QString &outOfRange)
{
    const std::optional<double> value = N::decimal(text);
    if (!value)
        return notNumber;
    if (*value < low || *value > high)
        return outOfRange;
    return std::nullopt;
}

// The range is the same on both sides of zero, so a bound of 90 allows -90 to 90. Blank text
// passes without being read as a number.
std::optional<QString> optionalRangedDecimal(const QString &text, double bound,
                                             const QString &outOfRange)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return rangedDecimal(text, -bound, bound, QStringLiteral("Enter a valid number"), outOfRange);
}

} // namespace depot_editor_form_detail

namespace def = depot_editor_form_detail;

// With no depot the struct's own defaults are returned, such as a radius of "150" and an active
// depot. Otherwise each number is written as the text a user would have typed.
DepotEditorFields DepotEditorFields::forDepot(const std::optional<Depot> &depot)
{
    DepotEditorFields fields;
    if (!depot)
        return fields;
    fields.name = depot->name;
    fields.address = depot->addressLabel;
    fields.latitude = BoundaryNumberText::coordinate(depot->latitude);
    fields.longitude = BoundaryNumberText::coordinate(depot->longitude);
    fields.radius = BoundaryNumberText::wholeMetres(depot->geofenceRadiusMetres);
    fields.tolerance = BoundaryNumberText::wholeMetres(depot->geofenceToleranceMetres);
    fields.grace = QString::number(depot->attendanceGraceMinutes);
    fields.clockInEarly = def::minutesText(depot->clockInEarlyMinutes);
    fields.clockInLate = def::minutesText(depot->clockInLateMinutes);
    fields.clockOutEarly = def::minutesText(depot->clockOutEarlyMinutes);
    fields.clockOutLate = def::minutesText(depot->clockOutLateMinutes);
    fields.geofenceType = depot->geofenceType;
    fields.polygonVertices = depot->geofencePolygon;
    fields.bluetooth = depot->bluetoothVerificationEnabled;
    fields.depotDevice = depot->depotDeviceVerificationEnabled;
    fields.verificationMode = depot->verificationMode;
    fields.active = depot->active;
    // A stored shape of five points reads "Custom perimeter saved (5 points)", while
    // locationSummary alone would leave out "saved". With fewer than three points no override is
    // set, so the summary asks for a drawing instead.
    if (depot->geofenceType == DepotGeofenceType::polygon && depot->geofencePolygon.size() >= 3) {
        fields.locationSummaryOverride = QStringLiteral("Custom perimeter saved (%1 points)")
                                             .arg(depot->geofencePolygon.size());
    }
    return fields;
}

namespace DepotEditorRules {

std::optional<QString> validateName(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Enter a depot name");
    return std::nullopt;
}

// Zero is allowed and there is no upper limit. Text that is no whole number is reported before the
// sign is looked at.
std::optional<QString> validateGrace(const QString &text)
{
    const std::optional<int> minutes = BoundaryNumberText::wholeNumber(text);
    if (!minutes)
        return QStringLiteral("Enter a whole number");
    if (*minutes < 0)
        return QStringLiteral("Cannot be negative");
    return std::nullopt;
}

// Blank is a valid answer that stores no limit of the depot's own; anything typed has to meet the
// same rule as the grace period.
std::optional<QString> validateOptionalMinutes(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return validateGrace(text);
}

// The upper limit comes from maxRadiusMetres but the message spells out 2000, so a change to the
// constant needs a change to the sentence too.
std::optional<QString> validateRadius(const QString &text)
{
    return def::rangedDecimal(text, 25, maxRadiusMetres, QStringLiteral("Enter a number"),
                              QStringLiteral("Must be between 25 and 2000 metres"));
}

std::optional<QString> validateTolerance(const QString &text)
{
    return def::rangedDecimal(text, 0, 100, QStringLiteral("Enter a number"),
                              QStringLiteral("Must be between 0 and 100 metres"));
}

// A blank coordinate passes as a field; buildDepot is what refuses a circle without a centre.
std::optional<QString> validateOptionalLatitude(const QString &text)
{
    return def::optionalRangedDecimal(text, 90, QStringLiteral("Must be between -90 and 90"));
}

std::optional<QString> validateOptionalLongitude(const QString &text)
{
    return def::optionalRangedDecimal(text, 180, QStringLiteral("Must be between -180 and 180"));
}

// A shape needs at least three vertices, and a circle needs both coordinates to be readable.
// Ranges are not looked at, so a latitude of 95 still counts as configured and is left for the
// field check to report.
bool hasLocationConfigured(const DepotEditorFields &fields)
{
    if (fields.geofenceType == DepotGeofenceType::polygon)
        return fields.polygonVertices.size() >= 3;
    return BoundaryNumberText::decimal(fields.latitude).has_value()
        && BoundaryNumberText::decimal(fields.longitude).has_value();
}

// The override wins over everything else, so code that changes the location has to replace or
// reset it. After that the type decides, and a circle shows its radius as typed, trimmed but not
// checked.
QString locationSummary(const DepotEditorFields &fields)
{
    if (fields.locationSummaryOverride)
        return *fields.locationSummaryOverride;
    if (fields.geofenceType == DepotGeofenceType::polygon) {
        if (fields.polygonVertices.size() < 3)
            return QStringLiteral("Draw a custom perimeter on the map.");
        return QStringLiteral("Custom perimeter (%1 points)").arg(fields.polygonVertices.size());
    }
    const QString radius = fields.radius.trimmed();
    if (!radius.isEmpty())
        return QStringLiteral("Radius %1 m").arg(radius);
    return QStringLiteral("Use your current location or enter coordinates in Advanced.");
}

// One zone is enough to hide the section. Without zones it shows when either the stored depot or
// the current fields describe a boundary, so emptying the fields does not hide it while the stored
// geofence is valid. The isExisting test comes first because given is dereferenced below it.
bool showLegacyCompatibilitySection(const DepotEditorState &state)
{
    if (!state.isExisting() || !state.zones.isEmpty())
        return false;
    return PolygonGeometry::depotHasValidGeofence(*state.given)
        || hasLocationConfigured(state.fields);
}

QString locationCapturedSummary(double accuracyMetres)
{
    return QStringLiteral("Location captured (±%1 m accuracy)")
        .arg(BoundaryNumberText::wholeMetres(accuracyMetres));
}

QList<DepotEditorFieldError> fieldErrors(const DepotEditorState &state)
{
    const DepotEditorFields &f = state.fields;
    QList<DepotEditorFieldError> errors;
    // Adds an entry only for a failed check, so the order of the calls below is the order of the
    // list, and each field appears at most once.
    const auto check = [&errors](DepotEditorField field, const std::optional<QString> &message) {
        if (message)
            errors.append({field, *message});
    };
    check(DepotEditorField::name, validateName(f.name));
    check(DepotEditorField::grace, validateGrace(f.grace));
    check(DepotEditorField::clockInEarly, validateOptionalMinutes(f.clockInEarly));
    check(DepotEditorField::clockInLate, validateOptionalMinutes(f.clockInLate));
    check(DepotEditorField::clockOutEarly, validateOptionalMinutes(f.clockOutEarly));
    check(DepotEditorField::clockOutLate, validateOptionalMinutes(f.clockOutLate));
    // Hidden boundary fields are left out; a bad value in one would otherwise block the save with
    // a message that has no field to appear under.
    if (showLegacyCompatibilitySection(state)) {
        if (f.geofenceType == DepotGeofenceType::polygon) {
            check(DepotEditorField::tolerance, validateTolerance(f.tolerance));
        } else {
            check(DepotEditorField::radius, validateRadius(f.radius));
            check(DepotEditorField::latitude, validateOptionalLatitude(f.latitude));
            check(DepotEditorField::longitude, validateOptionalLongitude(f.longitude));
        }
    }
    return errors;
}

DepotEditorSaveResult buildDepot(const DepotEditorState &state)
{
    const DepotEditorFields &f = state.fields;
    Depot out;
    if (!state.isExisting()) {
        // A new depot starts from the default geometry and settings, whatever the fields held.
        out.automaticAttendanceEnabled = true;
    } else {
        // An existing depot keeps its stored geometry unless the legacy section edits it.
        out = *state.given;
    }
    if (showLegacyCompatibilitySection(state)) {
        if (f.geofenceType == DepotGeofenceType::polygon) {
            // A bad shape belongs to no text field, so it stops the save as a sentence for the
            // whole depot.
            const PolygonValidationResult check
                = PolygonGeometry::validatePolygon(f.polygonVertices);
            if (!check.isValid)
                return {std::nullopt,
                        check.message.value_or(QStringLiteral("Draw a valid custom perimeter."))};
            // A shape's centre is derived from its vertices; whatever the coordinate fields hold
            // is ignored here.
            const GeoCoordinate centre = PolygonGeometry::centroidOf(f.polygonVertices);
            out.latitude = centre.latitude;
            out.longitude = centre.longitude;
            out.geofencePolygon = f.polygonVertices;
        } else {
            const std::optional<double> latitude = BoundaryNumberText::decimal(f.latitude);
            const std::optional<double> longitude = BoundaryNumberText::decimal(f.longitude);
            // This is reached with blank coordinates, since the field checks let those pass.
            if (!latitude || !longitude)
                return {std::nullopt,
                        QStringLiteral("Set the depot centre using \"Use current "
                                       "location\" before saving.")};
            out.latitude = *latitude;
            out.longitude = *longitude;
            // A circle drops the old vertices, so the saved depot does not carry two shapes.
            out.geofencePolygon.clear();
        }
        out.geofenceType = f.geofenceType;
        // A hidden field cannot hold a number typed while it showed, only what was stored; an
        // unreadable one counts as the boundary forms' default.
        out.geofenceRadiusMetres = BoundaryNumberText::decimal(f.radius).value_or(150);
        out.geofenceToleranceMetres = BoundaryNumberText::decimal(f.tolerance).value_or(20);
        out.verificationMode = f.verificationMode;
        out.depotDeviceVerificationEnabled = f.depotDevice;
        out.bluetoothVerificationEnabled = f.bluetooth;
    }
    out.name = f.name.trimmed();
    out.addressLabel = f.address.trimmed();
    // Once fieldErrors has passed, the text is readable and the 0 is not used.
    out.attendanceGraceMinutes = BoundaryNumberText::wholeNumber(f.grace).value_or(0);
    out.clockInEarlyMinutes = def::optionalMinutes(f.clockInEarly);
    out.clockInLateMinutes = def::optionalMinutes(f.clockInLate);
    out.clockOutEarlyMinutes = def::optionalMinutes(f.clockOutEarly);
    out.clockOutLateMinutes = def::optionalMinutes(f.clockOutLate);
    // Written as true for every depot, matching the fixed switch on the page.
    out.requireGeofenceForAutomaticCheckIn = true;
    out.active = f.active;
    return {out, QString()};
}

// Works on copies so that the summary text can be removed from both sides; the remaining fields
// are compared as typed, so "10" and "010" count as a change.
bool hasChanges(const DepotEditorFields &first, const DepotEditorFields &now)
{
    DepotEditorFields a = first;
    DepotEditorFields b = now;
    a.locationSummaryOverride.reset();
    b.locationSummaryOverride.reset();
    return !(a == b);
}

QString title(const DepotEditorState &state)
{
    if (!state.isExisting())
        return QStringLiteral("Add depot");
    const QString name = state.given->name.trimmed();
    return name.isEmpty() ? QStringLiteral("Edit depot") : name;
}

// Empty whenever the title already says "Add depot" or "Edit depot", so the page does not show the
// same words twice.
QString subtitle(const DepotEditorState &state)
{
    if (!state.isExisting() || state.given->name.trimmed().isEmpty())
        return QString();
    return QStringLiteral("Edit depot");
}

} // namespace DepotEditorRules
