#pragma once

#include <QString>
#include <optional>

// The office's fleet usage totals; a figure the backend leaves out is zero.
struct FleetUsageDashboardSummary
{
    double fleetMilesToday = 0;
    double fleetMilesThisWeek = 0;
    double fuelPurchasedLitres = 0;
    double fuelPurchasedCost = 0;
    double adbluePurchasedLitres = 0;
    double adbluePurchasedCost = 0;
    double evChargingCost = 0;
    double runningCosts = 0;
    // The vehicles with the most and the least use.
    std::optional<QString> highestUsageVehicle;
    std::optional<QString> lowestUsageVehicle;
    int vehiclesNotUsed = 0;
    int vehiclesWithAlerts = 0;
    int openAlerts = 0;
};
