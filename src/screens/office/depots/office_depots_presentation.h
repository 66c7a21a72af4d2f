#pragma once

#include <QList>
#include <QString>

#include "sites/depot.h"

// The depots page's texts and grouping, apart from its widgets.
namespace OfficeDepotsPresentation {

// "Custom perimeter (<n> points)" for a shape, whatever n is; "<r> m radius" otherwise.
QString geofenceLabel(const Depot &depot);
// "51.50000, -0.12000".
QString positionLabel(const Depot &depot);
// The fact chips of the verification column, in their order.
QStringList verificationFacts(const Depot &depot);
// The menu entries of a depot's actions: their labels and the values handed to the action.
struct MenuEntry
{
    QString label;
    QString value;

    bool operator==(const MenuEntry &) const = default;
};
QList<MenuEntry> actionMenu(const Depot &depot);

QString removeQuestion(const Depot &depot);
QString deleteQuestion(const Depot &depot);

} // namespace OfficeDepotsPresentation
