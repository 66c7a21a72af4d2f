/*
 * Turns the driver's typed form into a fleet-usage event draft and recorded events into list
 * texts. The form's texts stay raw until draftFrom trims and parses them, and canSave asks for the
 * same two things, a vehicle and a readable odometer, so a form that may be saved also yields a
 * draft. Nothing is stored here, and the current time is passed in.
 */
#include "pages/driver/driver_fleet_usage_presentation.h"

#include "checks/odometer_reading.h"
#include "platform/json/text_form.h"

namespace {

// Reads with a decimal point whatever the device's language: " 12.5 " gives 12.5, while "12,5" and
// empty text give none.
std::optional<double> fleetFormNumber(const QString &text)
{
    bool readable = false;
    const double value = text.trimmed().toDouble(&readable);
    if (!readable)
        return std::nullopt;
    return value;
}

} // namespace

QString DriverFleetUsagePresentation::typeLabel(FleetUsageEventType type)
{
    switch (type) {
    case FleetUsageEventType::fuelPurchase:
        return QStringLiteral("Fuel purchase");
    case FleetUsageEventType::adblueRefill:
        return QStringLiteral("AdBlue refill");
    case FleetUsageEventType::evCharge:
        return QStringLiteral("EV charge");
    case FleetUsageEventType::otherCost:
        // Leaves the switch for the shared return below, which also covers a value outside the
        // enum.
        break;
    }
    return QStringLiteral("Vehicle cost");
}

QString DriverFleetUsagePresentation::typeIcon(FleetUsageEventType type)
{
    switch (type) {
    case FleetUsageEventType::fuelPurchase:
        return QStringLiteral("local_gas_station");
    case FleetUsageEventType::adblueRefill:
        return QStringLiteral("water_drop");
    case FleetUsageEventType::evCharge:
        return QStringLiteral("ev_station");
    case FleetUsageEventType::otherCost:
        break;
    }
    return QStringLiteral("payments");
}

QString DriverFleetUsagePresentation::costLabel(FleetUsageEventType type)
{
    return type == FleetUsageEventType::fuelPurchase ? QStringLiteral("Total cost")
                                                     : QStringLiteral("Cost");
}

bool DriverFleetUsagePresentation::canSave(const DriverFleetUsageForm &form)
{
    return !form.vehicleId.trimmed().isEmpty() && OdometerReading::tryParse(form.odometer);
}

// The id depends on the time alone, so the same time gives the same id again.
QString DriverFleetUsagePresentation::clientOperationId(const platform::DateTime &now)
{
    return QStringLiteral("fleet-") + QString::number(now.microsecondsSinceEpoch());
}

std::optional<FleetUsageEventDraft>
DriverFleetUsagePresentation::draftFrom(const DriverFleetUsageForm &form,
                                        const platform::DateTime &now)
{
    const std::optional<double> odometer = OdometerReading::tryParse(form.odometer);
    const QString vehicleId = form.vehicleId.trimmed();
    if (!odometer || vehicleId.isEmpty())
        return std::nullopt;
    FleetUsageEventDraft draft;
    draft.vehicleId = vehicleId;
    draft.eventType = form.type;
    // Held in UTC; eventDateText converts back to device time for display.
    draft.eventDate = now.toUtc();
    draft.odometer = *odometer;
    draft.clientOperationId = clientOperationId(now);
    const QString notes = form.notes.trimmed();
    if (!notes.isEmpty())
        draft.notes = notes;
    // The one cost text goes into the field that belongs to the type. Litres are read for a fuel
    // purchase only, so text left in that field under another type is dropped.
    const std::optional<double> cost = fleetFormNumber(form.cost);
    switch (form.type) {
    case FleetUsageEventType::fuelPurchase:
        draft.fuelLitres = fleetFormNumber(form.litres);
        draft.fuelTotalCost = cost;
        break;
    case FleetUsageEventType::adblueRefill:
        draft.adblueCost = cost;
        break;
    case FleetUsageEventType::evCharge:
        draft.evCost = cost;
        break;
    case FleetUsageEventType::otherCost:
        draft.otherCost = cost;
        // The form has no field for a subtype, so this one is fixed.
        draft.otherCostSubtype = FleetOtherCostSubtype::miscellaneous;
        break;
    }
    return draft;
}

QString DriverFleetUsagePresentation::rowTitle(const FleetUsageEvent &event)
{
    // A blank registration counts as missing, so the title falls back to the vehicle id.
    const QString registration = event.vehicleRegistration.value_or(QString()).trimmed();
    return typeLabel(event.eventType) + QStringLiteral(" · ")
        + (registration.isEmpty() ? event.vehicleId : registration);
}

QString DriverFleetUsagePresentation::eventDateText(const platform::DateTime &eventDate)
{
    const platform::DateTime local = eventDate.toLocal();
    // Each part is padded with zeros to a fixed width: month 2 becomes "02" and 7 milliseconds
    // become "007".
    return QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
        .arg(local.year(), 4, 10, QLatin1Char('0'))
        .arg(local.month(), 2, 10, QLatin1Char('0'))
        .arg(local.day(), 2, 10, QLatin1Char('0'))
        .arg(local.hour(), 2, 10, QLatin1Char('0'))
        .arg(local.minute(), 2, 10, QLatin1Char('0'))
        .arg(local.second(), 2, 10, QLatin1Char('0'))
        .arg(local.millisecond(), 3, 10, QLatin1Char('0'));
}

QString DriverFleetUsagePresentation::rowSubtitle(const FleetUsageEvent &event,
                                                  std::optional<OdometerUnit> unit)
{
    // With an unknown unit the number stands alone instead of being given a guessed unit.
    QString text = platform::json::doubleText(event.odometer);
    if (unit)
        text += *unit == OdometerUnit::miles ? QStringLiteral(" mi") : QStringLiteral(" km");
    text += QStringLiteral(" · ") + eventDateText(event.eventDate);
    // A blank path counts as no receipt.
    if (event.receiptStoragePath && !event.receiptStoragePath->trimmed().isEmpty())
        text += QStringLiteral(" · Receipt attached");
    return text;
}
