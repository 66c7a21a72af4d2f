#pragma once

#include <QList>
#include <QString>

#include "fleet/vehicle.h"
#include "fleet/vehicle_document.h"
#include "fleet/vehicle_document_type.h"

// One required document an active vehicle lacks.
struct VehicleDocsMissingSlot
{
    QString vehicleId;
    QString registration;
    QString typeName;

    bool operator==(const VehicleDocsMissingSlot &) const = default;
};

// What the vehicle-document screens work out and write themselves.
namespace VehicleDocsRules {

// For each active vehicle in the order given and each required type (active, built-in,
// requiring an expiry) in the order given: a slot unless some document of that vehicle and type
// without an archive time is neither expired nor archived (a superseded one still covers it).
QList<VehicleDocsMissingSlot> missingSlots(const QList<Vehicle> &vehicles,
                                           const QList<VehicleDocumentType> &types,
                                           const QList<VehicleDocument> &documents);

QString statusLabel(VehicleDocumentStatus status);
// ARGB, as the view pieces take colours (this layer draws nothing).
quint32 statusTone(VehicleDocumentStatus status);
// "Built-in · Requires expiry", "Custom · No expiry", ...
QString kindLabel(const VehicleDocumentType &type);
// The joined registration, else the vehicle id.
QString vehicleText(const VehicleDocument &document);
// The joined type name, else "Document".
QString typeText(const VehicleDocument &document);

} // namespace VehicleDocsRules
