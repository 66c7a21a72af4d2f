/*
 * Arranges vehicle documents for display: one pass over the list gathers them into groups by type
 * name, and a separate helper picks the text that identifies a document's vehicle.
 */
#include "fleet/driver_vehicle_documents_presentation.h"

#include <algorithm>

namespace DriverVehicleDocumentsPresentation {

QList<Group> groups(const QList<VehicleDocument> &documents)
{
    QList<Group> result;
    for (const VehicleDocument &document : documents) {
        // Trimming only decides whether the name is blank; the untrimmed name is the key, so
        // "Insurance" and "Insurance " form two groups. The dereference is reached only with a
        // non-blank name, so the optional holds a value.
        const QString name = document.documentTypeName.value_or(QString()).trimmed().isEmpty()
            ? QStringLiteral("Documents")
            : *document.documentTypeName;
        auto it = std::find_if(result.begin(), result.end(),
                               [&name](const Group &group) { return group.name == name; });
        if (it == result.end())
            result.append(Group{name, {document}});
        else
            it->documents.append(document);
    }
    return result;
}

QString vehicleLine(const VehicleDocument &document)
{
    const QString registration = document.vehicleRegistration.value_or(QString());
    return registration.isEmpty() ? document.vehicleId : registration;
}

} // namespace DriverVehicleDocumentsPresentation
