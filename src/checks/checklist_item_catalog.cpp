/*
 * Holds the built-in checklist records for passenger, goods, van and car types and turns them into
 * company template items. The constant tables are converted once, on first use, into lists of
 * catalog items, where a table's family and a record's flags decide which vehicle types it
 * supports. Those lists are then shared, read-only, by all callers. A default checklist is put
 * together by appending whole or filtered lists in a fixed sequence, without sorting. The lookup
 * by vehicle type filters the joined list instead and has to sort it. Both depend on the display
 * orders written in the tables, so a new record must be placed with care.
 */
#include "checks/checklist_item_catalog.h"

#include <algorithm>

namespace {

// Single bits, joined with | in the tables and tested with & in build and supportFor. A record
// with kCritical, kEnabled and kPhoto holds 1 + 2 + 4 = 7; adding kTrailer makes it 15. A plain 0
// is an extra that is off, not critical and needs no photo. A new flag needs a bit of its own, or
// it would switch on another one's meaning.
enum Flag : unsigned {
    // In the tables this bit never appears without kEnabled, so no critical record starts switched
    // off.
    kCritical = 1u << 0,
    // Set on every base and double-decker record. Among the extras only the coach and goods
    // tachograph records have it; the others start switched off but are still part of the default
    // list, so a company can turn them on.
    kEnabled = 1u << 1,
    // Controls the photo only. A note on failure is required for all records, whatever their
    // flags, because build sets that itself.
    kPhoto = 1u << 2,
    // A goods-vehicle record that trailers get too.
    kTrailer = 1u << 3,
    // A passenger record that the coach types do not get.
    kNotCoach = 1u << 4,
};

// One table row, kept as plain pointers and numbers so that the tables are constant data. Rows are
// filled by position, so a change in the order of these fields means changing every row. The
// vehicle types are not written here; they follow from the family the table is built with.
struct RawItem
{
    // Read as Latin-1, so keep it plain ASCII. It becomes both the id and the catalog id of the
    // template item, so two rows with the same key in one vehicle's checklist would give two items
    // with one id.
    const char *key;
    // Read as UTF-8, like the guidance, so typographic characters can be used here as well.
    const char *title;
    const char *guidance; // UTF-8: some texts hold typographic apostrophes
    // Must rise from row to row within a table, because defaultItemsFor appends the lists without
    // sorting. The main steps are tens, which leaves room for later rows: the van body items took
    // 165, 166 and 167 between 160 and 170. Extras start at 900, well above the base and
    // double-decker rows, which end at 340.
    int displayOrder;
    // Holds any combination of Flag values, or 0 for none. It is a plain unsigned because joining
    // two Flag values with | gives a number, not a Flag, and would need a cast to go back.
    unsigned flags;
    // Copied through to the template item. It plays no part in sorting or in choosing rows here;
    // only displayOrder and the vehicle type do.
    ChecklistItemCategory category;
    // Null for a row without a condition. The code here does not filter on it: a van's default
    // list holds the towBar row whether or not the van has one, and the key travels along for
    // later use. Rows may share a key, as the minibus card payment row and the passenger ticket
    // machine row do, and a minibus gets both.
    const char *feature;
};

// Passenger base (29 records):
const RawItem k_passengerBase[] = {
    {"bus_front_view", "Front view",
     "Mirrors/cameras in place and clear; windscreen and front side windows undamaged and not "
     "excessively tinted; view unobstructed.",
     10, kCritical | kEnabled | kPhoto, ChecklistItemCategory::driverSeat, nullptr},
    {"bus_wipers_washers", "Windscreen wipers and washers",
     "Wipers present, undamaged and working; washer sprays correctly.", 20, kCritical | kEnabled,
     ChecklistItemCategory::driverSeat, nullptr},
    {"bus_warning_lamps", "Warning lamps",
     "Instruments, gauges and dashboard warning lamps (including ABS, headlamp and parking brake) "
     "work correctly.",
     30, kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"bus_steering", "Steering",
     "Steering moves properly with power assistance; no excessive play, jamming, or column "
     "lift/movement.",
     40, kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"bus_horn", "Horn", "Horn works and is easily accessible from the driver’s seat.", 50,
     kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"bus_brakes_air", "Brake and air build-up",
     "Air builds correctly; warnings and leaks OK; footwell clear; service and parking brakes "
     "work; pedal tread secure.",
     60, kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"bus_height_marker", "Height marker", "Cab height marker displays the correct vehicle height.",
     70, kCritical | kEnabled, ChecklistItemCategory::driverSeat, "heightMarker"},
    {"bus_ticket_machine", "Electronic ticket machine",
     "Ticket / payment equipment is operating correctly.", 80, kEnabled,
     ChecklistItemCategory::driverSeat, "ticketMachine"},
    {"bus_driver_seatbelt", "Driver's seat belt and cab interior",
     "Driver seat belt undamaged, locks and retracts correctly; cab interior safe for driving.", 90,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::driverSeat, nullptr},
    {"bus_doors_exits", "Doors and exits",
     "Doors and emergency exits work, secure when shut and open fully; exit markings visible and "
     "lights work.",
     110, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleInterior, nullptr},
    {"bus_accessibility", "Accessibility equipment",
     "Wheelchair space and safety features, boarding device, priority seats, handrails and "
     "colour-contrasting features in good condition.",
     120, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleInterior,
     "accessibilityEquipment"},
    {"bus_seats_belts", "Seats and seat belts",
     "Seats secure and undamaged; retractable seats work; seat belts (where fitted) lock and "
     "retract correctly.",
     130, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleInterior, nullptr},
    {"bus_driver_communication", "Communication with the driver",
     "Bell pushes and stop signs work; route and destination signs work.", 140,
     kCritical | kEnabled, ChecklistItemCategory::vehicleInterior, nullptr},
    {"bus_heating_ventilation", "Heating and ventilation",
     "Ventilation / demister equipment works; ventilators, windows and roof hatches secure.", 150,
     kEnabled, ChecklistItemCategory::vehicleInterior, nullptr},
    {"bus_exit_hammer", "Emergency exit hammer",
     "Glass-break hammer present and easy to access at emergency exits.", 160,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleInterior, "emergencyExitHammer"},
    {"bus_fire_extinguisher", "Fire extinguisher",
     "Correct type (water/foam, BS 5423 or EN3, min 8A or 21B); accessible, in good condition and "
     "not discharged.",
     170, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleInterior, nullptr},
    {"bus_first_aid", "First aid kit",
     "Present, in good condition and easy to access where required.", 180, kCritical | kEnabled,
     ChecklistItemCategory::vehicleInterior, nullptr},
    {"bus_body_interior", "Body interior",
     "Exits clear; floors and steps safe; engine covers secure; interior lights work; parcel "
     "racks, grab rails and barriers secure.",
     190, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleInterior, nullptr},
    {"bus_tyres_wheels", "Tyre and wheel fixing",
     "Tyres and wheels secure; legal tread; correct inflation; no deep cuts or exposed cord; wheel "
     "nuts tight; indicators OK.",
     210, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"bus_lights_reflectors", "Lights, indicators and reflectors",
     "All lights and indicators work; lenses clean and correct colour; stop lamps work with the "
     "service brake; reflectors present and clear.",
     220, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"bus_number_plate", "Number plate",
     "Number plate complete, correct, clean, legible and not covered.", 230,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"bus_body_exterior", "Body exterior",
     "Body panels and access/luggage doors secure; no jagged edges; doors secure when closed.", 240,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"bus_leaks", "Fuel, oil and waste leaks",
     "Fuel filler cap fitted correctly; no fuel, oil or waste leaks under the vehicle with the "
     "engine running.",
     250, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"bus_exhaust_smoke", "Excessive engine exhaust smoke",
     "Exhaust does not emit an excessive amount of smoke.", 260, kCritical | kEnabled | kPhoto,
     ChecklistItemCategory::vehicleExterior, nullptr},
    {"bus_adblue", "Diesel exhaust fluid (AdBlue)",
     "Enough AdBlue / diesel exhaust fluid; top up if necessary.", 270, kEnabled,
     ChecklistItemCategory::vehicleExterior, "adBlueEquipped"},
    {"bus_battery", "Battery", "Battery secure, in good condition and not leaking.", 280,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, "batteryAccessible"},
    {"bus_ancillary", "Ancillary equipment",
     "Loading or specialised equipment fitted to the vehicle is secure and functions correctly.",
     290, kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, "ancillaryEquipment"},
    {"bus_hv_cutoff", "High voltage emergency cut-off",
     "Know location of HV cut-off; switch operates; HV components secure and undamaged.", 300,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, "electricVehicle"},
    {"bus_alt_fuel", "Alternative fuel systems and isolation",
     "Know isolation switch location; no leaks; visible components in good condition.", 310,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior,
     "alternativeFuelSystem"},
};

// Passenger extras (10 records; "bus_extra_tachograph" supports only `bus`, `doubleDeckerBus` and
// `minibus`):
const RawItem k_passengerExtras[] = {
    {"bus_extra_beacon", "Beacon", "Amber beacon / warning light operates.", 900, 0,
     ChecklistItemCategory::companyExtras, "beacon"},
    {"bus_extra_racking", "Racking / luggage rack", "Luggage racks / underfloor lockers secure.",
     910, 0, ChecklistItemCategory::companyExtras, "racking"},
    {"bus_extra_cctv", "CCTV system", "On-board CCTV system powers on without faults.", 920, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"bus_extra_reverse_alarm", "Reverse alarm", "Reversing alarm sounds when selected.", 930, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"bus_extra_reversing_camera", "Reversing camera", "Camera image displays clearly.", 940, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"bus_extra_dash_camera", "Dash camera", "Dash camera powered and recording indicator OK.", 950,
     0, ChecklistItemCategory::companyExtras, nullptr},
    {"bus_extra_kneeling", "Kneeling system",
     "Kneeling suspension operates and returns to ride height.", 960, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"bus_extra_radio", "Radio", "Company radio / voice comms operational.", 970, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"bus_extra_driver_terminal", "Driver terminal",
     "MDT / driver terminal boots and shows route data.", 980, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"bus_extra_tachograph", "Tachograph", "Tachograph present and free of obvious defects.", 990,
     kNotCoach, ChecklistItemCategory::companyExtras, nullptr},
};

// Double-decker (3 records; support `doubleDeckerBus` and `doubleDeckerCoach`):
const RawItem k_doubleDecker[] = {
    {"dd_stairwell", "Stairwell", "Stairs clear of obstruction; lighting works; handrails secure.",
     320, kCritical | kEnabled | kPhoto, ChecklistItemCategory::doubleDecker, nullptr},
    {"dd_upper_deck_emergency_exits", "Upper deck emergency exits",
     "Upper deck emergency exits clear, marked and operable; markings and lights work.", 330,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::doubleDecker, nullptr},
    {"dd_upper_deck_interior", "Upper deck interior",
     "Upper deck seats, floors, grab rails and lighting safe and secure; no obstructed exits or "
     "defective passenger walkways.",
     340, kCritical | kEnabled | kPhoto, ChecklistItemCategory::doubleDecker, nullptr},
};

// Double-decker extras (2 records; support `doubleDeckerBus` and `doubleDeckerCoach`):
const RawItem k_doubleDeckerExtras[] = {
    {"dd_extra_top_deck_camera", "Top deck camera", "Upper-deck CCTV / monitoring camera.", 990, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"dd_extra_door_alert", "Door alert buttons", "Passenger door alert / interlock indicators.",
     1000, 0, ChecklistItemCategory::companyExtras, nullptr},
};

// Coach extras (4 records; support `coach` and `doubleDeckerCoach`):
const RawItem k_coachExtras[] = {
    {"coach_extra_tachograph", "Tachograph", "Tachograph present and free of obvious defects.",
     1010, kCritical | kEnabled, ChecklistItemCategory::companyExtras, nullptr},
    {"coach_extra_speed_limiter", "Speed limiter",
     "Speed limiter warning / seal intact where fitted.", 1020, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"coach_extra_toilet", "Toilet facilities",
     "On-board toilet in good condition and safe to use.", 1030, kPhoto,
     ChecklistItemCategory::companyExtras, "toilet"},
    {"coach_extra_destination_display", "Destination displays",
     "Interior and exterior destination / route displays work.", 1040, 0,
     ChecklistItemCategory::companyExtras, "destinationDisplay"},
};

// Minibus extras (3 records; support `minibus` only):
const RawItem k_minibusExtras[] = {
    {"minibus_extra_driver_partition", "Driver partition",
     "Driver protection screen / partition secure.", 1050, 0, ChecklistItemCategory::companyExtras,
     nullptr},
    {"wheelchair_ramp", "Wheelchair ramp", "Ramp / lift deploys and stows safely.", 1060, kPhoto,
     ChecklistItemCategory::companyExtras, "wheelchairRamp"},
    {"minibus_extra_card_payment", "Card payment machine", "Card reader online and accepting taps.",
     1070, 0, ChecklistItemCategory::companyExtras, "ticketMachine"},
};

// Goods-vehicle base (27 records):
const RawItem k_goodsBase[] = {
    {"hgv_front_view", "Front view",
     "Mirrors/cameras in place and clear; windscreen and front side windows undamaged and not "
     "excessively tinted; view unobstructed.",
     10, kCritical | kEnabled | kPhoto, ChecklistItemCategory::driverSeat, nullptr},
    {"hgv_wipers_washers", "Windscreen wipers and washers",
     "Wipers present, undamaged and working; washer sprays correctly.", 20, kCritical | kEnabled,
     ChecklistItemCategory::driverSeat, nullptr},
    {"hgv_warning_lamps", "Dashboard warning lights and gauges",
     "Instruments, gauges and warning lights (including engine, emissions, ABS and EBS) work "
     "correctly.",
     30, kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"hgv_steering", "Steering",
     "Steering moves properly with power assistance; no excessive play, jamming, or column "
     "lift/movement.",
     40, kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"hgv_horn", "Horn", "Horn works and is easily accessible from the driver’s seat.", 50,
     kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"hgv_brakes_air", "Brakes and air build-up",
     "Air builds correctly; warnings and leaks OK; footwell clear; service and parking brakes "
     "work; pedal tread secure.",
     60, kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"hgv_height_marker", "Height marker",
     "Cab height marker displays the correct vehicle height (including after fifth-wheel or load "
     "changes).",
     70, kCritical | kEnabled, ChecklistItemCategory::driverSeat, "heightMarker"},
    {"hgv_seatbelts", "Seatbelts", "Seatbelts undamaged, lock securely and retract correctly.", 80,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::driverSeat, nullptr},
    {"hgv_cab_doors_steps", "Cab, doors and steps",
     "Cab mountings and tilt devices secure; doors operate and secure when closed; steps secure "
     "and safe to use.",
     90, kCritical | kEnabled | kPhoto, ChecklistItemCategory::driverSeat, nullptr},
    {"hgv_lights_indicators", "Lights and indicators",
     "All lights and indicators work; lenses clean and correct colour; stop lamps work with the "
     "service brake; marker lights fitted and work.",
     110, kCritical | kEnabled | kPhoto | kTrailer, ChecklistItemCategory::vehicleExterior,
     nullptr},
    {"hgv_fuel_oil_leaks", "Fuel and oil leaks",
     "Fuel filler cap fitted correctly; no fuel or oil leaks under the vehicle with the engine "
     "running.",
     120, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"hgv_body_wings", "Security of body and wings",
     "Fastenings and body panels secure; doors secure when closed; landing legs, sideguards and "
     "rear under-run guards secure where fitted.",
     130, kCritical | kEnabled | kPhoto | kTrailer, ChecklistItemCategory::vehicleExterior,
     nullptr},
    {"hgv_battery", "Battery security and condition",
     "Battery secure, in good condition and not leaking.", 140, kCritical | kEnabled | kPhoto,
     ChecklistItemCategory::vehicleExterior, "batteryAccessible"},
    {"hgv_adblue", "Diesel exhaust fluid (AdBlue)",
     "Enough AdBlue / diesel exhaust fluid; top up if necessary.", 150, kEnabled,
     ChecklistItemCategory::vehicleExterior, "adBlueEquipped"},
    {"hgv_exhaust_smoke", "Excessive engine exhaust smoke",
     "Exhaust does not emit an excessive amount of smoke.", 160, kCritical | kEnabled | kPhoto,
     ChecklistItemCategory::vehicleExterior, nullptr},
    {"hgv_hv_cutoff", "High voltage emergency cut-off",
     "Know location of HV cut-off; switch operates; HV components secure and undamaged.", 170,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, "electricVehicle"},
    {"hgv_alt_fuel", "Alternative fuel systems and isolation",
     "Know isolation switch location; no leaks; visible components in good condition.", 180,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior,
     "alternativeFuelSystem"},
    {"hgv_spray_suppression", "Spray suppression",
     "Spray suppression flaps fitted where required, secure, undamaged and not clogged with mud or "
     "debris.",
     190, kCritical | kEnabled | kPhoto | kTrailer, ChecklistItemCategory::vehicleExterior,
     nullptr},
    {"hgv_tyres_wheels", "Tyres and wheel fixing",
     "Tyres and wheels secure; legal tread; correct inflation; no deep cuts or exposed cord; wheel "
     "nuts tight; no debris between twins.",
     200, kCritical | kEnabled | kPhoto | kTrailer, ChecklistItemCategory::vehicleExterior,
     nullptr},
    {"hgv_brake_lines_trailer", "Brake lines and trailer parking brake",
     "Couplings clear and correctly connected; no leaks or damaged brake lines; trailer parking "
     "brake works when a trailer is drawn.",
     210, kCritical | kEnabled | kPhoto | kTrailer, ChecklistItemCategory::vehicleExterior,
     nullptr},
    {"hgv_electrical_connections", "Electrical connections",
     "Visible wiring insulated and protected; trailer electrical couplings secure; electrical "
     "switches work correctly.",
     220, kCritical | kEnabled | kPhoto | kTrailer, ChecklistItemCategory::vehicleExterior,
     nullptr},
    {"hgv_coupling_security", "Coupling security",
     "Trailer correctly located in fifth wheel or coupling; secondary locking devices in the "
     "correct position when a trailer is drawn.",
     230, kCritical | kEnabled | kPhoto | kTrailer, ChecklistItemCategory::vehicleExterior,
     nullptr},
    {"hgv_load_security", "Security of load",
     "Load secured with the correct system and not likely to move; reload or resecure if unstable.",
     240, kCritical | kEnabled | kPhoto | kTrailer, ChecklistItemCategory::vehicleExterior,
     nullptr},
    {"hgv_number_plate", "Number plate",
     "Number plate complete, correct, clean, legible and not covered.", 250,
     kCritical | kEnabled | kPhoto | kTrailer, ChecklistItemCategory::vehicleExterior, nullptr},
    {"hgv_reflectors", "Reflectors",
     "Reflectors (including side reflectors) present, secure, correct colour and not obscured.",
     260, kCritical | kEnabled | kPhoto | kTrailer, ChecklistItemCategory::vehicleExterior,
     nullptr},
    {"hgv_markings_plates", "Markings and warning plates",
     "Conspicuity markings correct, visible and secure; hazardous goods panels correct for the "
     "load where required.",
     270, kCritical | kEnabled | kPhoto | kTrailer, ChecklistItemCategory::vehicleExterior,
     nullptr},
    {"hgv_other_equipment", "Other equipment",
     "Loading or specialised equipment fitted to the vehicle is secure and functions correctly.",
     280, kEnabled | kPhoto | kTrailer, ChecklistItemCategory::vehicleExterior,
     "ancillaryEquipment"},
};

// Goods-vehicle extras (10 records):
const RawItem k_goodsExtras[] = {
    {"hgv_extra_beacon", "Beacon", "Amber beacon / warning light operates.", 900, kTrailer,
     ChecklistItemCategory::companyExtras, "beacon"},
    {"hgv_extra_tachograph", "Tachograph", "Tachograph present and free of obvious defects.", 910,
     kCritical | kEnabled, ChecklistItemCategory::companyExtras, nullptr},
    {"hgv_extra_speed_limiter", "Speed limiter",
     "Speed limiter warning / seal intact where fitted.", 920, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"hgv_extra_reverse_alarm", "Reverse alarm", "Reversing alarm sounds when selected.", 930, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"hgv_extra_reversing_camera", "Reversing camera", "Camera image displays clearly.", 940, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"hgv_extra_dash_camera", "Dash camera", "Dash camera powered and recording indicator OK.", 950,
     0, ChecklistItemCategory::companyExtras, nullptr},
    {"hgv_extra_radio", "Radio", "Company radio / voice comms operational.", 960, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"hgv_extra_fire_extinguisher", "Fire extinguisher", "Present, secured and in date.", 970,
     kPhoto, ChecklistItemCategory::companyExtras, nullptr},
    {"hgv_extra_first_aid", "First aid kit", "Present and adequately stocked.", 980, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"hgv_extra_operator_licence", "Operator licence", "O-licence disc displayed where required.",
     990, kPhoto, ChecklistItemCategory::companyExtras, nullptr},
};

// Van base (22 records). Orders 165, 166 and 167 sit between 160 and 170 for the three body-type
// items, which depend on the vehicle's body features:
const RawItem k_vanBase[] = {
    {"van_front_view", "Front view",
     "Mirrors/cameras in place and working; windscreen undamaged and not obscured; view "
     "unobstructed.",
     10, kCritical | kEnabled | kPhoto, ChecklistItemCategory::driverSeat, nullptr},
    {"van_wipers_washers", "Windscreen washers and wipers",
     "Washers and wipers work correctly and are in good condition.", 20, kCritical | kEnabled,
     ChecklistItemCategory::driverSeat, nullptr},
    {"van_warning_lamps", "Dashboard warning lights",
     "Warning lights work correctly (including ABS, SRS, EBS, EPS, ESC, headlamp and parking brake "
     "where fitted).",
     30, kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"van_steering", "Steering",
     "Steering moves properly with power assistance; no excessive play, jamming, or column "
     "lift/movement.",
     40, kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"van_horn", "Horn", "Horn works when its control is operated.", 50, kCritical | kEnabled,
     ChecklistItemCategory::driverSeat, nullptr},
    {"van_brakes", "Brakes",
     "Footwell clear; service and parking brakes work correctly without excessive travel.", 60,
     kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"van_seats_belts", "Seats and seat belts",
     "Seats secure; seat belts undamaged, lock securely and retract correctly.", 70,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::driverSeat, nullptr},
    {"van_lights_indicators", "Lights and indicators",
     "All lights and indicators work; lenses clean and correct colour; stop lamps work with the "
     "service brake; marker lights fitted and work.",
     110, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"van_fluids_fuel_oil", "Fluids, fuel and oil",
     "Brake fluid, coolant, oil, power steering and washer levels OK; fuel filler cap secure; no "
     "fluid, fuel or oil leaks.",
     120, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"van_battery", "Battery", "Battery secure, in good condition and not leaking.", 130,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, "batteryAccessible"},
    {"van_bodywork_doors", "Bodywork and doors",
     "Doors shut and secure; no sharp edges; no loose panels likely to fall off.", 140,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"van_tyres_wheels", "Tyres and wheels",
     "Wheels secure; legal tread; correct inflation; no deep cuts or exposed cord; wheels "
     "undamaged.",
     150, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"van_load", "Load",
     "Load secured and not likely to move; doors, side boards or tailgate lock effectively; body, "
     "bulkhead and floor in good condition.",
     160, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"van_curtain_sider", "Curtain sider",
     "Curtains, tracks, straps and buckles secure; curtains closed and tensioned correctly for the "
     "load.",
     165, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, "curtainSider"},
    {"van_drop_sides", "Drop sides / side boards",
     "Drop sides or side boards secure, undamaged and locked correctly.", 166,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, "dropSides"},
    {"van_cage_body", "Cage / mesh body",
     "Cage or mesh body frame secure; mesh undamaged; securing points and gates lock correctly.",
     167, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, "cageBody"},
    {"van_adblue", "Diesel exhaust fluid (AdBlue)",
     "Enough AdBlue / diesel exhaust fluid; top up if necessary.", 170, kEnabled,
     ChecklistItemCategory::vehicleExterior, "adBlueEquipped"},
    {"van_exhaust", "Exhaust", "Exhaust does not leak or emit excessive smoke or noise.", 180,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"van_alt_fuel", "Alternative fuel systems and isolation",
     "Know isolation switch location; no leaks; visible components in good condition.", 190,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior,
     "alternativeFuelSystem"},
    {"van_number_plate", "Number plate", "Number plates correct type, secure and easily read.", 200,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"van_tow_bar_trailer", "Tow bars and trailers",
     "Tow bar secure; trailer correctly attached with electrical connections working; breakaway "
     "cable fitted.",
     210, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, "towBar"},
    {"van_other_equipment", "Other equipment",
     "Loading or specialised equipment (for example a tail-lift) is secure, undamaged and working "
     "properly.",
     220, kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, "ancillaryEquipment"},
};

// Van extras (7 records):
const RawItem k_vanExtras[] = {
    {"van_extra_reverse_alarm", "Reverse alarm", "Reversing alarm sounds when selected.", 900, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"van_extra_reversing_camera", "Reversing camera", "Camera image displays clearly.", 910, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"van_extra_dash_camera", "Dash camera", "Dash camera powered and recording indicator OK.", 920,
     0, ChecklistItemCategory::companyExtras, nullptr},
    {"van_extra_beacon", "Beacon", "Amber beacon / warning light operates.", 930, 0,
     ChecklistItemCategory::companyExtras, "beacon"},
    {"van_extra_radio", "Radio", "Company radio / voice comms operational.", 940, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"van_extra_fire_extinguisher", "Fire extinguisher", "Present, secured and in date.", 950,
     kPhoto, ChecklistItemCategory::companyExtras, nullptr},
    {"van_extra_first_aid", "First aid kit", "Present and adequately stocked.", 960, 0,
     ChecklistItemCategory::companyExtras, nullptr},
};

// Car base (19 records):
const RawItem k_carBase[] = {
    {"car_front_view", "Front view",
     "Mirrors/cameras in place and working; windscreen undamaged and not obscured; view "
     "unobstructed.",
     10, kCritical | kEnabled | kPhoto, ChecklistItemCategory::driverSeat, nullptr},
    {"car_wipers_washers", "Windscreen washers and wipers",
     "Washers and wipers work correctly and are in good condition.", 20, kCritical | kEnabled,
     ChecklistItemCategory::driverSeat, nullptr},
    {"car_warning_lamps", "Dashboard warning lights",
     "Warning lights work correctly (including ABS, SRS, ESC, headlamp and parking brake where "
     "fitted).",
     30, kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"car_steering", "Steering",
     "Steering moves properly with power assistance; no excessive play, jamming, or column "
     "lift/movement.",
     40, kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"car_horn", "Horn", "Horn works when its control is operated.", 50, kCritical | kEnabled,
     ChecklistItemCategory::driverSeat, nullptr},
    {"car_brakes", "Brakes",
     "Footwell clear; service and parking brakes work correctly without excessive travel.", 60,
     kCritical | kEnabled, ChecklistItemCategory::driverSeat, nullptr},
    {"car_seats_belts", "Seats and seat belts",
     "Seats secure; seat belts undamaged, lock securely and retract correctly.", 70,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::driverSeat, nullptr},
    {"car_lights_indicators", "Lights and indicators",
     "All lights and indicators work; lenses clean and correct colour; stop lamps work with the "
     "service brake.",
     110, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"car_fluids_fuel_oil", "Fluids, fuel and oil",
     "Brake fluid, coolant, oil, power steering and washer levels OK; fuel filler cap secure; no "
     "fluid, fuel or oil leaks.",
     120, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"car_battery", "Battery", "Battery secure, in good condition and not leaking.", 130,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, "batteryAccessible"},
    {"car_bodywork_doors", "Bodywork and doors",
     "Doors shut and secure; no sharp edges; no loose panels likely to fall off.", 140,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"car_tyres_wheels", "Tyres and wheels",
     "Wheels secure; legal tread; correct inflation; no deep cuts or exposed cord; wheels "
     "undamaged.",
     150, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"car_luggage_equipment", "Luggage and equipment",
     "Any luggage, tools or equipment is secured and not likely to move; boot lid or tailgate "
     "locks correctly.",
     160, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"car_adblue", "Diesel exhaust fluid (AdBlue)",
     "Enough AdBlue / diesel exhaust fluid; top up if necessary.", 170, kEnabled,
     ChecklistItemCategory::vehicleExterior, "adBlueEquipped"},
    {"car_exhaust", "Exhaust", "Exhaust does not leak or emit excessive smoke or noise.", 180,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"car_alt_fuel", "Alternative fuel systems and isolation",
     "Know isolation switch location; no leaks; visible components in good condition.", 190,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior,
     "alternativeFuelSystem"},
    {"car_number_plate", "Number plate", "Number plates correct type, secure and easily read.", 200,
     kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, nullptr},
    {"car_tow_bar_trailer", "Tow bars and trailers",
     "Tow bar secure; trailer correctly attached with electrical connections working; breakaway "
     "cable fitted.",
     210, kCritical | kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, "towBar"},
    {"car_other_equipment", "Other equipment",
     "Any specialised equipment fitted to the vehicle is secure, undamaged and working properly.",
     220, kEnabled | kPhoto, ChecklistItemCategory::vehicleExterior, "ancillaryEquipment"},
};

// Car extras (8 records):
const RawItem k_carExtras[] = {
    {"car_extra_reverse_alarm", "Reverse alarm", "Reversing alarm sounds when selected.", 900, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"car_extra_reversing_camera", "Reversing camera", "Camera image displays clearly.", 910, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"car_extra_dash_camera", "Dash camera", "Dash camera powered and recording indicator OK.", 920,
     0, ChecklistItemCategory::companyExtras, nullptr},
    {"car_extra_beacon", "Beacon", "Amber beacon / warning light operates.", 930, 0,
     ChecklistItemCategory::companyExtras, "beacon"},
    {"car_extra_radio", "Radio", "Company radio / voice comms operational.", 940, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"car_extra_fire_extinguisher", "Fire extinguisher", "Present, secured and in date.", 950,
     kPhoto, ChecklistItemCategory::companyExtras, nullptr},
    {"car_extra_first_aid", "First aid kit", "Present and adequately stocked.", 960, 0,
     ChecklistItemCategory::companyExtras, nullptr},
    {"car_extra_spare_tyre_kit", "Spare tyre / puncture kit",
     "Spare wheel or tyre repair kit present, secured and serviceable.", 970, 0,
     ChecklistItemCategory::companyExtras, nullptr},
};

// Says which vehicle types a whole table is for. Seven values serve twelve tables, because a base
// table and its extras use the same one. A new value needs a case in supportFor, or its records
// would support no vehicle type.
enum class Family { passenger, doubleDecker, coach, minibus, goods, van, car };

// Works out the vehicle types of one record from its table's family, narrowed or widened by a
// single flag. Only the passenger and goods families look at the flags; in the others kTrailer and
// kNotCoach have no effect.
VehicleTypeSet supportFor(Family family, unsigned flags)
{
    // There is no default label, so a compiler that warns about unhandled enum values can point
    // out a family that was added but not handled.
    switch (family) {
    case Family::passenger:
        // Used by the passenger tachograph row, order 990. Coaches have their own tachograph row
        // at 1010, critical and switched on, so without this branch a coach would list a
        // tachograph twice.
        if (flags & kNotCoach)
            return {VehicleType::bus, VehicleType::doubleDeckerBus, VehicleType::minibus};
        return {VehicleType::bus, VehicleType::doubleDeckerBus, VehicleType::coach,
                VehicleType::doubleDeckerCoach, VehicleType::minibus};
    case Family::doubleDecker:
        // These two types are also in the passenger set, so a double-decker gets the passenger
        // rows and these on top.
        return {VehicleType::doubleDeckerBus, VehicleType::doubleDeckerCoach};
    case Family::coach:
        // The double-decker coach is in this set, the double-decker set and the passenger set, so
        // it draws on more tables than any other type.
        return {VehicleType::coach, VehicleType::doubleDeckerCoach};
    case Family::minibus:
        return {VehicleType::minibus};
    case Family::goods:
        // The flag adds the trailer to the three powered goods types; it does not make a row
        // trailer-only. The reflectors row has it and so applies to a rigid vehicle and a trailer
        // alike, while the horn row lacks it and is left out for trailers.
        if (flags & kTrailer)
            return {VehicleType::rigidHgv, VehicleType::articulatedHgv, VehicleType::tractorUnit,
                    VehicleType::trailer};
        return {VehicleType::rigidHgv, VehicleType::articulatedHgv, VehicleType::tractorUnit};
    case Family::van:
        return {VehicleType::van};
    case Family::car:
        return {VehicleType::car};
    }
    // Reached only for a value outside the enum. The empty set then makes the record match no
    // vehicle instead of every one.
    return {};
}

// Turns a raw table into catalog items, row by row and in table order. Taking the array by
// reference lets the compiler work out N, so a row can be added without changing a count anywhere.
// Passing a plain pointer would lose the length, so this works only on real arrays.
template <size_t N> QList<ChecklistCatalogItem> build(const RawItem (&raw)[N], Family family)
{
    QList<ChecklistCatalogItem> items;
    // The final size is known, so the list allocates once instead of growing while rows are
    // appended.
    items.reserve(static_cast<qsizetype>(N));
    for (const RawItem &entry : raw) {
        ChecklistCatalogItem item;
        item.key = QString::fromLatin1(entry.key);
        item.title = QString::fromUtf8(entry.title);
        // The horn guidance for buses and goods vehicles holds a typographic apostrophe, which
        // takes three bytes in UTF-8. Read as Latin-1, as the keys are, it would show as three
        // wrong characters.
        item.guidance = QString::fromUtf8(entry.guidance);
        item.category = entry.category;
        // The test gives the bit's own value, not 1: for kPhoto further down it is 4 or 0.
        // Assigning to a flag field turns any non-zero result into true, so do not compare these
        // results with 1.
        item.critical = entry.flags & kCritical;
        item.enabled = entry.flags & kEnabled;
        // Worked out per row, not once per table, because rows of one table can differ: the goods
        // horn row gets three types and the goods reflectors row four.
        item.supportedVehicleTypes = supportFor(family, entry.flags);
        item.displayOrder = entry.displayOrder;
        item.photoRequiredOnFailure = entry.flags & kPhoto;
        // No flag exists for this, so a row cannot opt out of the note; doing so would need a new
        // flag here and a change in toTemplateItem, which also sets it to true.
        item.notesRequiredOnFailure = true;
        // The pointer is null for rows without a condition. Skipping the assignment leaves the
        // field at its default, so "no condition" is not turned into a text.
        if (entry.feature)
            item.conditionalFeatureKey = QString::fromLatin1(entry.feature);
        items.append(item);
    }
    return items;
}

// The converted tables, one list for each, plus all of them joined. Members are initialised in the
// order they are declared, which matters here because the last one is made from the others.
// Keeping the lists apart lets defaultItemsFor choose whole groups without searching the joined
// one.
struct Lists
{
    QList<ChecklistCatalogItem> passengerBase = build(k_passengerBase, Family::passenger);
    QList<ChecklistCatalogItem> passengerExtras = build(k_passengerExtras, Family::passenger);
    QList<ChecklistCatalogItem> doubleDecker = build(k_doubleDecker, Family::doubleDecker);
    // Same family as the list above but kept apart, because the passenger extras have to go
    // between the two: 320 to 340 come before 900, while 990 and 1000 come after.
    QList<ChecklistCatalogItem> doubleDeckerExtras
        = build(k_doubleDeckerExtras, Family::doubleDecker);
    QList<ChecklistCatalogItem> coachExtras = build(k_coachExtras, Family::coach);
    QList<ChecklistCatalogItem> minibusExtras = build(k_minibusExtras, Family::minibus);
    // Holds rows for trailers and rows that trailers do not get, so it must be filtered by type
    // when it is used. The same goes for the goods extras and the passenger extras.
    QList<ChecklistCatalogItem> goodsBase = build(k_goodsBase, Family::goods);
    QList<ChecklistCatalogItem> goodsExtras = build(k_goodsExtras, Family::goods);
    QList<ChecklistCatalogItem> vanBase = build(k_vanBase, Family::van);
    QList<ChecklistCatalogItem> vanExtras = build(k_vanExtras, Family::van);
    QList<ChecklistCatalogItem> carBase = build(k_carBase, Family::car);
    QList<ChecklistCatalogItem> carExtras = build(k_carExtras, Family::car);

    // Must stay the last member, since moving it up would join lists that are not yet built. It
    // holds 144 records, grouped by table and not sorted by display order: after the passenger
    // extras, which end at 990, it continues with the double-decker rows from 320. The order of
    // the joining also settles ties in forVehicleType, so changing it can swap rows with equal
    // orders.
    QList<ChecklistCatalogItem> master = passengerBase + passengerExtras + doubleDecker
        + doubleDeckerExtras + coachExtras + minibusExtras + goodsBase + goodsExtras + vanBase
        + vanExtras + carBase + carExtras;
};

// Gives access to the one shared set of lists.
const Lists &lists()
{
    // Built on the first call, and C++ makes sure that this happens once even if several threads
    // call at the same moment. Since it is const and lives until the program ends, callers can
    // hold references to its lists without copying them.
    static const Lists built;
    return built;
}

// Names the same five types that supportFor gives to a passenger row without kNotCoach. The two
// must be changed together: a type added only here would be given passenger rows whose own support
// set does not name it.
bool _isPsvDvsaType(VehicleType type)
{
    return type == VehicleType::bus || type == VehicleType::doubleDeckerBus
        || type == VehicleType::coach || type == VehicleType::doubleDeckerCoach
        || type == VehicleType::minibus;
}

// Matches the set of the double-decker family. defaultItemsFor appends those lists without asking
// each record, so this test is the only filter they get there.
bool _isDoubleDecker(VehicleType type)
{
    return type == VehicleType::doubleDeckerBus || type == VehicleType::doubleDeckerCoach;
}

// Matches the set of the coach family, whose list is likewise appended without a filter. A
// double-decker coach passes this test and the one above it, and gets both groups.
bool _isCoachFamily(VehicleType type)
{
    return type == VehicleType::coach || type == VehicleType::doubleDeckerCoach;
}

// Includes the trailer, although most goods extras and many base rows are not meant for it. That
// is why the goods lists go through appendSupporting and not appendAll.
bool _isGoodsVehicle(VehicleType type)
{
    return type == VehicleType::rigidHgv || type == VehicleType::articulatedHgv
        || type == VehicleType::tractorUnit || type == VehicleType::trailer;
}

// Converts and appends a whole list without looking at the vehicle type. Use it only for a list
// whose records all support the type being built; a kNotCoach or kTrailer row in such a list would
// not be held back.
void appendAll(QList<CompanyChecklistTemplateItem> &out, const QList<ChecklistCatalogItem> &list)
{
    for (const ChecklistCatalogItem &item : list)
        out.append(ChecklistItemCatalog::toTemplateItem(item));
}

// Like appendAll, but leaves out records that do not support the type, keeping the order of the
// rest. It is needed for the tables whose rows differ in their types: the passenger extras and
// both goods lists.
void appendSupporting(QList<CompanyChecklistTemplateItem> &out,
                      const QList<ChecklistCatalogItem> &list, VehicleType type)
{
    for (const ChecklistCatalogItem &item : list) {
        if (item.supports(type))
            out.append(ChecklistItemCatalog::toTemplateItem(item));
    }
}

} // namespace

namespace ChecklistItemCatalog {

// Returns a reference to the shared list, grouped by table. For one type's records in display
// order use forVehicleType, because the orders here start again with each group.
const QList<ChecklistCatalogItem> &masterList()
{
    return lists().master;
}

// Copies a catalog record into the form a company's template stores. The result is a separate
// value, so a company can switch an item on or off or change its text without touching the shared
// catalog.
CompanyChecklistTemplateItem toTemplateItem(const ChecklistCatalogItem &item)
{
    CompanyChecklistTemplateItem converted;
    // Both ids start out as the catalog key. The second one ties the item to its catalog record,
    // and the first identifies it within the template.
    converted.id = item.key;
    converted.catalogItemId = item.key;
    converted.title = item.title;
    converted.description = item.guidance;
    converted.category = item.category;
    converted.critical = item.critical;
    converted.enabled = item.enabled;
    converted.displayOrder = item.displayOrder;
    converted.photoRequiredOnFailure = item.photoRequiredOnFailure;
    // Set directly, not copied from the record. For records made by build the result is the same,
    // but a record passed in with false would still come out as true.
    converted.notesRequiredOnFailure = true;
    // Marks the item as coming from the catalog and not written by a company.
    converted.isCustom = false;
    converted.supportedVehicleTypes = item.supportedVehicleTypes;
    converted.conditionalFeatureKey = item.conditionalFeatureKey;
    return converted;
}

// Puts together the full default checklist of a type, including extras that start switched off, so
// callers must look at enabled to know what is in use. A double-decker coach gets 29 passenger
// rows, 3 double-decker rows, 9 of the 10 passenger extras, 2 double-decker extras and 4 coach
// extras, 47 in all. A plain bus gets 29 + 10 = 39. The sequence of the calls below is the display
// order, so a new list must go where its range fits.
QList<CompanyChecklistTemplateItem> defaultItemsFor(VehicleType type)
{
    // Not sorted: each list is in ascending display order and the lists follow each other in
    // ascending ranges, so the result comes out in display order, with equal orders (a
    // double-decker bus's tachograph and top deck camera) in insertion order.
    const Lists &all = lists();
    QList<CompanyChecklistTemplateItem> items;
    if (_isPsvDvsaType(type)) {
        // No filter is needed, because no row of the passenger base has kNotCoach. If one is ever
        // given that flag, this call must become appendSupporting, or coaches would get the row
        // anyway.
        appendAll(items, all.passengerBase);
        // Goes before the extras, since its orders 320 to 340 lie between the end of the base at
        // 310 and the first extra at 900.
        if (_isDoubleDecker(type))
            appendAll(items, all.doubleDecker);
        // Filtered because of the tachograph row: a bus, double-decker bus or minibus gets all 10
        // extras, a coach or double-decker coach 9.
        appendSupporting(items, all.passengerExtras, type);
        // Starts at 990, the same order as the last passenger extra, so it has to come after that
        // list for the tachograph to stay ahead of the camera.
        if (_isDoubleDecker(type))
            appendAll(items, all.doubleDeckerExtras);
        // Runs from 1010 to 1040 and so follows the double-decker extras, which end at 1000. A
        // double-decker coach takes both blocks; a single-deck coach goes from 980 straight to
        // 1010.
        if (_isCoachFamily(type))
            appendAll(items, all.coachExtras);
        // Orders 1050 to 1070. A minibus is neither a double-decker nor in the coach family, so
        // its list is 29 + 10 + 3 = 42 items.
        if (type == VehicleType::minibus)
            appendAll(items, all.minibusExtras);
    } else if (_isGoodsVehicle(type)) {
        // The three powered goods types get all 27 rows. A trailer gets only the 12 with kTrailer,
        // starting at order 110 with the lights, so none of the driver's seat rows reach it.
        appendSupporting(items, all.goodsBase, type);
        // A trailer keeps one of the 10 extras, the beacon, which brings it to 13 items against 37
        // for the powered types. The beacon row has no kEnabled, so it starts switched off.
        appendSupporting(items, all.goodsExtras, type);
    } else if (type == VehicleType::van) {
        // Van tables have neither kTrailer nor kNotCoach, so both can be appended whole: 22 + 7 =
        // 29 items.
        appendAll(items, all.vanBase);
        appendAll(items, all.vanExtras);
    } else if (type == VehicleType::car) {
        // As for vans, nothing needs filtering: 19 + 8 = 27 items, with the base ending at 220 and
        // the extras starting at 900.
        appendAll(items, all.carBase);
        appendAll(items, all.carExtras);
    } else {
        // No record supports the electric types, so this is empty and the walkaround falls
        // back to its legacy checklist.
        appendAll(items, forVehicleType(type));
    }
    return items;
}

// Finds a type's records by asking each one in the joined list, so it needs no knowledge of which
// tables belong to the type. It returns catalog records, not template items. For the types with
// records it gives the same keys in the same order as defaultItemsFor, which is a handy check
// after changing a table. A type that no record supports gives an empty list.
QList<ChecklistCatalogItem> forVehicleType(VehicleType type)
{
    QList<ChecklistCatalogItem> matching;
    for (const ChecklistCatalogItem &item : masterList()) {
        if (item.supports(type))
            matching.append(item);
    }
    // Needed because the joined list goes by table: for a double-decker bus the stairwell row,
    // 320, comes after the extras that end at 990 and has to move ahead of 900. It must be the
    // stable sort, so that the tachograph and the top deck camera, both 990, keep their order from
    // the joined list; a plain sort could swap them.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const ChecklistCatalogItem &a, const ChecklistCatalogItem &b) {
                         // Strictly less, as the standard sorts require. With <= two equal orders
                         // would each count as before the other, which breaks the sort's rules.
                         return a.displayOrder < b.displayOrder;
                     });
    return matching;
}

// Made from the type's label, the text meant for display; the space at the start of the suffix
// separates the two words.
QString defaultTemplateName(VehicleType type)
{
    return VehicleTypeX::label(type) + QStringLiteral(" plimsorra");
}

// Made from the type's name and not its label, so rewording a label leaves the key as it was.
// Changing the prefix or a name would give a different key, and anything stored under the old one
// would no longer match.
QString builtinSourceKey(VehicleType type)
{
    return QStringLiteral("builtin_") + VehicleTypeX::name(type);
}

} // namespace ChecklistItemCatalog
