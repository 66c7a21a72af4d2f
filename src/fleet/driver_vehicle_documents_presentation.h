#pragma once

#include <QList>
#include <QString>

#include "fleet/vehicle_document.h"

// The driver's read-only list of vehicle documents, grouped by type.
namespace DriverVehicleDocumentsPresentation {

struct Group
{
    QString name;
    QList<VehicleDocument> documents;
};

// Groups in the order of their first document, each keeping the loaded order; a document
// without a type joins "Documents".
QList<Group> groups(const QList<VehicleDocument> &documents);
// The registration, or the vehicle id when the vehicle has none.
QString vehicleLine(const VehicleDocument &document);

} // namespace DriverVehicleDocumentsPresentation
