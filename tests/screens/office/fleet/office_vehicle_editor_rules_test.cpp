/*
 * Checks how the vehicle editor's working copy keeps fuel, feature flags and visible switch groups
 * in step. A draft is opened from a stored vehicle or from nothing, changed through its setters,
 * then written back over the original with toVehicle. The group rules read the same draft, so its
 * type and fuel decide which switches are offered. No widgets are involved.
 */
#include "screens/office/fleet/office_vehicle_editor.h"

#include <gtest/gtest.h>

namespace office_vehicle_editor_rules_test {

QString editorFlagKey(const char *key)
{
    return QString::fromLatin1(key);
}

// A key stored as false counts the same as an absent one. Sorting lets the expected lists be
// written alphabetically, whatever order entries() yields.
QStringList setFlags(const VehicleFeatures &features)
{
    QStringList keys;
    for (const auto &[key, on] : features.entries()) {
        if (on)
            keys.append(key);
    }
    keys.sort();
    return keys;
}

TEST(VehicleEditorDraft, FuelAndAdBlueSwitchesKeepTheFlagsConsistent)
{
    namespace k = VehicleFeatureKeys;
    Vehicle van;
    van.id = QStringLiteral("van");
    van.vehicleType = VehicleType::van;
    van.features = VehicleFeatures({{k::curtainSider, true}, {k::adBlueEquipped, true}});
    const struct
    {
        const char *name;
        std::function<void(VehicleEditorDraft &)> steps;
        QStringList flags;
    } cases[] = {
        {"electric clears both AdBlue flags",
         [](VehicleEditorDraft &d) {
             // Equipped is already on from the van, so both AdBlue flags are set before the fuel
             // changes.
             d.setFeature(editorFlagKey(k::adBlueNoLevelGauge), true);
             d.applyFuelType(VehicleFuelType::electric);
         },
         {"curtainSider", "electricVehicle"}},
        {"diesel after electric drops the electric flag alone",
         [](VehicleEditorDraft &d) {
             // Electric has already cleared equipped, and going back to diesel does not restore
             // it: only curtainSider is left.
             d.applyFuelType(VehicleFuelType::electric);
             d.applyFuelType(VehicleFuelType::diesel);
         },
         {"curtainSider"}},
        {"no gauge sets equipped; equipped off keeps no gauge",
         [](VehicleEditorDraft &d) {
             // Setting no gauge turns equipped back on, and the last step takes equipped away
             // without touching no gauge.
             d.setFeature(editorFlagKey(k::adBlueEquipped), false);
             d.setFeature(editorFlagKey(k::adBlueNoLevelGauge), true);
             d.setFeature(editorFlagKey(k::adBlueEquipped), false);
         },
         {"adBlueNoLevelGauge", "curtainSider"}},
        {"a type away from van hides the van body but keeps its flags",
         [](VehicleEditorDraft &d) { d.vehicleType = VehicleType::bus; },
         {"adBlueEquipped", "curtainSider"}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Each row opens its own draft, so the steps of one row cannot leak into the next.
        VehicleEditorDraft draft = VehicleEditorDraft::of(van);
        row.steps(draft);
        EXPECT_EQ(setFlags(draft.features), row.flags);
        // Saving must carry hidden flags through as well: the bus row still expects curtainSider.
        EXPECT_EQ(setFlags(draft.toVehicle(van).features), row.flags);
    }
}

TEST(VehicleEditorDraft, OpeningReconcilesFuelAndTheElectricFlag)
{
    namespace k = VehicleFeatureKeys;
    Vehicle flaggedOnly;
    flaggedOnly.features = VehicleFeatures({{k::electricVehicle, true}});
    Vehicle textOnly;
    textOnly.fuelType = QStringLiteral("electric");
    // The copy keeps the electric flag, so flag and fuel text disagree.
    Vehicle flaggedDiesel = flaggedOnly;
    flaggedDiesel.fuelType = QStringLiteral("Diesel");
    const struct
    {
        const char *name;
        Vehicle vehicle;
        std::optional<VehicleFuelType> fuel;
        bool electric;
        std::optional<QString> savedFuel;
    } cases[] = {
        {"flag without fuel opens as Electric", flaggedOnly, VehicleFuelType::electric, true,
         QStringLiteral("Electric")},
        {"fuel text electric gains the flag", textOnly, VehicleFuelType::electric, true,
         QStringLiteral("Electric")},
        {"flag and diesel stay both", flaggedDiesel, VehicleFuelType::diesel, true,
         QStringLiteral("Diesel")},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const VehicleEditorDraft draft = VehicleEditorDraft::of(row.vehicle);
        EXPECT_EQ(draft.fuelType, row.fuel);
        EXPECT_EQ(draft.isElectric(), row.electric);
        // Nothing is edited between opening and saving, so the reconciled values come from opening
        // alone: "electric" is saved as "Electric" with the flag added.
        const Vehicle saved = draft.toVehicle(row.vehicle);
        EXPECT_EQ(saved.fuelType, row.savedFuel);
        EXPECT_EQ(saved.features.has(editorFlagKey(k::electricVehicle)), row.electric);
    }
}

TEST(VehicleEditorDraft, AStoredFuelOfNoKnownTypeIsKeptUntilTheUserPicksOne)
{
    Vehicle lpg;
    lpg.id = QStringLiteral("lpg");
    lpg.fuelType = QStringLiteral("LPG");
    VehicleEditorDraft draft = VehicleEditorDraft::of(lpg);
    // The draft can show only "other", yet the stored text has to survive an untouched save.
    EXPECT_EQ(draft.fuelType, VehicleFuelType::other);
    EXPECT_EQ(draft.toVehicle(lpg).fuelType, QStringLiteral("LPG"));
    // The value is already other, but an explicit pick still counts and replaces "LPG" with
    // "Other". Skipping the call as unchanged would lose that.
    draft.applyFuelType(VehicleFuelType::other);
    EXPECT_EQ(draft.toVehicle(lpg).fuelType, QStringLiteral("Other"));
}

TEST(VehicleEditorRules, GroupsFollowTypeFuelAndTheListedCompanies)
{
    // A draft from no vehicle has no type and no fuel, which gives the base groups.
    VehicleEditorDraft draft = VehicleEditorDraft::of(std::nullopt);
    const auto titles = [](const QList<VehicleEditorGroup> &groups) {
        QStringList names;
        for (const VehicleEditorGroup &group : groups)
            names.append(group.title);
        return names;
    };
    EXPECT_EQ(titles(VehicleEditorRules::groups(draft, false)),
              QStringList({"Accessibility", "Equipment on this vehicle", "Emissions"}));
    // The van type brings in the van body group, and electric takes Emissions out.
    draft.vehicleType = VehicleType::van;
    draft.applyFuelType(VehicleFuelType::electric);
    EXPECT_EQ(titles(VehicleEditorRules::groups(draft, false)),
              QStringList({"Accessibility", "Equipment on this vehicle", "Van body (up to 3.5t)"}));
    // Index 1 is the equipment group, as the title order just checked shows. For a listed company
    // it loses spareTyre, so 15 keys become 14.
    EXPECT_EQ(VehicleEditorRules::groups(draft, false).at(1).keys.size(), 15);
    const QStringList listed = VehicleEditorRules::groups(draft, true).at(1).keys;
    EXPECT_EQ(listed.size(), 14);
    EXPECT_FALSE(listed.contains(QStringLiteral("spareTyre")));
}

} // namespace office_vehicle_editor_rules_test
