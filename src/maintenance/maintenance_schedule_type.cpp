/*
 * Translates the two maintenance enums to and from their wire texts. Each enum has one constant
 * table pairing its values with those texts, and the list of values, the outgoing text and the
 * incoming match are all read from that same table, so they cannot drift apart. Schedule types
 * have a second table with the text shown to people, which is used for output only. Incoming text
 * that matches no row becomes a fixed fallback value instead of an error.
 */
#include "maintenance/maintenance_schedule_type.h"

#include "backend/wire_value_table.h"

namespace {

// Rows follow the declaration order of the enum, which values() promises to its callers. The texts
// are a contract with the backend: upsertMaintenanceItem sends them as p_schedule_type, so
// changing one changes both what is sent and what is recognised on reading. A new enum value needs
// a row here and another in the label table below.
constexpr WireValue<MaintenanceScheduleType> kMaintenanceScheduleTypeWire[] = {
    {MaintenanceScheduleType::mot, "mot"},
    {MaintenanceScheduleType::tax, "tax"},
    {MaintenanceScheduleType::insurance, "insurance"},
    {MaintenanceScheduleType::operatorLicence, "operator_licence"},
    {MaintenanceScheduleType::service, "service"},
    {MaintenanceScheduleType::safetyInspection, "safety_inspection"},
    {MaintenanceScheduleType::preventativeMaintenanceInspection,
     "preventative_maintenance_inspection"},
    {MaintenanceScheduleType::majorService, "major_service"},
    {MaintenanceScheduleType::minorService, "minor_service"},
    {MaintenanceScheduleType::brakeInspection, "brake_inspection"},
    {MaintenanceScheduleType::oilAndFilterService, "oil_and_filter_service"},
    {MaintenanceScheduleType::gearboxService, "gearbox_service"},
    {MaintenanceScheduleType::coolantService, "coolant_service"},
    {MaintenanceScheduleType::dpfService, "dpf_service"},
    {MaintenanceScheduleType::airConditioningService, "air_conditioning_service"},
    {MaintenanceScheduleType::tachographCalibration, "tachograph_calibration"},
    {MaintenanceScheduleType::loler, "loler"},
    {MaintenanceScheduleType::fireExtinguisherService, "fire_extinguisher_service"},
    {MaintenanceScheduleType::firstAidKitInspection, "first_aid_kit_inspection"},
    {MaintenanceScheduleType::tyres, "tyres"},
    {MaintenanceScheduleType::battery, "battery"},
    {MaintenanceScheduleType::wiperBlades, "wiper_blades"},
    {MaintenanceScheduleType::bulbs, "bulbs"},
    {MaintenanceScheduleType::brakePads, "brake_pads"},
    {MaintenanceScheduleType::brakeDiscs, "brake_discs"},
    {MaintenanceScheduleType::custom, "custom"},
};

// Not wire texts, but the same shape: one label per value, in declaration order.
constexpr WireValue<MaintenanceScheduleType> kMaintenanceScheduleTypeLabels[] = {
    {MaintenanceScheduleType::mot, "MOT"},
    {MaintenanceScheduleType::tax, "Tax"},
    {MaintenanceScheduleType::insurance, "Insurance"},
    {MaintenanceScheduleType::operatorLicence, "Operator Licence"},
    {MaintenanceScheduleType::service, "Service"},
    {MaintenanceScheduleType::safetyInspection, "Safety Inspection"},
    {MaintenanceScheduleType::preventativeMaintenanceInspection, "PMI"},
    {MaintenanceScheduleType::majorService, "Major Service"},
    {MaintenanceScheduleType::minorService, "Minor Service"},
    {MaintenanceScheduleType::brakeInspection, "Brake Inspection"},
    {MaintenanceScheduleType::oilAndFilterService, "Oil and Filter Service"},
    {MaintenanceScheduleType::gearboxService, "Gearbox Service"},
    {MaintenanceScheduleType::coolantService, "Coolant Service"},
    {MaintenanceScheduleType::dpfService, "DPF Service"},
    {MaintenanceScheduleType::airConditioningService, "Air Conditioning Service"},
    {MaintenanceScheduleType::tachographCalibration, "Tachograph Calibration"},
    {MaintenanceScheduleType::loler, "LOLER"},
    {MaintenanceScheduleType::fireExtinguisherService, "Fire Extinguisher Service"},
    {MaintenanceScheduleType::firstAidKitInspection, "First Aid Kit Inspection"},
    {MaintenanceScheduleType::tyres, "Tyres"},
    {MaintenanceScheduleType::battery, "Battery"},
    {MaintenanceScheduleType::wiperBlades, "Wiper Blades"},
    {MaintenanceScheduleType::bulbs, "Bulbs"},
    {MaintenanceScheduleType::brakePads, "Brake Pads"},
    {MaintenanceScheduleType::brakeDiscs, "Brake Discs"},
    {MaintenanceScheduleType::custom, "Custom"},
};

// These texts go out as p_trigger_method when an item is saved. A trigger without a row here would
// be absent from values() and could not be recognised on reading.
constexpr WireValue<MaintenanceIntervalTrigger> kMaintenanceIntervalTriggerWire[] = {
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
    // Built on the first call, which C++ makes thread-safe for a local static, and kept until the
    // program ends, so a caller may hold on to the returned reference.
    static const QList<MaintenanceScheduleType> all = wireTableValues(kMaintenanceScheduleTypeWire);
    return all;
}

QString wireValue(MaintenanceScheduleType type)
{
    return wireTableText(kMaintenanceScheduleTypeWire, type);
}

QString label(MaintenanceScheduleType type)
{
    // Labels differ from wire texts by more than case: preventativeMaintenanceInspection is "PMI"
    // here and "preventative_maintenance_inspection" on the wire. A label must not be fed to
    // maintenanceScheduleTypeFromString, where "PMI" matches no row and comes back as custom.
    return wireTableText(kMaintenanceScheduleTypeLabels, type);
}

} // namespace MaintenanceScheduleTypeX

MaintenanceScheduleType maintenanceScheduleTypeFromString(const std::optional<QString> &text)
{
    // The match gives an optional and value_or fills an empty one: "brake_pads" gives brakePads,
    // while "Brake Pads" or nullopt gives custom. The result does not tell a fallback from a
    // genuine "custom".
    return wireTableMatch(kMaintenanceScheduleTypeWire, text)
        .value_or(MaintenanceScheduleType::custom);
}

namespace MaintenanceIntervalTriggerX {

const QList<MaintenanceIntervalTrigger> &values()
{
    static const QList<MaintenanceIntervalTrigger> all
        = wireTableValues(kMaintenanceIntervalTriggerWire);
    return all;
}

QString wireValue(MaintenanceIntervalTrigger trigger)
{
    return wireTableText(kMaintenanceIntervalTriggerWire, trigger);
}

} // namespace MaintenanceIntervalTriggerX

MaintenanceIntervalTrigger maintenanceIntervalTriggerFromString(const std::optional<QString> &text)
{
    // Same scheme with its own fallback: "mileage" gives mileage, while "Mileage" or nullopt gives
    // calendarDays.
    return wireTableMatch(kMaintenanceIntervalTriggerWire, text)
        .value_or(MaintenanceIntervalTrigger::calendarDays);
}
