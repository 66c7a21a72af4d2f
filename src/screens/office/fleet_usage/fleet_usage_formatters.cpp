/*
 * Turns fleet usage figures, times and event types into the text the dashboard shows, and arranges
 * a summary into titled groups of metric cells. The functions keep no state and build no widgets.
 * metricGroups sends its decimal figures through fixedDecimals, while the screen calls the time,
 * type and odometer functions for its rows and columnsFor for its tile rows.
 */
#include "screens/office/fleet_usage/fleet_usage_formatters.h"

#include "app/ui/app_theme.h"
#include "platform/text/fixed_decimals.h"

namespace FleetUsageFormat {

QString fixedDecimals(double value, int decimals)
{
    return platform::text::fixedDecimals(value, decimals);
}

// Avoids a lone tile in the last row where it can: 4 tiles make two rows of 2, 5 make 3 and 2, 6
// make two rows of 3. Other counts fall back to 2, so 7 ends with a single tile.
int columnsFor(int n)
{
    if (n <= 1)
        return 1;
    if (n == 2 || n == 4)
        return 2;
    if (n == 5)
        return 3;
    return n % 3 == 0 ? 3 : 2;
}

QString formatWhen(const platform::DateTime &when)
{
    static const char *const months[]
        = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Converted before any part is read, since the zone can shift the day, month and year as well
    // as the hour.
    const platform::DateTime local = when.toLocal();
    return QStringLiteral("%1 %2 %3, %4:%5")
        .arg(local.day())
        .arg(QString::fromLatin1(months[local.month() - 1]))
        .arg(local.year())
        .arg(local.hour(), 2, 10, QLatin1Char('0'))
        .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

QString eventTypeLabel(FleetUsageEventType type)
{
    switch (type) {
    case FleetUsageEventType::fuelPurchase:
        return QStringLiteral("Fuel purchase");
    case FleetUsageEventType::adblueRefill:
        return QStringLiteral("AdBlue refill");
    case FleetUsageEventType::evCharge:
        return QStringLiteral("EV charge");
    case FleetUsageEventType::otherCost:
        return QStringLiteral("Vehicle cost");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new type lacks its case.
    return QStringLiteral("Vehicle cost");
}

QString odometerText(double odometer)
{
    if (odometer == 0)
        return QStringLiteral("0 mi");
    // Seventeen significant digits identify any double, so this stands when the loop finds no form
    // without an exponent.
    QString text = QString::number(odometer, 'g', 17);
    // The shortest form that reads back as the same number.
    for (int precision = 1; precision <= 17; ++precision) {
        // For 48210, four digits give "4.821e+04", which reads back equal but is refused for its
        // exponent; five give "48210", and ".0" is added below. 48210.5 stops at six digits and
        // keeps its own decimal.
        const QString candidate = QString::number(odometer, 'g', precision);
        if (candidate.toDouble() == odometer && !candidate.contains(QLatin1Char('e'))) {
            text = candidate;
            break;
        }
    }
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text + QStringLiteral(" mi");
}

namespace {

FleetUsageMetricCell fleetUsageCell(const char *label, QString value,
                                    std::optional<QColor> accent = std::nullopt,
                                    bool textValue = false)
{
    return FleetUsageMetricCell{QString::fromUtf8(label), std::move(value), accent, textValue};
}

} // namespace

QList<FleetUsageMetricGroup> metricGroups(const FleetUsageDashboardSummary &summary)
{
    // Litres of 120.54 and a cost of 180.5 give "120.5 L · £180.50".
    const auto litresAndCost = [](double litres, double cost) {
        return fixedDecimals(litres, 1) + QStringLiteral(" L · £") + fixedDecimals(cost, 2);
    };
    // A count of zero gets no accent, so its tile keeps the normal text colour.
    const auto counted = [](int value, QColor tone) {
        return value >= 1 ? std::optional<QColor>(tone) : std::nullopt;
    };
    return {
        {QStringLiteral("Mileage"),
         {fleetUsageCell("Fleet miles today", fixedDecimals(summary.fleetMilesToday, 0)),
          fleetUsageCell("Fleet miles this week", fixedDecimals(summary.fleetMilesThisWeek, 0))}},
        {QStringLiteral("Purchases & costs"),
         {fleetUsageCell("Fuel purchased",
                         litresAndCost(summary.fuelPurchasedLitres, summary.fuelPurchasedCost)),
          fleetUsageCell("AdBlue purchased",
                         litresAndCost(summary.adbluePurchasedLitres, summary.adbluePurchasedCost)),
          fleetUsageCell("EV charging",
                         QStringLiteral("£") + fixedDecimals(summary.evChargingCost, 2)),
          fleetUsageCell("Running costs",
                         QStringLiteral("£") + fixedDecimals(summary.runningCosts, 2))}},
        {QStringLiteral("Fleet activity"),
         {fleetUsageCell("Highest usage", summary.highestUsageVehicle.value_or(QStringLiteral("—")),
                         std::nullopt, true),
          fleetUsageCell("Lowest usage", summary.lowestUsageVehicle.value_or(QStringLiteral("—")),
                         std::nullopt, true),
          fleetUsageCell("Vehicles not used", QString::number(summary.vehiclesNotUsed)),
          fleetUsageCell("Vehicles with alerts", QString::number(summary.vehiclesWithAlerts),
                         counted(summary.vehiclesWithAlerts, AppPalette::amber)),
          fleetUsageCell("Open alerts", QString::number(summary.openAlerts),
                         counted(summary.openAlerts, AppPalette::red))}},
    };
}

} // namespace FleetUsageFormat
