#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/geo_coordinate.h"

// What the depot editor's fields and choices hold, as texts where the user types.
struct DepotEditorFields
{
    QString name;
    QString address;
    QString latitude;
    QString longitude;
    QString radius = QStringLiteral("150");
    QString tolerance = QStringLiteral("20");
    QString grace = QStringLiteral("10");
    QString clockInEarly;
    QString clockInLate;
    QString clockOutEarly;
    QString clockOutLate;
    DepotGeofenceType geofenceType = DepotGeofenceType::radius;
    QList<GeoCoordinate> polygonVertices;
    bool bluetooth = false;
    bool depotDevice = false;
    DepotVerificationMode verificationMode = DepotVerificationMode::geofenceOnly;
    bool active = true;
    std::optional<QString> locationSummaryOverride;

    // The first values: blank for a new depot, the depot's own values written back otherwise.
    static DepotEditorFields forDepot(const std::optional<Depot> &depot);

    bool operator==(const DepotEditorFields &) const = default;
};

// The fields the save validates, each shown under its own entry.
enum class DepotEditorField {
    name,
    grace,
    clockInEarly,
    clockInLate,
    clockOutEarly,
    clockOutLate,
    radius,
    tolerance,
    latitude,
    longitude,
};

struct DepotEditorFieldError
{
    DepotEditorField field;
    QString message;

    bool operator==(const DepotEditorFieldError &) const = default;
};

// What the editor is working on: the depot it was given (none for a new one), the depot's
// verification zones as last loaded, and the fields.
struct DepotEditorState
{
    std::optional<Depot> given;
    QList<DepotVerificationZone> zones;
    DepotEditorFields fields;

    bool isExisting() const { return given.has_value() && !given->id.isEmpty(); }
};

// What a save produced: the depot to hand back, or the sentence that stopped it.
struct DepotEditorSaveResult
{
    std::optional<Depot> depot;
    QString refusal;
};

// The depot editor's rules, apart from its widgets so each one can be checked on its own.
namespace DepotEditorRules {

// The largest radius a depot's own circle may have; the boundary block's hint and map slider
// stop there too.
inline constexpr double maxRadiusMetres = 2000;

std::optional<QString> validateName(const QString &text);
std::optional<QString> validateGrace(const QString &text);
std::optional<QString> validateOptionalMinutes(const QString &text);
std::optional<QString> validateRadius(const QString &text);
std::optional<QString> validateTolerance(const QString &text);
std::optional<QString> validateOptionalLatitude(const QString &text);
std::optional<QString> validateOptionalLongitude(const QString &text);

bool hasLocationConfigured(const DepotEditorFields &fields);
QString locationSummary(const DepotEditorFields &fields);
bool showLegacyCompatibilitySection(const DepotEditorState &state);
// The summary after a fix: "Location captured (±13 m accuracy)".
QString locationCapturedSummary(double accuracyMetres);

// Every field that fails, in the order the page shows them. The boundary fields count only
// while the legacy section shows them: the radius for a circle, the tolerance for a custom
// shape, the coordinates for a circle.
QList<DepotEditorFieldError> fieldErrors(const DepotEditorState &state);
// The depot the save hands back, once the fields passed; a refusal when the legacy geometry
// cannot be saved as it stands.
DepotEditorSaveResult buildDepot(const DepotEditorState &state);

// Whether the fields hold anything the first ones did not: what leaving would throw away. The
// summary line is not an edit of its own.
bool hasChanges(const DepotEditorFields &first, const DepotEditorFields &now);

// From the depot as given, so typing a new name does not change them.
QString title(const DepotEditorState &state);
QString subtitle(const DepotEditorState &state);

} // namespace DepotEditorRules
