#include "maintenance/maintenance_schedule_type.h"

#include <iterator>

#include "backend/wire_value_table.h"

namespace {

struct ScheduleTypeText
{
    MaintenanceScheduleType type;
    const char *wire;
    const char *label;
};

// In declaration order, so that values() and the parser read one table.
constexpr ScheduleTypeText scheduleTypes[] = {
    {MaintenanceScheduleType::mot, "mot", "MOT"},
    {MaintenanceScheduleType::tax, "tax", "Tax"},
    {MaintenanceScheduleType::insurance, "insurance", "Insurance"},
    {MaintenanceScheduleType::operatorLicence, "operator_licence", "Operator Licence"},
    {MaintenanceScheduleType::service, "service", "Service"},
    {MaintenanceScheduleType::safetyInspection, "safety_inspection", "Safety Inspection"},
    {MaintenanceScheduleType::preventativeMaintenanceInspection,
     "preventative_maintenance_inspection", "PMI"},
    {MaintenanceScheduleType::majorService, "major_service", "Major Service"},
    {MaintenanceScheduleType::minorService, "minor_service", "Minor Service"},
    {MaintenanceScheduleType::brakeInspection, "brake_inspection", "Brake Inspection"},
    {MaintenanceScheduleType::oilAndFilterService, "oil_and_filter_service",
     "Oil and Filter Service"},
    {MaintenanceScheduleType::gearboxService, "gearbox_service", "Gearbox Service"},
    {MaintenanceScheduleType::coolantService, "coolant_service", "Coolant Service"},
    {MaintenanceScheduleType::dpfService, "dpf_service", "DPF Service"},
    {MaintenanceScheduleType::airConditioningService, "air_conditioning_service",
     "Air Conditioning Service"},
    {MaintenanceScheduleType::tachographCalibration, "tachograph_calibration",
     "Tachograph Calibration"},
    {MaintenanceScheduleType::loler, "loler", "LOLER"},
    {MaintenanceScheduleType::fireExtinguisherService, "fire_extinguisher_service",
     "Fire Extinguisher Service"},
    {MaintenanceScheduleType::firstAidKitInspection, "first_aid_kit_inspection",
     "First Aid Kit Inspection"},
    {MaintenanceScheduleType::tyres, "tyres", "Tyres"},
    {MaintenanceScheduleType::battery, "battery", "Battery"},
    {MaintenanceScheduleType::wiperBlades, "wiper_blades", "Wiper Blades"},
    {MaintenanceScheduleType::bulbs, "bulbs", "Bulbs"},
    {MaintenanceScheduleType::brakePads, "brake_pads", "Brake Pads"},
    {MaintenanceScheduleType::brakeDiscs, "brake_discs", "Brake Discs"},
    {MaintenanceScheduleType::custom, "custom", "Custom"},
};

const ScheduleTypeText &textsOf(MaintenanceScheduleType type)
{
    for (const ScheduleTypeText &entry : scheduleTypes) {
        if (entry.type == type)
            return entry;
    }
    return scheduleTypes[std::size(scheduleTypes) - 1];
}

constexpr WireValue<MaintenanceIntervalTrigger> triggers[] = {
    {MaintenanceIntervalTrigger::calendarDays, "calendar_days"},
    {MaintenanceIntervalTrigger::calendarWeeks, "calendar_weeks"},
    {MaintenanceIntervalTrigger::calendarMonths, "calendar_months"},
    {MaintenanceIntervalTrigger::mileage, "mileage"},
    {MaintenanceIntervalTrigger::engineHoursFuture, "engine_hours_future"},
    {MaintenanceIntervalTrigger::whicheverComesFirst, "whichever_comes_first"},
    {MaintenanceIntervalTrigger::manualOnly, "manual_only"},
};

} // namespace

namespace MaintenanceScheduleTypeX {

const QList<MaintenanceScheduleType> &values()
{
    static const QList<MaintenanceScheduleType> all = [] {
        QList<MaintenanceScheduleType> list;
        for (const ScheduleTypeText &entry : scheduleTypes)
            list.append(entry.type);
        return list;
    }();
    return all;
}

QString wireValue(MaintenanceScheduleType type)
{
    return QString::fromLatin1(textsOf(type).wire);
}

QString label(MaintenanceScheduleType type)
{
    return QString::fromLatin1(textsOf(type).label);
}

} // namespace MaintenanceScheduleTypeX

MaintenanceScheduleType maintenanceScheduleTypeFromString(const std::optional<QString> &text)
{
    if (text) {
        for (const ScheduleTypeText &entry : scheduleTypes) {
            if (*text == QLatin1String(entry.wire))
                return entry.type;
        }
    }
    return MaintenanceScheduleType::custom;
}

namespace MaintenanceIntervalTriggerX {

const QList<MaintenanceIntervalTrigger> &values()
{
    static const QList<MaintenanceIntervalTrigger> all = wireTableValues(triggers);
    return all;
}

QString wireValue(MaintenanceIntervalTrigger trigger)
{
    return wireTableText(triggers, trigger);
}

} // namespace MaintenanceIntervalTriggerX

MaintenanceIntervalTrigger maintenanceIntervalTriggerFromString(const std::optional<QString> &text)
{
    return wireTableMatch(triggers, text).value_or(MaintenanceIntervalTrigger::calendarDays);
}
