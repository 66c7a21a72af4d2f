/*
 * Turns a vehicle's operational status into the text, icon and colours of a badge. Three
 * independent switches choose them, and the constructor hands the results to StatusBadge, which is
 * given everything it shows at that point. A new status needs a case in each switch, or it shows
 * as available.
 */
#include "widgets/vehicle_operational_status_chip.h"

#include "widgets/office_style.h"

namespace vehicle_operational_status_chip_detail {

QColor operationalColourOf(VehicleOperationalStatus status)
{
    // There is no default label, so a compiler with switch warnings on can point out an unhandled
    // status. The available case leaves the switch and shares the final return with values outside
    // the enumeration.
    switch (status) {
    case VehicleOperationalStatus::restricted:
        return OfficePalette::amber;
    case VehicleOperationalStatus::outOfService:
        return OfficePalette::red;
    case VehicleOperationalStatus::available:
        break;
    }
    return OfficePalette::green;
}

QString operationalIconOf(VehicleOperationalStatus status)
{
    switch (status) {
    case VehicleOperationalStatus::restricted:
        return QStringLiteral("warning");
    case VehicleOperationalStatus::outOfService:
        return QStringLiteral("do_not_disturb_on");
    case VehicleOperationalStatus::available:
        break;
    }
    return QStringLiteral("check_circle");
}

// Derives all three colours from one base, so they cannot drift apart: restricted gives amber,
// amber at 0.08 and amber at 0.4. The braces fill the result by position, so the order matters.
StatusBadgeColors operationalColorsOf(VehicleOperationalStatus status)
{
    const QColor colour = operationalColourOf(status);
    return {colour, OfficePalette::withOpacity(colour, 0.08),
            OfficePalette::withOpacity(colour, 0.4)};
}

} // namespace vehicle_operational_status_chip_detail

namespace vosc = vehicle_operational_status_chip_detail;

// Static, so the wording can be had without building a widget, and the constructor can call it
// before the base class exists.
QString VehicleOperationalStatusChip::labelOf(VehicleOperationalStatus status)
{
    switch (status) {
    case VehicleOperationalStatus::restricted:
        return QStringLiteral("Restricted");
    case VehicleOperationalStatus::outOfService:
        return QStringLiteral("Out of service");
    case VehicleOperationalStatus::available:
        break;
    }
    return QStringLiteral("Available");
}

// The helpers run before StatusBadge is constructed, which works because they depend on the status
// argument alone. m_status is set here and has no setter, so another status needs another chip.
VehicleOperationalStatusChip::VehicleOperationalStatusChip(VehicleOperationalStatus status,
                                                           QWidget *parent)
    : StatusBadge(labelOf(status), vosc::operationalIconOf(status),
                  vosc::operationalColorsOf(status), parent)
    , m_status(status)
{
    setObjectName(QStringLiteral("vehicleOperationalStatusChip"));
}

VehicleOperationalStatusChip::~VehicleOperationalStatusChip() = default;
