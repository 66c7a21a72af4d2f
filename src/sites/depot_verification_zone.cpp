/*
 * Holds the stored names of the attendance uses and builds zones, either as an altered copy or
 * from a depot's own fence. Unknown or absent text falls back to both, so such a zone serves
 * clock-in and clock-out alike.
 */
#include "sites/depot_verification_zone.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<AttendanceBoundaryUse> kAttendanceBoundaryUseWire[] = {
    {AttendanceBoundaryUse::clockIn, "clock_in"},
    {AttendanceBoundaryUse::clockOut, "clock_out"},
    {AttendanceBoundaryUse::both, "both"},
};

} // namespace

QString attendanceBoundaryUseWireValue(AttendanceBoundaryUse use)
{
    return wireTableText(kAttendanceBoundaryUseWire, use);
}

AttendanceBoundaryUse attendanceBoundaryUseFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kAttendanceBoundaryUseWire, text).value_or(AttendanceBoundaryUse::both);
}

DepotVerificationZone DepotVerificationZone::copyWith(const Changes &changes) const
{
    DepotVerificationZone copy = *this;
    // Presence in the optional decides, so an id set to empty text turns the copy into an unsaved
    // zone, and active set to false is applied.
    if (changes.id)
        copy.id = *changes.id;
    if (changes.active)
        copy.active = *changes.active;
    return copy;
}

DepotVerificationZone DepotVerificationZone::fromDepotTemplate(const Depot &depot,
                                                               const QString &name, int sortOrder)
{
    // The id and both times keep their defaults, so the repository treats the result as a new
    // zone. The depot's clock windows and grace minutes have no counterpart in a zone and are not
    // carried over.
    DepotVerificationZone zone;
    zone.companyId = depot.companyId;
    zone.depotId = depot.id;
    zone.name = name;
    zone.latitude = depot.latitude;
    zone.longitude = depot.longitude;
    zone.geofenceType = depot.geofenceType;
    zone.geofenceRadiusMetres = depot.geofenceRadiusMetres;
    // A value copy: editing the depot's vertices later never shows in the zone.
    zone.geofencePolygon = depot.geofencePolygon;
    zone.geofenceToleranceMetres = depot.geofenceToleranceMetres;
    zone.verificationMode = depot.verificationMode;
    zone.bluetoothVerificationEnabled = depot.bluetoothVerificationEnabled;
    zone.depotDeviceVerificationEnabled = depot.depotDeviceVerificationEnabled;
    zone.verificationCapabilities = {QStringLiteral("gps")};
    zone.attendanceUse = AttendanceBoundaryUse::both;
    // Set regardless of the depot's own active flag: a template taken from an inactive depot still
    // gives an active zone.
    zone.active = true;
    zone.sortOrder = sortOrder;
    return zone;
}

QString DepotVerificationZone::boundaryTypeLabel() const
{
    return geofenceType == DepotGeofenceType::polygon ? QStringLiteral("Custom shape")
                                                      : QStringLiteral("Circle");
}
