#pragma once

#include <QString>
#include <optional>

#include "app/app_palette_argb.h"
#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "fleet/level_readings.h"
#include "fleet/odometer_unit.h"
#include "platform/time/date_time.h"
#include "time/company_clock.h"

// The short texts screens and documents show for checks and readings.
class CheckFormatters
{
public:
    CheckFormatters() = delete;

    // From the value's own fields, no zone conversion: 05/03/2025, 09:05.
    static QString date(const platform::DateTime &value);
    static QString time(const platform::DateTime &value);
    // In company time: "3 Feb 2025 · 09:05".
    static QString historyDateTime(const platform::DateTime &instant, const CompanyClock &clock);
    static QString startedLabel(const platform::DateTime &instant, const CompanyClock &clock);
    static QString finishedLabel(const platform::DateTime &instant, const CompanyClock &clock);
    // "59 seconds", "1 min", "2 min 5 sec"; minutes never become hours.
    static QString duration(std::optional<qint64> seconds,
                            const QString &emptyLabel = QStringLiteral("Not recorded"));
    static std::optional<QString> historyMileage(double mileage, OdometerUnit unit);
    static QString mileageDisplay(double mileage, OdometerUnit unit);
    static QString fuelLevelDisplay(std::optional<FuelLevelReading> reading);
    static QString adblueLevelDisplay(std::optional<AdBlueLevelReading> reading);
    // " · Fuel 3/4 · AdBlue N/A", or empty when neither is given.
    static QString fluidsSuffix(std::optional<FuelLevelReading> fuel,
                                std::optional<AdBlueLevelReading> adblue);
    static QString itemStatusLabel(ChecklistItemStatus status);
};

class DefectFormatters
{
public:
    DefectFormatters() = delete;

    static QString date(const platform::DateTime &value);
    static QString time(const platform::DateTime &value);
    static QString dateTime(const platform::DateTime &value);
    static QString statusLabel(DefectStatus status);
    // None for closed: the theme's outline colour.
    static std::optional<quint32> statusColor(DefectStatus status);
    static QString severityLabel(DefectSeverity severity);
    static quint32 severityColor(DefectSeverity severity);
    // The note without a trailing record id; none when nothing is left.
    static std::optional<QString> eventNotesLabel(const std::optional<QString> &notes);
};

// A defect as the driver screens name it.
class DriverDefectPresentation
{
public:
    DriverDefectPresentation() = delete;

    static QString title(const Defect &defect);
    static std::optional<QString> description(const Defect &defect);
};
