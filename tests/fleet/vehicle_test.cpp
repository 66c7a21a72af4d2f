/*
 * Pins down how equipment flags, their labels, odometer units, two kinds of vehicle status and
 * copy-with updates behave at their edges. Most parsing cases run from tables of raw C strings,
 * which a small helper turns into optional text so that null and empty input stay distinct. The
 * flag cases build equal sets by different routes, then compare entries, equality, hash and JSON,
 * because entry order counts for some of these and not for others. Each test builds its own
 * values, so none depends on another having run first.
 */
#include "fleet/vehicle.h"

#include <gtest/gtest.h>

#include "fleet/odometer_unit.h"
#include "fleet/vehicle_features.h"
#include "fleet/vehicle_status.h"

namespace vehicle_test {

namespace {

// A null pointer becomes an absent value, while "" becomes a present but empty string, so a table
// of C strings can exercise both inputs.
std::optional<QString> text(const char *value)
{
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

} // namespace

// The kind of JSON value decides whether a key is kept at all, and only then is its truth read.
// Booleans and strings are kept; the number, null and array are dropped. Among strings, "TRUE" and
// "1" read as true, while "yes" is kept as false.
TEST(VehicleFeatures, ReadsBooleansAndTruthyTextAndDropsOtherKinds)
{
    const VehicleFeatures features = VehicleFeatures::fromJson(Json::parse(R"({
        "towBar": "TRUE", "beacon": "yes", "racking": 1, "toilet": "1",
        "spareTyre": true, "cageBody": false, "dropSides": null, "curtainSider": [true]
    })"));

    EXPECT_TRUE(features.has(QStringLiteral("towBar")));
    EXPECT_FALSE(features.has(QStringLiteral("beacon")));
    // has() is false both for a stored false and for a missing key; valueOf() tells them apart,
    // giving false for beacon and nullopt for racking.
    EXPECT_EQ(features.valueOf(QStringLiteral("beacon")), false);
    EXPECT_EQ(features.valueOf(QStringLiteral("racking")), std::nullopt);
    EXPECT_TRUE(features.has(QStringLiteral("toilet")));
    EXPECT_TRUE(features.has(QStringLiteral("spareTyre")));
    EXPECT_EQ(features.valueOf(QStringLiteral("cageBody")), false);
    EXPECT_EQ(features.valueOf(QStringLiteral("dropSides")), std::nullopt);
    EXPECT_EQ(features.valueOf(QStringLiteral("curtainSider")), std::nullopt);
    // Eight keys go in, and racking, dropSides and curtainSider drop out, which leaves five.
    EXPECT_EQ(features.entries().size(), 5);
    // Comparing dumped text makes key order matter: the output must follow the input order, with
    // towBar ahead of beacon, so a sorted object would fail here.
    EXPECT_EQ(features.toJson().dump(),
              R"({"towBar":true,"beacon":false,"toilet":true,"spareTyre":true,"cageBody":false})");
}

TEST(VehicleFeatures, AnEmptyOrNonObjectValueGivesNoFlags)
{
    EXPECT_EQ(VehicleFeatures::fromJson(Json::object()), VehicleFeatures::empty());
    // The text is itself a valid flag key, yet a bare JSON string still yields no flags, because
    // only an object is read.
    EXPECT_TRUE(VehicleFeatures::fromJson(Json("towBar")).isEmpty());
    EXPECT_EQ(VehicleFeatures().toJson(), Json::object());
}

TEST(VehicleFeatures, AKeyGivenTwiceIsOneEntryWithItsLastValue)
{
    const QString beacon = QStringLiteral("beacon");
    const QString towBar = QStringLiteral("towBar");
    const VehicleFeatures twice({{beacon, false}, {towBar, true}, {beacon, true}});
    const VehicleFeatures once({{towBar, true}, {beacon, true}});
    // List comparison is sensitive to order, so this shows that beacon keeps the place of its
    // first appearance but takes the value of its last: false at position one, true at position
    // three, stored as true at position one.
    EXPECT_EQ(twice.entries(), (QList<VehicleFeatures::Entry>{{beacon, true}, {towBar, true}}));
    EXPECT_EQ(twice.valueOf(beacon), true);
    EXPECT_TRUE(twice.has(beacon));
    // The two sets hold the same flags in opposite order, so equality is checked from both sides.
    EXPECT_EQ(twice, once);
    EXPECT_EQ(once, twice);
    EXPECT_EQ(qHash(twice), qHash(once));
    EXPECT_EQ(twice.toJson(), Json::parse(R"({"beacon": true, "towBar": true})"));
    // Clearing the flag must not bring back the earlier beacon=false entry; towBar alone remains.
    EXPECT_EQ(twice.copyWithFlag(beacon, false), VehicleFeatures({{towBar, true}}));
}

TEST(VehicleFeatures, EqualityAndHashIgnoreEntryOrder)
{
    const VehicleFeatures a({{QStringLiteral("beacon"), true}, {QStringLiteral("towBar"), false}});
    const VehicleFeatures b({{QStringLiteral("towBar"), false}, {QStringLiteral("beacon"), true}});
    EXPECT_EQ(a, b);
    // Values that compare equal must hash equal, or lookups in QHash and QSet would miss them. As
    // equality ignores order, the hash has to ignore it too.
    EXPECT_EQ(a.hashCode(), b.hashCode());
    EXPECT_EQ(qHash(a), qHash(b));

    const VehicleFeatures falseBeacon({{QStringLiteral("beacon"), false}});
    // A flag stored as false still counts as an entry, so this set differs from the empty one even
    // though has() gives the same answer for both.
    EXPECT_NE(falseBeacon, VehicleFeatures::empty());
    EXPECT_NE(
        a, VehicleFeatures({{QStringLiteral("beacon"), true}, {QStringLiteral("toilet"), false}}));
}

TEST(VehicleFeatures, CopyWithFlagSetsTrueOrRemovesTheKey)
{
    const VehicleFeatures beacon
        = VehicleFeatures::empty().copyWithFlag(QStringLiteral("beacon"), true);
    EXPECT_TRUE(beacon.has(QStringLiteral("beacon")));
    // Setting a flag to false removes its key instead of storing false; a stored false would make
    // this unequal to the empty set.
    EXPECT_EQ(beacon.copyWithFlag(QStringLiteral("beacon"), false), VehicleFeatures::empty());

    const VehicleFeatures falseEntry({{QStringLiteral("towBar"), false}});
    // An existing false entry is replaced, not joined by a second one, so the list still has one
    // element.
    EXPECT_EQ(falseEntry.copyWithFlag(QStringLiteral("towBar"), true).entries(),
              (QList<VehicleFeatures::Entry>{{QStringLiteral("towBar"), true}}));
    EXPECT_TRUE(VehicleFeatures::empty().copyWithFlag(QStringLiteral("toilet"), false).isEmpty());
}

// The counts are tied to the vocabulary: a new key changes the 24, and one without helper text
// also changes the 6. Unknown keys come back as their own label, which is why the loop demands a
// label different from the key: a key with no label of its own would be caught there.
TEST(VehicleFeatureKeys, LabelsAndHelpersCoverTheVocabulary)
{
    EXPECT_EQ(VehicleFeatureKeys::all().size(), 24);
    EXPECT_EQ(VehicleFeatureKeys::labelFor(QStringLiteral("adBlueNoLevelGauge")),
              QStringLiteral("AdBlue — no level gauge"));
    EXPECT_EQ(VehicleFeatureKeys::helperFor(QStringLiteral("curtainSider")),
              QStringLiteral("Curtain-sided body — check curtains, tracks and straps."));
    EXPECT_EQ(VehicleFeatureKeys::labelFor(QStringLiteral("jetPack")), QStringLiteral("jetPack"));
    // Lookup is case-sensitive, so "TowBar" is treated as unknown and returned unchanged.
    EXPECT_EQ(VehicleFeatureKeys::labelFor(QStringLiteral("TowBar")), QStringLiteral("TowBar"));
    EXPECT_EQ(VehicleFeatureKeys::helperFor(QStringLiteral("toilet")), std::nullopt);
    EXPECT_EQ(VehicleFeatureKeys::helperFor(QStringLiteral("jetPack")), std::nullopt);

    int withoutHelper = 0;
    for (const QString &key : VehicleFeatureKeys::all()) {
        EXPECT_NE(VehicleFeatureKeys::labelFor(key), key);
        if (!VehicleFeatureKeys::helperFor(key))
            ++withoutHelper;
    }
    EXPECT_EQ(withoutHelper, 6);
}

// The two parsers differ only on blank or null input: maybeParse gives no value, while tryParse
// gives km. Text that is present but unrecognised, such as "mph", is km for both, so a result from
// maybeParse doesn't prove that the unit was recognised.
TEST(OdometerUnit, ParsesKilometreAndMileSpellingsWithKmForAnythingElse)
{
    struct Case
    {
        const char *text;
        std::optional<OdometerUnit> maybe;
        OdometerUnit tried;
    };
    const Case cases[] = {
        {"  KM ", OdometerUnit::km, OdometerUnit::km},
        {"KiloMeters", OdometerUnit::km, OdometerUnit::km},
        {"kilometre", OdometerUnit::km, OdometerUnit::km},
        {"MiLeS", OdometerUnit::miles, OdometerUnit::miles},
        {"mi", OdometerUnit::miles, OdometerUnit::miles},
        {"mile", OdometerUnit::miles, OdometerUnit::miles},
        {"mph", OdometerUnit::km, OdometerUnit::km},
        {"", std::nullopt, OdometerUnit::km},
        {"  ", std::nullopt, OdometerUnit::km},
        {nullptr, std::nullopt, OdometerUnit::km},
    };
    for (const Case &c : cases) {
        // The substitute label keeps a null pointer out of the trace and names the failing case.
        SCOPED_TRACE(c.text ? c.text : "<null>");
        EXPECT_EQ(OdometerUnitX::maybeParse(text(c.text)), c.maybe);
        EXPECT_EQ(OdometerUnitX::tryParse(text(c.text)), c.tried);
    }
    EXPECT_EQ(OdometerUnitX::name(OdometerUnit::miles), QStringLiteral("miles"));
}

// Matching neither trims nor folds case, so " restricted" reads as available although "restricted"
// is a real status. A misspelt status therefore gives no error; it looks like a vehicle in
// service.
TEST(VehicleOperationalStatus, OnlyExactNamesParseAndTheRestIsAvailable)
{
    EXPECT_EQ(vehicleOperationalStatusFromString(QStringLiteral("outOfService")),
              VehicleOperationalStatus::outOfService);
    EXPECT_EQ(vehicleOperationalStatusFromString(QStringLiteral("restricted")),
              VehicleOperationalStatus::restricted);
    // The cast gives the braced list a single element type; a bare nullptr beside string literals
    // would stop the type from being deduced.
    for (const char *other :
         {"out_of_service", "OutOfService", " restricted", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(other ? other : "<null>");
        EXPECT_EQ(vehicleOperationalStatusFromString(text(other)),
                  VehicleOperationalStatus::available);
    }
}

// These values use snake_case, unlike the operational status, where "outOfService" parses and
// "out_of_service" falls back. Here "inWorkshop", the enumerator's own spelling, is the one that
// falls back to available.
TEST(EffectiveVehicleStatus, ReadsSnakeCaseWireValuesWithAvailableAsFallback)
{
    EXPECT_EQ(effectiveVehicleStatusFromString(QStringLiteral("in_workshop")),
              EffectiveVehicleStatus::inWorkshop);
    EXPECT_EQ(effectiveVehicleStatusFromString(QStringLiteral("available_with_advisory")),
              EffectiveVehicleStatus::availableWithAdvisory);
    EXPECT_EQ(effectiveVehicleStatusFromString(QStringLiteral("compliance_blocked")),
              EffectiveVehicleStatus::complianceBlocked);
    for (const char *other :
         {"available", "IN_WORKSHOP", "inWorkshop", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(other ? other : "<null>");
        EXPECT_EQ(effectiveVehicleStatusFromString(text(other)), EffectiveVehicleStatus::available);
    }
}

// A field left out of the change set keeps its current value, so leaving out the template can't
// also mean removing it; a separate clear flag does that.
TEST(Vehicle, CopyWithChangesOnlyItsFieldsAndClearingTheTemplateWins)
{
    Vehicle vehicle;
    vehicle.id = QStringLiteral("v1");
    vehicle.companyId = QStringLiteral("c1");
    vehicle.registration = QStringLiteral("AB12 CDE");
    vehicle.latestMileage = 1234.5;
    vehicle.checklistTemplateId = QStringLiteral("t1");

    // Both a new template and the clear flag are given, and the flag wins: the result is no
    // template, not t2. Designated initialisers must follow the order in which the members are
    // declared.
    const Vehicle cleared = vehicle.copyWith(
        {.checklistTemplateId = QStringLiteral("t2"), .clearChecklistTemplateId = true});
    EXPECT_EQ(cleared.checklistTemplateId, std::nullopt);
    EXPECT_EQ(cleared.registration, vehicle.registration);
    EXPECT_EQ(cleared.latestMileage, 1234.5);

    const Vehicle assigned = vehicle.copyWith({.checklistTemplateId = QStringLiteral("t2")});
    EXPECT_EQ(assigned.checklistTemplateId, QStringLiteral("t2"));
    EXPECT_EQ(vehicle.copyWith({}).checklistTemplateId, QStringLiteral("t1"));

    // Passing false for isActive must count as a change and not as a field left out, while the id
    // and template carry over.
    const Vehicle retired = vehicle.copyWith(
        {.isActive = false, .operationalStatus = VehicleOperationalStatus::outOfService});
    EXPECT_FALSE(retired.isActive);
    EXPECT_EQ(retired.operationalStatus, VehicleOperationalStatus::outOfService);
    EXPECT_EQ(retired.checklistTemplateId, QStringLiteral("t1"));
    EXPECT_EQ(retired.id, QStringLiteral("v1"));
}

} // namespace vehicle_test
