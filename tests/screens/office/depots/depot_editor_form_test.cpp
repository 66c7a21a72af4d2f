/*
 * Exercises the rules behind the depot editor form and the labels and menus of depot entries,
 * without building a widget. Most tests assemble a DepotEditorState from an optional stored depot,
 * its zones and the typed texts, alter some texts, and hand it to DepotEditorRules. The answers
 * feed one another: whether the legacy boundary section shows decides which texts are checked and
 * which geometry a save keeps. The last test passes a plain Depot to OfficeDepotsPresentation
 * instead. The two helpers return fresh values and nothing is shared, so the tests can run in any
 * order.
 */
#include "screens/office/depots/depot_editor_form.h"

#include <gtest/gtest.h>

#include "screens/office/depots/office_depots_presentation.h"
#include "sites/polygon_geometry.h"

namespace depot_editor_form_test {

using Validator = std::optional<QString> (*)(const QString &);

// A stored depot with a valid circle of its own and no zones.
Depot storedCircleDepot()
{
    Depot depot;
    depot.id = QStringLiteral("depot-1");
    depot.companyId = QStringLiteral("company-1");
    depot.name = QStringLiteral("Leeds");
    depot.addressLabel = QStringLiteral("Stourton");
    depot.latitude = 53.7651;
    depot.longitude = -1.5312;
    // Radius, tolerance and the three settings below all differ from what a new depot gets (150,
    // 20, geofence only, Bluetooth off, automatic attendance on). A save that wrongly fell back to
    // those defaults would therefore show up in the checks on a stored depot.
    depot.geofenceRadiusMetres = 180;
    depot.geofenceToleranceMetres = 30;
    depot.verificationMode = DepotVerificationMode::geofenceOrBluetooth;
    depot.bluetoothVerificationEnabled = true;
    depot.automaticAttendanceEnabled = false;
    return depot;
}

// Gives the state of a form just opened on a stored depot: the texts are derived from the depot
// itself, so a test that changes one field knows that the others still match what is stored. Zones
// default to none, which is the case where the legacy section can appear.
DepotEditorState editing(const Depot &depot, QList<DepotVerificationZone> zones = {})
{
    return DepotEditorState{depot, std::move(zones), DepotEditorFields::forDepot(depot)};
}

// A validator returns nullopt for an acceptable text and the message to show otherwise. Parsing
// comes before the range check, which is why "NaN" as a radius asks for a number while "24.9"
// parses and fails on the lower bound of 25. Bounds are inclusive: 25, 2000 and -90 pass.
TEST(DepotEditorRules, ValidatorsReadTrimmedNumbersWithinTheirBounds)
{
    const QString whole = QStringLiteral("Enter a whole number");
    const QString negative = QStringLiteral("Cannot be negative");
    const QString number = QStringLiteral("Enter a number");
    const QString radiusRange = QStringLiteral("Must be between 25 and 2000 metres");
    const QString valid = QStringLiteral("Enter a valid number");
    const struct
    {
        const char *name;
        // The validators share one signature, so a plain function pointer lets a single table
        // cover them.
        Validator validate;
        const char *text;
        std::optional<QString> expected;
    } cases[] = {
        {"grace", DepotEditorRules::validateGrace, " 5 ", std::nullopt},
        {"grace", DepotEditorRules::validateGrace, "0", std::nullopt},
        {"grace", DepotEditorRules::validateGrace, "", whole},
        {"grace", DepotEditorRules::validateGrace, "2.5", whole},
        {"grace", DepotEditorRules::validateGrace, "-1", negative},
        {"window", DepotEditorRules::validateOptionalMinutes, "  ", std::nullopt},
        {"window", DepotEditorRules::validateOptionalMinutes, "0", std::nullopt},
        {"window", DepotEditorRules::validateOptionalMinutes, "x", whole},
        {"window", DepotEditorRules::validateOptionalMinutes, "-3", negative},
        {"radius", DepotEditorRules::validateRadius, "25", std::nullopt},
        {"radius", DepotEditorRules::validateRadius, "2000", std::nullopt},
        {"radius", DepotEditorRules::validateRadius, "24.9", radiusRange},
        {"radius", DepotEditorRules::validateRadius, "2001", radiusRange},
        {"radius", DepotEditorRules::validateRadius, "", number},
        {"radius", DepotEditorRules::validateRadius, "NaN", number},
        {"tolerance", DepotEditorRules::validateTolerance, "0", std::nullopt},
        {"tolerance", DepotEditorRules::validateTolerance, "100.5",
         QStringLiteral("Must be between 0 and 100 metres")},
        {"latitude", DepotEditorRules::validateOptionalLatitude, "", std::nullopt},
        {"latitude", DepotEditorRules::validateOptionalLatitude, "-90", std::nullopt},
        {"latitude", DepotEditorRules::validateOptionalLatitude, "NaN", valid},
        {"latitude", DepotEditorRules::validateOptionalLatitude, "90.1",
         QStringLiteral("Must be between -90 and 90")},
        {"longitude", DepotEditorRules::validateOptionalLongitude, "Infinity", valid},
        {"longitude", DepotEditorRules::validateOptionalLongitude, "-180.5",
         QStringLiteral("Must be between -180 and 180")},
        {"longitude", DepotEditorRules::validateOptionalLongitude, " 179.9 ", std::nullopt},
    };
    for (const auto &c : cases) {
        // The text is quoted in the trace so that a failing case made only of spaces can still be
        // told apart in the output.
        SCOPED_TRACE(testing::Message() << c.name << " '" << c.text << "'");
        EXPECT_EQ(c.validate(QString::fromUtf8(c.text)), c.expected);
    }
}

// The section needs a depot that is already stored and has no zones, plus either a valid stored
// fence or a latitude and longitude both present in the texts. The cases switch these conditions
// off one at a time.
TEST(DepotEditorRules, LegacySectionShowsForAStoredOrTypedFenceOfADepotWithoutZones)
{
    Depot atOrigin = storedCircleDepot();
    atOrigin.latitude = 0;
    atOrigin.longitude = 0;
    // Two points do not enclose an area, so this stored shape does not count as a valid fence. It
    // still has a latitude and longitude, which shows that a typed position does not help when the
    // type is polygon.
    Depot twoPointShape = storedCircleDepot();
    twoPointShape.geofenceType = DepotGeofenceType::polygon;
    twoPointShape.geofencePolygon = {{53.1, -1.1}, {53.2, -1.2}};
    // Starts from the 0, 0 depot, which is shown only because of its typed position. Clearing one
    // of the two texts is enough to hide the section.
    DepotEditorState typedWithoutStored = editing(atOrigin);
    typedWithoutStored.fields.latitude.clear();
    DepotEditorState newDepot{std::nullopt, {}, DepotEditorFields::forDepot(std::nullopt)};
    // Both coordinates are filled in, so the missing stored depot is the only thing left that can
    // hide the section.
    newDepot.fields.latitude = QStringLiteral("53.0");
    newDepot.fields.longitude = QStringLiteral("-1.0");
    DepotVerificationZone zone;
    zone.id = QStringLiteral("zone-1");

    const struct
    {
        const char *name;
        DepotEditorState state;
        bool shown;
    } cases[] = {
        // No valid stored fence, but 0.000000 in both texts counts as a typed position.
        {"stored circle at 0, 0", editing(atOrigin), true},
        {"stored circle without zones", editing(storedCircleDepot()), true},
        {"stored circle with a zone", editing(storedCircleDepot(), {zone}), false},
        {"two-point shape", editing(twoPointShape), false},
        {"no stored fence, a coordinate cleared", typedWithoutStored, false},
        {"new depot", newDepot, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DepotEditorRules::showLegacyCompatibilitySection(c.state), c.shown);
    }
}

// Walks through the outcomes of buildDepot: default geometry for a new depot, stored geometry when
// zones exist or the legacy section is hidden, and the form's geometry when the section shows. A
// result carries either a depot or a refusal sentence.
TEST(DepotEditorRules, SaveChoosesTheGeometryByDepotAndZones)
{
    // A new depot: the default geometry, whatever was typed in the boundary texts.
    DepotEditorState fresh{std::nullopt, {}, DepotEditorFields::forDepot(std::nullopt)};
    fresh.fields.name = QStringLiteral("  Hull  ");
    // This text must not reach the result: the saved latitude is expected to be 0, not 53.7.
    fresh.fields.latitude = QStringLiteral("53.7");
    fresh.fields.grace = QStringLiteral(" 5 ");
    // A typed zero is a real window of 0 minutes, whereas the untouched clock-in-early text
    // becomes nullopt. Treating the two alike would lose the difference between no window and a
    // window of no length.
    fresh.fields.clockOutLate = QStringLiteral("0");
    const DepotEditorSaveResult created = DepotEditorRules::buildDepot(fresh);
    // Stops the test here if the save was refused, since the lines below dereference the optional.
    ASSERT_TRUE(created.depot);
    EXPECT_EQ(created.depot->name, QStringLiteral("Hull"));
    EXPECT_TRUE(created.depot->id.isEmpty());
    EXPECT_TRUE(created.depot->companyId.isEmpty());
    EXPECT_EQ(created.depot->latitude, 0);
    EXPECT_EQ(created.depot->longitude, 0);
    EXPECT_EQ(created.depot->geofenceType, DepotGeofenceType::radius);
    EXPECT_EQ(created.depot->geofenceRadiusMetres, 150);
    EXPECT_EQ(created.depot->geofenceToleranceMetres, 20);
    EXPECT_TRUE(created.depot->geofencePolygon.isEmpty());
    EXPECT_EQ(created.depot->verificationMode, DepotVerificationMode::geofenceOnly);
    EXPECT_FALSE(created.depot->bluetoothVerificationEnabled);
    EXPECT_FALSE(created.depot->depotDeviceVerificationEnabled);
    EXPECT_TRUE(created.depot->automaticAttendanceEnabled);
    EXPECT_TRUE(created.depot->requireGeofenceForAutomaticCheckIn);
    EXPECT_EQ(created.depot->attendanceGraceMinutes, 5);
    EXPECT_EQ(created.depot->clockInEarlyMinutes, std::nullopt);
    EXPECT_EQ(created.depot->clockOutLateMinutes, 0);

    // With zones: the stored geometry and verification settings, whatever the form held.
    const Depot stored = storedCircleDepot();
    DepotVerificationZone zone;
    zone.id = QStringLiteral("zone-1");
    DepotEditorState zoned = editing(stored, {zone});
    // Four boundary and verification texts are changed along with the name, and only the name may
    // come through. For instance the radius stays 180 although the form says 999.
    zoned.fields.latitude = QStringLiteral("10");
    zoned.fields.radius = QStringLiteral("999");
    zoned.fields.geofenceType = DepotGeofenceType::polygon;
    zoned.fields.bluetooth = false;
    zoned.fields.name = QStringLiteral("Leeds North");
    const DepotEditorSaveResult kept = DepotEditorRules::buildDepot(zoned);
    ASSERT_TRUE(kept.depot);
    Depot expected = stored;
    expected.name = QStringLiteral("Leeds North");
    EXPECT_EQ(kept.depot->latitude, expected.latitude);
    EXPECT_EQ(kept.depot->geofenceRadiusMetres, expected.geofenceRadiusMetres);
    EXPECT_EQ(kept.depot->geofenceType, expected.geofenceType);
    EXPECT_EQ(kept.depot->verificationMode, expected.verificationMode);
    EXPECT_TRUE(kept.depot->bluetoothVerificationEnabled);
    EXPECT_FALSE(kept.depot->automaticAttendanceEnabled);
    EXPECT_EQ(kept.depot->id, stored.id);
    EXPECT_EQ(kept.depot->name, expected.name);

    // Without zones, the form's circle is saved; cleared coordinates are refused.
    DepotEditorState legacy = editing(stored);
    // The stored circle makes the legacy section show, so this time the typed values win: radius
    // 250 replaces 180, and " 53.5 " is trimmed and read as 53.5.
    legacy.fields.radius = QStringLiteral("250");
    legacy.fields.latitude = QStringLiteral(" 53.5 ");
    const DepotEditorSaveResult moved = DepotEditorRules::buildDepot(legacy);
    ASSERT_TRUE(moved.depot);
    EXPECT_EQ(moved.depot->latitude, 53.5);
    EXPECT_EQ(moved.depot->geofenceRadiusMetres, 250);
    // Blank coordinates pass the field validators, because each is optional on its own, and the
    // section stays visible because the stored circle is still valid. The missing centre is
    // therefore caught only by buildDepot, which this sequence pins down.
    legacy.fields.latitude.clear();
    legacy.fields.longitude.clear();
    EXPECT_TRUE(DepotEditorRules::fieldErrors(legacy).isEmpty());
    EXPECT_TRUE(DepotEditorRules::showLegacyCompatibilitySection(legacy));
    const DepotEditorSaveResult cleared = DepotEditorRules::buildDepot(legacy);
    EXPECT_FALSE(cleared.depot);
    EXPECT_EQ(cleared.refusal,
              QStringLiteral("Set the depot centre using \"Use current location\" "
                             "before saving."));

    // Switched to a custom shape but nothing drawn: the polygon check's own sentence.
    DepotEditorState undrawn = editing(stored);
    // Only the type changes; the stored circle has no polygon points, so the shape is empty. The
    // section still shows thanks to the stored circle, and so the form's unusable shape is refused
    // rather than replaced by the stored one.
    undrawn.fields.geofenceType = DepotGeofenceType::polygon;
    EXPECT_EQ(DepotEditorRules::locationSummary(undrawn.fields),
              QStringLiteral("Draw a custom perimeter on the map."));
    const DepotEditorSaveResult refused = DepotEditorRules::buildDepot(undrawn);
    EXPECT_FALSE(refused.depot);
    EXPECT_EQ(refused.refusal, PolygonValidationResult::tooFewPoints.message.value_or(QString()));
    // The line above turns a missing message into an empty string, so without this check two empty
    // strings would compare equal and the test would pass with nothing to tell the user.
    EXPECT_FALSE(refused.refusal.isEmpty());

    // A stored two-point shape shows no legacy section, so the save keeps it as stored.
    Depot twoPoints = stored;
    twoPoints.geofenceType = DepotGeofenceType::polygon;
    twoPoints.geofencePolygon = {{53.1, -1.1}, {53.2, -1.2}};
    // The same kind of shape is refused when it comes from a visible section. Here the section is
    // hidden, the user could not correct the shape, and an edit of other fields has to remain
    // possible.
    const DepotEditorSaveResult unchanged = DepotEditorRules::buildDepot(editing(twoPoints));
    ASSERT_TRUE(unchanged.depot);
    EXPECT_EQ(unchanged.depot->geofencePolygon, twoPoints.geofencePolygon);
    EXPECT_EQ(unchanged.depot->latitude, twoPoints.latitude);
}

// Errors are compared as an ordered list: name, then the minute fields, then the boundary. The
// spaces-only name counts as missing, since names are trimmed.
TEST(DepotEditorRules, FieldErrorsNameEveryFailingShownField)
{
    DepotEditorState state = editing(storedCircleDepot());
    state.fields.name = QStringLiteral("   ");
    state.fields.grace = QStringLiteral("-1");
    state.fields.clockInLate = QStringLiteral("2.5");
    state.fields.radius = QStringLiteral("24.9");
    // Not a number, yet absent from the expected list: with a circle selected this field is not
    // shown, so it is not validated.
    state.fields.tolerance = QStringLiteral("not shown for a circle");
    const QList<DepotEditorFieldError> expected{
        {DepotEditorField::name, QStringLiteral("Enter a depot name")},
        {DepotEditorField::grace, QStringLiteral("Cannot be negative")},
        {DepotEditorField::clockInLate, QStringLiteral("Enter a whole number")},
        {DepotEditorField::radius, QStringLiteral("Must be between 25 and 2000 metres")},
    };
    EXPECT_EQ(DepotEditorRules::fieldErrors(state), expected);
    // Without the legacy section the boundary texts are not checked at all.
    DepotVerificationZone zone;
    zone.id = QStringLiteral("zone-1");
    state.zones = {zone};
    // Of the four errors only the radius one belongs to the boundary texts; adding a zone hides
    // that section and leaves name, grace and clock-in-late.
    EXPECT_EQ(DepotEditorRules::fieldErrors(state).size(), 3);
}

TEST(DepotEditorRules, FirstValuesSummariesAndTitles)
{
    Depot shape = storedCircleDepot();
    shape.name = QStringLiteral("  ");
    shape.geofenceType = DepotGeofenceType::polygon;
    shape.geofencePolygon = {{53.1, -1.1}, {53.2, -1.2}, {53.2, -1.1}};
    // Not a whole number on purpose: the form's radius text is rounded, so 149.6 becomes "150".
    // Coordinates are written with six decimals, so 53.7651 becomes "53.765100".
    shape.geofenceRadiusMetres = 149.6;
    shape.clockInEarlyMinutes = 15;
    const DepotEditorFields fields = DepotEditorFields::forDepot(shape);
    EXPECT_EQ(fields.latitude, QStringLiteral("53.765100"));
    EXPECT_EQ(fields.radius, QStringLiteral("150"));
    EXPECT_EQ(fields.clockInEarly, QStringLiteral("15"));
    EXPECT_TRUE(fields.clockInLate.isEmpty());
    EXPECT_EQ(DepotEditorRules::locationSummary(fields),
              QStringLiteral("Custom perimeter saved (3 points)"));
    // The title is the depot's name when it has one, with "Edit depot" moving down to the
    // subtitle. This name is only spaces, so "Edit depot" takes the title and the subtitle stays
    // empty.
    EXPECT_EQ(DepotEditorRules::title(editing(shape)), QStringLiteral("Edit depot"));
    EXPECT_TRUE(DepotEditorRules::subtitle(editing(shape)).isEmpty());
    EXPECT_EQ(DepotEditorRules::title(editing(storedCircleDepot())), QStringLiteral("Leeds"));
    EXPECT_EQ(DepotEditorRules::subtitle(editing(storedCircleDepot())),
              QStringLiteral("Edit depot"));
    EXPECT_EQ(DepotEditorRules::title(DepotEditorState{}), QStringLiteral("Add depot"));
    // Accuracy is rounded to whole metres, 12.6 giving 13.
    EXPECT_EQ(DepotEditorRules::locationCapturedSummary(12.6),
              QStringLiteral("Location captured (±13 m accuracy)"));
    DepotEditorFields blank;
    blank.radius.clear();
    EXPECT_EQ(DepotEditorRules::locationSummary(blank),
              QStringLiteral("Use your current location or enter coordinates in Advanced."));
}

// List labels use their own precision: five decimals for a position, where the form uses six, and
// whole metres for a radius.
TEST(OfficeDepotsPresentation, LabelsAndMenus)
{
    Depot depot = storedCircleDepot();
    depot.latitude = 51.5;
    depot.longitude = -0.12;
    depot.geofenceRadiusMetres = 149.6;
    depot.attendanceGraceMinutes = 7;
    EXPECT_EQ(OfficeDepotsPresentation::positionLabel(depot), QStringLiteral("51.50000, -0.12000"));
    EXPECT_EQ(OfficeDepotsPresentation::geofenceLabel(depot), QStringLiteral("150 m radius"));
    EXPECT_EQ(
        OfficeDepotsPresentation::verificationFacts(depot),
        QStringList({QStringLiteral("7 min grace"), QStringLiteral("Bluetooth verification")}));
    // The radius of 149.6 is still set, so this shows that the label follows the geofence type and
    // not whichever values happen to be filled in. Two points are counted as they are, with no
    // validity check.
    depot.geofenceType = DepotGeofenceType::polygon;
    depot.geofencePolygon = {{1, 1}, {2, 2}};
    EXPECT_EQ(OfficeDepotsPresentation::geofenceLabel(depot),
              QStringLiteral("Custom perimeter (2 points)"));

    // Keeps the menu's order, so the comparisons below fix the sequence of the entries as well as
    // their presence.
    const auto labels = [](const Depot &d) {
        QStringList out;
        for (const auto &entry : OfficeDepotsPresentation::actionMenu(d))
            out.append(entry.label);
        return out;
    };
    // Nothing above sets active, so this check relies on a Depot being active by default.
    // Permanent deletion is offered only once the depot is inactive.
    EXPECT_EQ(labels(depot), QStringList({QStringLiteral("Edit"), QStringLiteral("Remove depot")}));
    depot.active = false;
    EXPECT_EQ(labels(depot),
              QStringList({QStringLiteral("Edit"), QStringLiteral("Reactivate"),
                           QStringLiteral("Delete permanently")}));
}

} // namespace depot_editor_form_test
