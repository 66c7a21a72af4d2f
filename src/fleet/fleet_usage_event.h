#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// The kind of a logged running-cost entry; screens offer the kinds in this order.
enum class FleetUsageEventType {
    fuelPurchase,
    adblueRefill,
    evCharge,
    otherCost,
};

namespace FleetUsageEventTypeX {
const QList<FleetUsageEventType> &values();
QString wireValue(FleetUsageEventType type);
} // namespace FleetUsageEventTypeX

// Exact match of a wire value; anything else, and no text, is fuelPurchase.
FleetUsageEventType fleetUsageEventTypeFromString(const std::optional<QString> &text);

// The kind of an other-cost entry. Drivers' entries are sent as miscellaneous.
enum class FleetOtherCostSubtype {
    carWash,
    cleaning,
    screenWash,
    tyres,
    miscellaneous,
};

namespace FleetOtherCostSubtypeX {
QString wireValue(FleetOtherCostSubtype subtype);
} // namespace FleetOtherCostSubtypeX

// No subtype for no text; an exact match of a wire value; any other text is miscellaneous.
std::optional<FleetOtherCostSubtype>
fleetOtherCostSubtypeFromString(const std::optional<QString> &text);

// One running-cost entry a driver logged against a vehicle. Changes go through the server
// functions, which answer with fresh records: no copy-with or equality.
struct FleetUsageEvent
{
    QString id;
    QString companyId;
    QString vehicleId;
    QString driverId; // who logged it
    FleetUsageEventType eventType = FleetUsageEventType::fuelPurchase;
    double odometer = 0;
    platform::DateTime eventDate;
    std::optional<QString> notes;
    std::optional<QString> receiptStoragePath;
    std::optional<QString> receiptFilename;
    std::optional<QString> receiptMimeType;
    std::optional<qint64> receiptSizeBytes;
    std::optional<double> fuelLitres;
    std::optional<double> fuelTotalCost;
    std::optional<double> fuelCostPerLitre;
    std::optional<QString> fuelStation;
    std::optional<double> adblueLitres;
    std::optional<double> adblueCost;
    std::optional<double> evKwh;
    std::optional<double> evCost;
    std::optional<QString> evLocation;
    std::optional<FleetOtherCostSubtype> otherCostSubtype;
    std::optional<QString> otherTitle;
    std::optional<double> otherCost;
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
    // Where the list adds them.
    std::optional<QString> vehicleRegistration;
    std::optional<QString> driverName;
    std::optional<QString> depotName;
};
