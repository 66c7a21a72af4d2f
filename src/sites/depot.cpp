#include "sites/depot.h"

QString depotGeofenceTypeName(DepotGeofenceType type)
{
    switch (type) {
    case DepotGeofenceType::radius:
        return QStringLiteral("radius");
    case DepotGeofenceType::polygon:
        return QStringLiteral("polygon");
    }
    return {};
}

DepotGeofenceType depotGeofenceTypeFromString(const std::optional<QString> &text)
{
    if (text && *text == depotGeofenceTypeName(DepotGeofenceType::polygon))
        return DepotGeofenceType::polygon;
    return DepotGeofenceType::radius;
}

QString depotVerificationModeName(DepotVerificationMode mode)
{
    switch (mode) {
    case DepotVerificationMode::geofenceOnly:
        return QStringLiteral("geofenceOnly");
    case DepotVerificationMode::geofenceOrBluetooth:
        return QStringLiteral("geofenceOrBluetooth");
    case DepotVerificationMode::geofenceAndBluetooth:
        return QStringLiteral("geofenceAndBluetooth");
    case DepotVerificationMode::anyVerifiedMethod:
        return QStringLiteral("anyVerifiedMethod");
    }
    return {};
}

DepotVerificationMode depotVerificationModeFromString(const std::optional<QString> &text)
{
    if (text) {
        for (auto mode : {DepotVerificationMode::geofenceOrBluetooth,
                          DepotVerificationMode::geofenceAndBluetooth,
                          DepotVerificationMode::anyVerifiedMethod}) {
            if (depotVerificationModeName(mode) == *text)
                return mode;
        }
    }
    return DepotVerificationMode::geofenceOnly;
}

Depot Depot::copyWith(const Changes &changes) const
{
    Depot copy = *this;
    if (changes.id)
        copy.id = *changes.id;
    if (changes.companyId)
        copy.companyId = *changes.companyId;
    if (changes.active)
        copy.active = *changes.active;
    return copy;
}
