#pragma once

#include <QList>
#include <QString>
#include <optional>

// The kind of a maintenance item.
enum class MaintenanceScheduleType {
    mot,
    tax,
    insurance,
    operatorLicence,
    service,
    safetyInspection,
    preventativeMaintenanceInspection,
    majorService,
    minorService,
    brakeInspection,
    oilAndFilterService,
    gearboxService,
    coolantService,
    dpfService,
    airConditioningService,
    tachographCalibration,
    loler,
    fireExtinguisherService,
    firstAidKitInspection,
    tyres,
    battery,
    wiperBlades,
    bulbs,
    brakePads,
    brakeDiscs,
    custom,
};

namespace MaintenanceScheduleTypeX {
// Every value, in declaration order.
const QList<MaintenanceScheduleType> &values();
QString wireValue(MaintenanceScheduleType type);
// The text every screen, report and calendar shows for the kind ("PMI", "Oil and Filter Service").
QString label(MaintenanceScheduleType type);
} // namespace MaintenanceScheduleTypeX

// Exact match of a wire value; anything else, and no text, is custom.
MaintenanceScheduleType maintenanceScheduleTypeFromString(const std::optional<QString> &text);

// What makes an item fall due again.
enum class MaintenanceIntervalTrigger {
    calendarDays,
    calendarWeeks,
    calendarMonths,
    mileage,
    engineHoursFuture,
    // A day interval and a mileage interval together.
    whicheverComesFirst,
    // The office sets the next due itself.
    manualOnly,
};

namespace MaintenanceIntervalTriggerX {
const QList<MaintenanceIntervalTrigger> &values();
QString wireValue(MaintenanceIntervalTrigger trigger);
} // namespace MaintenanceIntervalTriggerX

// Exact match of a wire value; anything else, and no text, is calendarDays.
MaintenanceIntervalTrigger maintenanceIntervalTriggerFromString(const std::optional<QString> &text);
