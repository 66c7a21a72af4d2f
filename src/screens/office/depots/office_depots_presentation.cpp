/*
 * Turns a depot record into the texts, fact chips and menu entries that the depots page shows,
 * without creating a widget. The functions keep no state and can be called in any order. The value
 * of a menu entry is compared as plain text by the page's action handler, so a change to one has
 * to be made in the other too.
 */
#include "screens/office/depots/office_depots_presentation.h"

#include "sites/boundary_number_text.h"

namespace OfficeDepotsPresentation {

QString geofenceLabel(const Depot &depot)
{
    if (depot.geofenceType == DepotGeofenceType::polygon)
        return QStringLiteral("Custom perimeter (%1 points)").arg(depot.geofencePolygon.size());
    return QStringLiteral("%1 m radius")
        .arg(BoundaryNumberText::wholeMetres(depot.geofenceRadiusMetres));
}

QString positionLabel(const Depot &depot)
{
    return QStringLiteral("%1, %2").arg(BoundaryNumberText::fixed(depot.latitude, 5),
                                        BoundaryNumberText::fixed(depot.longitude, 5));
}

QStringList verificationFacts(const Depot &depot)
{
    // The grace entry is unconditional, so the list is never empty: 10 minutes with only Bluetooth
    // enabled gives "10 min grace" and "Bluetooth verification".
    QStringList facts{QStringLiteral("%1 min grace").arg(depot.attendanceGraceMinutes)};
    if (depot.automaticAttendanceEnabled)
        facts.append(QStringLiteral("Auto attendance"));
    if (depot.bluetoothVerificationEnabled)
        facts.append(QStringLiteral("Bluetooth verification"));
    return facts;
}

QList<MenuEntry> actionMenu(const Depot &depot)
{
    // Permanent deletion is offered only for an inactive depot, so through this menu an active one
    // has to be removed first.
    if (depot.active) {
        return {{QStringLiteral("Edit"), QStringLiteral("edit")},
                {QStringLiteral("Remove depot"), QStringLiteral("remove")}};
    }
    return {{QStringLiteral("Edit"), QStringLiteral("edit")},
            {QStringLiteral("Reactivate"), QStringLiteral("reactivate")},
            {QStringLiteral("Delete permanently"), QStringLiteral("delete")}};
}

QString removeQuestion(const Depot &depot)
{
    return QStringLiteral("\"%1\" will be hidden from drivers and removed from new shift "
                          "planning. Past shifts and attendance records are kept. You can "
                          "reactivate it later from Inactive depots.")
        .arg(depot.name);
}

QString deleteQuestion(const Depot &depot)
{
    return QStringLiteral("\"%1\" will be deleted and cannot be recovered. Linked shift and "
                          "attendance history will keep a blank depot reference.")
        .arg(depot.name);
}

} // namespace OfficeDepotsPresentation
