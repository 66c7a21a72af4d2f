/*
 * Works out which required documents the active vehicles lack, and turns statuses, types and
 * joined names into the texts and colours the screens show. The functions keep no state and work
 * only from their arguments. The gap search walks the three lists together, while the others each
 * answer for one value.
 */
#include "fleet/vehicle_document_presentation.h"

#include <algorithm>

namespace VehicleDocsRules {

QList<VehicleDocsMissingSlot> missingSlots(const QList<Vehicle> &vehicles,
                                           const QList<VehicleDocumentType> &types,
                                           const QList<VehicleDocument> &documents)
{
    // Filtered once up front because the list is walked again for each active vehicle. A custom
    // type makes no slot, even when it requires an expiry.
    QList<VehicleDocumentType> required;
    for (const VehicleDocumentType &type : types) {
        if (type.active && type.isBuiltin && type.requiresExpiry)
            required.append(type);
    }
    QList<VehicleDocsMissingSlot> found;
    for (const Vehicle &vehicle : vehicles) {
        if (!vehicle.isActive)
            continue;
        for (const VehicleDocumentType &type : required) {
            // Only the status is judged, not the expiry date, so a document past its date still
            // covers the slot until its status says expired.
            const bool covered
                = std::any_of(documents.cbegin(), documents.cend(), [&](const VehicleDocument &d) {
                      return d.vehicleId == vehicle.id && d.documentTypeId == type.id
                          && !d.archivedAt && d.status != VehicleDocumentStatus::expired
                          && d.status != VehicleDocumentStatus::archived;
                  });
            if (!covered)
                found.append({vehicle.id, vehicle.registration, type.name});
        }
    }
    return found;
}

QString statusLabel(VehicleDocumentStatus status)
{
    switch (status) {
    case VehicleDocumentStatus::current:
        return QStringLiteral("Current");
    case VehicleDocumentStatus::expiringSoon:
        return QStringLiteral("Expiring soon");
    case VehicleDocumentStatus::expired:
        return QStringLiteral("Expired");
    case VehicleDocumentStatus::archived:
        return QStringLiteral("Archived");
    case VehicleDocumentStatus::superseded:
        return QStringLiteral("Superseded");
    }
    // Reached only by a value outside the listed ones. The switch has no default, so a compiler
    // can warn when a new status is not handled.
    return QStringLiteral("Current");
}

quint32 statusTone(VehicleDocumentStatus status)
{
    switch (status) {
    case VehicleDocumentStatus::current:
        return 0xFF16A34A;
    case VehicleDocumentStatus::expiringSoon:
        return 0xFFF59E0B;
    case VehicleDocumentStatus::expired:
        return 0xFFDC2626;
    case VehicleDocumentStatus::archived:
        return 0xFF9CA3AF;
    case VehicleDocumentStatus::superseded:
        return 0xFF6B7280;
    }
    return 0xFF16A34A;
}

QString kindLabel(const VehicleDocumentType &type)
{
    return (type.isBuiltin ? QStringLiteral("Built-in · ") : QStringLiteral("Custom · "))
        + (type.requiresExpiry ? QStringLiteral("Requires expiry") : QStringLiteral("No expiry"));
}

QString vehicleText(const VehicleDocument &document)
{
    // Only an absent registration falls back to the id; an empty text is returned as it is.
    return document.vehicleRegistration.value_or(document.vehicleId);
}

QString typeText(const VehicleDocument &document)
{
    return document.documentTypeName.value_or(QStringLiteral("Document"));
}

} // namespace VehicleDocsRules
