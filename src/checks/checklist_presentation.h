#pragma once

#include <QString>

#include "fleet/odometer_unit.h"
#include "platform/time/date_time.h"

// What a checklist section shows beside its title, chosen by the title's words.
enum class ChecklistSectionIcon {
    car,
    driverSeat,
    gear,
    tyre,
    lightBulb,
    stopSign,
    fuelPump,
    healthAndSafety,
    document,
    checklist,
};

// The walkaround's own date and mileage texts: they follow the device's clock and zone, not the
// company's, because the driver reads them against the phone in their hand.
namespace ChecklistPresentation {

// "Mon 3 Feb 2025 · 09:05" in device local time.
QString formatDateTime(const platform::DateTime &instant);
// Whole numbers get thousands separators ("12,345 mi"); anything else keeps its text.
QString formatMileage(const QString &mileageText, OdometerUnit unit);
// The first keyword row that the lower-cased title contains wins, so "Wheels & lights" is tyres.
ChecklistSectionIcon sectionIcon(const QString &sectionTitle);
// The Material font ligature of the icon.
QString iconLigature(ChecklistSectionIcon icon);

} // namespace ChecklistPresentation

// The names the other screens call these by.
inline QString formatChecklistDateTime(const platform::DateTime &instant)
{
    return ChecklistPresentation::formatDateTime(instant);
}
inline ChecklistSectionIcon checklistSectionIcon(const QString &sectionTitle)
{
    return ChecklistPresentation::sectionIcon(sectionTitle);
}
