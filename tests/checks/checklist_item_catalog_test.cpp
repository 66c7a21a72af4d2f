/*
 * Pins the built-in checklist catalog to key lists written out by hand. The lists are joined per
 * vehicle type in defaultListCases, which feeds the parameterised suite, and joined again in a
 * different order to match the master list. The remaining tests pick single records by key, or
 * short runs by position, and check texts, flags, supported types and display orders. A change to
 * the catalog therefore usually needs a matching change in a key list, in a per-type count and in
 * the master total.
 */
#include "checks/checklist_item_catalog.h"

#include <QSet>
#include <gtest/gtest.h>

namespace checklist_item_catalog_test {

namespace {

// The key order of each built-in list, written out so that a change to the catalog's order
// shows up here.
const QStringList passengerBase = {
    "bus_front_view",
    "bus_wipers_washers",
    "bus_warning_lamps",
    "bus_steering",
    "bus_horn",
    "bus_brakes_air",
    "bus_height_marker",
    "bus_ticket_machine",
    "bus_driver_seatbelt",
    "bus_doors_exits",
    "bus_accessibility",
    "bus_seats_belts",
    "bus_driver_communication",
    "bus_heating_ventilation",
    "bus_exit_hammer",
    "bus_fire_extinguisher",
    "bus_first_aid",
    "bus_body_interior",
    "bus_tyres_wheels",
    "bus_lights_reflectors",
    "bus_number_plate",
    "bus_body_exterior",
    "bus_leaks",
    "bus_exhaust_smoke",
    "bus_adblue",
    "bus_battery",
    "bus_ancillary",
    "bus_hv_cutoff",
    "bus_alt_fuel",
};
// The tachograph stands last on purpose of the order test: for a double decker bus the next key is
// dd_extra_top_deck_camera. Coaches take this list without the tachograph, as coachExtras brings
// its own.
const QStringList passengerExtras = {
    "bus_extra_beacon",
    "bus_extra_racking",
    "bus_extra_cctv",
    "bus_extra_reverse_alarm",
    "bus_extra_reversing_camera",
    "bus_extra_dash_camera",
    "bus_extra_kneeling",
    "bus_extra_radio",
    "bus_extra_driver_terminal",
    "bus_extra_tachograph",
};
// These come between the passenger base and the passenger extras in a double decker's list, but
// after the passenger extras in the master list.
const QStringList doubleDecker = {
    "dd_stairwell",
    "dd_upper_deck_emergency_exits",
    "dd_upper_deck_interior",
};
const QStringList doubleDeckerExtras = {
    "dd_extra_top_deck_camera",
    "dd_extra_door_alert",
};
const QStringList coachExtras = {
    "coach_extra_tachograph",
    "coach_extra_speed_limiter",
    "coach_extra_toilet",
    "coach_extra_destination_display",
};
// wheelchair_ramp has no minibus prefix, unlike its neighbours. Keys are compared exactly, so it
// must stay as written.
const QStringList minibusExtras = {
    "minibus_extra_driver_partition",
    "wheelchair_ramp",
    "minibus_extra_card_payment",
};
const QStringList goodsBase = {
    "hgv_front_view",
    "hgv_wipers_washers",
    "hgv_warning_lamps",
    "hgv_steering",
    "hgv_horn",
    "hgv_brakes_air",
    "hgv_height_marker",
    "hgv_seatbelts",
    "hgv_cab_doors_steps",
    "hgv_lights_indicators",
    "hgv_fuel_oil_leaks",
    "hgv_body_wings",
    "hgv_battery",
    "hgv_adblue",
    "hgv_exhaust_smoke",
    "hgv_hv_cutoff",
    "hgv_alt_fuel",
    "hgv_spray_suppression",
    "hgv_tyres_wheels",
    "hgv_brake_lines_trailer",
    "hgv_electrical_connections",
    "hgv_coupling_security",
    "hgv_load_security",
    "hgv_number_plate",
    "hgv_reflectors",
    "hgv_markings_plates",
    "hgv_other_equipment",
};
const QStringList goodsExtras = {
    "hgv_extra_beacon",
    "hgv_extra_tachograph",
    "hgv_extra_speed_limiter",
    "hgv_extra_reverse_alarm",
    "hgv_extra_reversing_camera",
    "hgv_extra_dash_camera",
    "hgv_extra_radio",
    "hgv_extra_fire_extinguisher",
    "hgv_extra_first_aid",
    "hgv_extra_operator_licence",
};
// The curtain sider, drop sides and cage body keys stand between van_load and van_adblue, a
// placing that has its own test on display orders below.
const QStringList vanBase = {
    "van_front_view",
    "van_wipers_washers",
    "van_warning_lamps",
    "van_steering",
    "van_horn",
    "van_brakes",
    "van_seats_belts",
    "van_lights_indicators",
    "van_fluids_fuel_oil",
    "van_battery",
    "van_bodywork_doors",
    "van_tyres_wheels",
    "van_load",
    "van_curtain_sider",
    "van_drop_sides",
    "van_cage_body",
    "van_adblue",
    "van_exhaust",
    "van_alt_fuel",
    "van_number_plate",
    "van_tow_bar_trailer",
    "van_other_equipment",
};
const QStringList vanExtras = {
    "van_extra_reverse_alarm", "van_extra_reversing_camera",
    "van_extra_dash_camera",   "van_extra_beacon",
    "van_extra_radio",         "van_extra_fire_extinguisher",
    "van_extra_first_aid",
};
const QStringList carBase = {
    "car_front_view",
    "car_wipers_washers",
    "car_warning_lamps",
    "car_steering",
    "car_horn",
    "car_brakes",
    "car_seats_belts",
    "car_lights_indicators",
    "car_fluids_fuel_oil",
    "car_battery",
    "car_bodywork_doors",
    "car_tyres_wheels",
    "car_luggage_equipment",
    "car_adblue",
    "car_exhaust",
    "car_alt_fuel",
    "car_number_plate",
    "car_tow_bar_trailer",
    "car_other_equipment",
};
const QStringList carExtras = {
    "car_extra_reverse_alarm", "car_extra_reversing_camera",
    "car_extra_dash_camera",   "car_extra_beacon",
    "car_extra_radio",         "car_extra_fire_extinguisher",
    "car_extra_first_aid",     "car_extra_spare_tyre_kit",
};
// Twelve of the 27 goodsBase keys, in the same relative order. It is written out instead of
// filtered from goodsBase, so a goods item that starts or stops supporting trailers shows up as a
// difference.
const QStringList goodsBaseForTrailer = {
    "hgv_lights_indicators", "hgv_body_wings",          "hgv_spray_suppression",
    "hgv_tyres_wheels",      "hgv_brake_lines_trailer", "hgv_electrical_connections",
    "hgv_coupling_security", "hgv_load_security",       "hgv_number_plate",
    "hgv_reflectors",        "hgv_markings_plates",     "hgv_other_equipment",
};
const QStringList goodsExtrasForTrailer = {
    "hgv_extra_beacon",
};

// Works on its own copy, so the shared list keeps its key. A key that is not found changes
// nothing; for coaches the list would then hold 43 keys and no longer match the catalog's 42.
QStringList without(QStringList keys, const QString &key)
{
    keys.removeAll(key);
    return keys;
}

QStringList keysOf(const QList<CompanyChecklistTemplateItem> &items)
{
    QStringList keys;
    for (const auto &item : items)
        keys << item.id;
    return keys;
}

// Returns a reference into the master list, which relies on that list outliving the call. An
// unknown key throws with the key as its message, so a misspelling fails the test by name instead
// of comparing against some default record.
const ChecklistCatalogItem &record(const char *key)
{
    for (const ChecklistCatalogItem &item : ChecklistItemCatalog::masterList()) {
        if (item.key == QLatin1String(key))
            return item;
    }
    throw std::runtime_error(key);
}

// The count is stated apart from the keys, so a slip in joining the lists cannot quietly change
// both expectations. The name also becomes part of the generated test name, so it must be unique
// and made of letters, digits or underscores.
struct DefaultListCase
{
    const char *name;
    VehicleType type;
    qsizetype count;
    QStringList keys;
};

// Order matters in each sum, as the result is compared key by key. For doubleDeckerCoach it is 29
// base, 3 double decker, 9 passenger extras without the tachograph, 2 double decker extras and 4
// coach extras, which makes 47. The electric types are listed with no items so that they too are
// covered.
std::vector<DefaultListCase> defaultListCases()
{
    const QStringList coachPassengerExtras = without(passengerExtras, "bus_extra_tachograph");
    const QStringList goods = goodsBase + goodsExtras;
    return {
        {"bus", VehicleType::bus, 39, passengerBase + passengerExtras},
        {"doubleDeckerBus", VehicleType::doubleDeckerBus, 44,
         passengerBase + doubleDecker + passengerExtras + doubleDeckerExtras},
        {"coach", VehicleType::coach, 42, passengerBase + coachPassengerExtras + coachExtras},
        {"doubleDeckerCoach", VehicleType::doubleDeckerCoach, 47,
         passengerBase + doubleDecker + coachPassengerExtras + doubleDeckerExtras + coachExtras},
        {"minibus", VehicleType::minibus, 42, passengerBase + passengerExtras + minibusExtras},
        {"rigidHgv", VehicleType::rigidHgv, 37, goods},
        {"articulatedHgv", VehicleType::articulatedHgv, 37, goods},
        {"tractorUnit", VehicleType::tractorUnit, 37, goods},
        {"trailer", VehicleType::trailer, 13, goodsBaseForTrailer + goodsExtrasForTrailer},
        {"van", VehicleType::van, 29, vanBase + vanExtras},
        {"car", VehicleType::car, 27, carBase + carExtras},
        {"electricBus", VehicleType::electricBus, 0, {}},
        {"electricCoach", VehicleType::electricCoach, 0, {}},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DefaultListCase. Without it the parameter would be printed as raw bytes.
void PrintTo(const DefaultListCase &c, std::ostream *os)
{
    *os << c.name;
}

class DefaultItemsFor : public testing::TestWithParam<DefaultListCase>
{ };

} // namespace

// Neighbouring items may share a display order, as two of the double decker bus items do, hence
// the check for "not greater" instead of strictly ascending. For the electric types the loop body
// never runs and the empty key list is the whole test.
TEST_P(DefaultItemsFor, GivesTheTypesListsInOrder)
{
    const DefaultListCase &c = GetParam();
    const auto items = ChecklistItemCatalog::defaultItemsFor(c.type);
    EXPECT_EQ(items.size(), c.count);
    EXPECT_EQ(keysOf(items), c.keys);

    // The lists follow each other in ascending ranges, so the result is in display order.
    for (qsizetype i = 1; i < items.size(); ++i)
        EXPECT_LE(items[i - 1].displayOrder, items[i].displayOrder) << items[i].id.toStdString();
}

// The lambda replaces the default numeric suffix with the case name, so a failing van case ends in
// "/van" instead of an index.
INSTANTIATE_TEST_SUITE_P(EveryVehicleType, DefaultItemsFor, testing::ValuesIn(defaultListCases()),
                         [](const testing::TestParamInfo<DefaultListCase> &info) {
                             return std::string(info.param.name);
                         });

// The set drops repeated types, so its size counts distinct ones. A vehicle type added to the
// enum's value list without a case here makes the sizes differ, and so does a case that repeats a
// type in place of another.
TEST(ChecklistItemCatalog, EveryVehicleTypeHasACase)
{
    QSet<VehicleType> covered;
    for (const DefaultListCase &c : defaultListCases())
        covered.insert(c.type);
    EXPECT_EQ(covered.size(), VehicleTypeX::values().size());
}

// The total is the sum of the lists: 39 passenger, 5 double decker, 4 coach, 3 minibus, 37 goods,
// 29 van and 27 car keys give 144. The trailer lists are left out because they reuse goods keys.
TEST(ChecklistItemCatalog, MasterListHoldsAllListsWithUniqueKeys)
{
    const auto &master = ChecklistItemCatalog::masterList();
    ASSERT_EQ(master.size(), 144);
    QStringList keys;
    for (const ChecklistCatalogItem &item : master)
        keys << item.key;
    EXPECT_EQ(keys,
              passengerBase + passengerExtras + doubleDecker + doubleDeckerExtras + coachExtras
                  + minibusExtras + goodsBase + goodsExtras + vanBase + vanExtras + carBase
                  + carExtras);
    // A set keeps one copy of a repeated key, so a smaller size here means a duplicate. Lookups
    // such as record() return the first match and would hide the second record.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 144);
    for (const ChecklistCatalogItem &item : master) {
        SCOPED_TRACE(item.key.toStdString());
        EXPECT_TRUE(item.notesRequiredOnFailure);
        EXPECT_FALSE(item.supports(VehicleType::electricBus));
        EXPECT_FALSE(item.supports(VehicleType::electricCoach));
    }
}

TEST(ChecklistItemCatalog, RecordsKeepTheirTextsAndFlagsExactly)
{
    // The guidance uses the typographic apostrophe U+2019, while the seat belt title below uses
    // the plain ASCII one. The comparison is exact, so evening them out would fail.
    const ChecklistCatalogItem &horn = record("bus_horn");
    EXPECT_EQ(horn.title, QStringLiteral("Horn"));
    EXPECT_EQ(horn.guidance,
              QStringLiteral("Horn works and is easily accessible from the "
                             "driver\u2019s seat."));
    EXPECT_EQ(record("bus_driver_seatbelt").title,
              QStringLiteral("Driver's seat belt and cab interior"));

    const ChecklistCatalogItem &front = record("bus_front_view");
    EXPECT_TRUE(front.critical);
    EXPECT_TRUE(front.enabled);
    EXPECT_TRUE(front.photoRequiredOnFailure);
    EXPECT_EQ(front.category, ChecklistItemCategory::driverSeat);
    EXPECT_EQ(front.conditionalFeatureKey, std::nullopt);
    EXPECT_EQ(front.supportedVehicleTypes,
              (VehicleTypeSet{VehicleType::bus, VehicleType::doubleDeckerBus, VehicleType::coach,
                              VehicleType::doubleDeckerCoach, VehicleType::minibus}));

    // The counterpart to the front view record: enabled but not critical, no photo needed on
    // failure, and tied to a feature key where the front view has none.
    const ChecklistCatalogItem &ticket = record("bus_ticket_machine");
    EXPECT_FALSE(ticket.critical);
    EXPECT_TRUE(ticket.enabled);
    EXPECT_FALSE(ticket.photoRequiredOnFailure);
    EXPECT_EQ(ticket.conditionalFeatureKey, QStringLiteral("ticketMachine"));

    const ChecklistCatalogItem &ramp = record("wheelchair_ramp");
    EXPECT_FALSE(ramp.critical);
    EXPECT_FALSE(ramp.enabled);
    EXPECT_TRUE(ramp.photoRequiredOnFailure);
    EXPECT_EQ(ramp.displayOrder, 1060);
    EXPECT_EQ(ramp.supportedVehicleTypes, VehicleTypeSet{VehicleType::minibus});

    // Neither coach type is in the set, which is why the expected coach lists are built without
    // this key.
    EXPECT_EQ(
        record("bus_extra_tachograph").supportedVehicleTypes,
        (VehicleTypeSet{VehicleType::bus, VehicleType::doubleDeckerBus, VehicleType::minibus}));
    EXPECT_TRUE(record("hgv_extra_beacon").supports(VehicleType::trailer));
    EXPECT_FALSE(record("hgv_extra_tachograph").supports(VehicleType::trailer));
    EXPECT_EQ(record("hgv_horn").guidance,
              QStringLiteral("Horn works and is easily accessible from the driver\u2019s seat."));
}

TEST(ChecklistItemCatalog, ConvertsRecordsIntoTemplateItems)
{
    const auto items = ChecklistItemCatalog::defaultItemsFor(VehicleType::coach);
    const auto toilet = std::find_if(items.begin(), items.end(), [](const auto &item) {
        return item.id == QLatin1String("coach_extra_toilet");
    });
    // Fatal, because the lines below dereference the iterator. The item id was matched against the
    // catalog key, so the next check shows that one key fills both id and catalogItemId.
    ASSERT_NE(toilet, items.end());
    EXPECT_EQ(toilet->catalogItemId, QStringLiteral("coach_extra_toilet"));
    EXPECT_EQ(toilet->title, QStringLiteral("Toilet facilities"));
    EXPECT_EQ(toilet->description,
              QStringLiteral("On-board toilet in good condition and safe to use."));
    EXPECT_EQ(toilet->category, ChecklistItemCategory::companyExtras);
    EXPECT_FALSE(toilet->critical);
    EXPECT_FALSE(toilet->enabled);
    EXPECT_EQ(toilet->displayOrder, 1030);
    EXPECT_TRUE(toilet->photoRequiredOnFailure);
    EXPECT_TRUE(toilet->notesRequiredOnFailure);
    EXPECT_FALSE(toilet->isCustom);
    EXPECT_EQ(toilet->supportedVehicleTypes,
              (VehicleTypeSet{VehicleType::coach, VehicleType::doubleDeckerCoach}));
    EXPECT_EQ(toilet->conditionalFeatureKey, QStringLiteral("toilet"));
}

// Both records have display order 990, so the number alone cannot decide which comes first. The
// tie is settled by list order, passenger extras before double decker extras, and a sort that does
// not keep equal elements in place could swap them.
TEST(ChecklistItemCatalog, DoubleDeckerBusListsTheTachographBeforeTheTopDeckCamera)
{
    const QStringList keys
        = keysOf(ChecklistItemCatalog::defaultItemsFor(VehicleType::doubleDeckerBus));
    const qsizetype tachograph = keys.indexOf(QStringLiteral("bus_extra_tachograph"));
    const qsizetype camera = keys.indexOf(QStringLiteral("dd_extra_top_deck_camera"));
    // indexOf gives -1 for a missing key, and -1 + 1 = 0 would let a camera at the front of the
    // list pass the next check.
    ASSERT_GE(tachograph, 0);
    EXPECT_EQ(camera, tachograph + 1);
    EXPECT_EQ(record("bus_extra_tachograph").displayOrder, 990);
    EXPECT_EQ(record("dd_extra_top_deck_camera").displayOrder, 990);
}

// The tachograph is ruled out by title, not by key, so one added for trailers under a new key is
// caught as well.
TEST(ChecklistItemCatalog, TrailersGetNoDriversSeatItemsAndNoTachograph)
{
    for (const auto &item : ChecklistItemCatalog::defaultItemsFor(VehicleType::trailer)) {
        SCOPED_TRACE(item.id.toStdString());
        EXPECT_NE(item.category, ChecklistItemCategory::driverSeat);
        EXPECT_NE(item.title, QStringLiteral("Tachograph"));
    }
}

TEST(ChecklistItemCatalog, VanBodyTypeItemsSitBetweenLoadAndAdBlue)
{
    const auto items = ChecklistItemCatalog::defaultItemsFor(VehicleType::van);
    const qsizetype load = keysOf(items).indexOf(QStringLiteral("van_load"));
    // A missing van_load would give -1 and make the loop index before the start of the list.
    ASSERT_GE(load, 0);
    QList<int> orders;
    // Covers five items: van_load at 160, the three body type items at 165, 166 and 167, and
    // van_adblue at 170.
    for (qsizetype i = load; i < load + 5; ++i)
        orders << items[i].displayOrder;
    EXPECT_EQ(orders, (QList<int>{160, 165, 166, 167, 170}));
    EXPECT_EQ(items[load + 4].id, QStringLiteral("van_adblue"));
}

TEST(ChecklistItemCatalog, ForVehicleTypeFiltersTheMasterListAndSortsByOrder)
{
    // This call returns catalog records, not template items. The 42 matches the coach case of
    // defaultItemsFor, so both routes agree on how many items a coach gets.
    const auto coach = ChecklistItemCatalog::forVehicleType(VehicleType::coach);
    EXPECT_EQ(coach.size(), 42);
    for (qsizetype i = 1; i < coach.size(); ++i)
        EXPECT_LE(coach[i - 1].displayOrder, coach[i].displayOrder);
    for (const auto &item : coach)
        EXPECT_TRUE(item.supports(VehicleType::coach));

    // The double-decker records are listed after the passenger extras in the master list but
    // their orders (320-340) put them before the extras here.
    const auto doubleDecker = ChecklistItemCatalog::forVehicleType(VehicleType::doubleDeckerBus);
    // The 29 passenger base records fill indexes 0 to 28, so the first double decker record lands
    // on 29. Filtering without sorting would put bus_extra_beacon there.
    EXPECT_EQ(doubleDecker[29].key, QStringLiteral("dd_stairwell"));
    EXPECT_TRUE(ChecklistItemCatalog::forVehicleType(VehicleType::electricBus).isEmpty());
}

TEST(ChecklistItemCatalog, NamesTheDefaultTemplateAndItsSourceKey)
{
    // The name shown to users and the source key are independent: the key carries the enum
    // spelling "rigidHgv", the name does not.
    EXPECT_EQ(ChecklistItemCatalog::defaultTemplateName(VehicleType::rigidHgv),
              QStringLiteral("Lorry / HGV plimsorra"));
    EXPECT_EQ(ChecklistItemCatalog::builtinSourceKey(VehicleType::rigidHgv),
              QStringLiteral("builtin_rigidHgv"));
    EXPECT_EQ(ChecklistItemCatalog::defaultTemplateName(VehicleType::doubleDeckerBus),
              QStringLiteral("Double decker bus plimsorra"));

    // Nothing but the source key is set, so a built-in key alone is enough to make a template
    // count as permanent.
    CompanyChecklistTemplate tmpl;
    tmpl.sourceKey = ChecklistItemCatalog::builtinSourceKey(VehicleType::car);
    EXPECT_TRUE(tmpl.isPermanentChecklist());
}

} // namespace checklist_item_catalog_test
