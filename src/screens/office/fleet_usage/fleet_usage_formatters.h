#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

#include "fleet/fleet_usage_dashboard_summary.h"
#include "fleet/fleet_usage_event.h"
#include "platform/time/date_time.h"

// The content of one metric tile.
struct FleetUsageMetricCell
{
    QString label;
    QString value;
    std::optional<QColor> accent;
    // A name rather than a number: set in a smaller type.
    bool textValue = false;

    bool operator==(const FleetUsageMetricCell &) const = default;
};

struct FleetUsageMetricGroup
{
    QString title;
    QList<FleetUsageMetricCell> cells;
};

// How the fleet usage dashboard writes its figures and times.
namespace FleetUsageFormat {

// The stored real number rounded to that many decimals, halves away from zero. The rounding
// reads the number's exact binary value, so 1.005 (stored just below) gives "1.00" and 598.125
// (stored exactly) "598.13".
QString fixedDecimals(double value, int decimals);
// Tiles to a row for a group of n tiles.
int columnsFor(int n);
// The instant in the device's zone as "5 Mar 2025, 09:07", English months whatever the locale.
QString formatWhen(const platform::DateTime &when);
QString eventTypeLabel(FleetUsageEventType type);
// Shortest decimal form that keeps one decimal for a whole number: "48210.0 mi". An event
// without a reading holds 0, shown "0 mi".
QString odometerText(double odometer);
// The three groups of the metrics panel, in order.
QList<FleetUsageMetricGroup> metricGroups(const FleetUsageDashboardSummary &summary);

} // namespace FleetUsageFormat
