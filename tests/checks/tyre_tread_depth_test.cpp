/*
 * Checks the rules for tyre tread depths: whose company decides about the spare, which positions a
 * vehicle layout has, when a reading is complete, and how depths are parsed, printed and reported.
 * Readings are built by position and passed as plain lists, and the rules are called as static
 * functions, so the cases share no state. Layout is passed as two flags, first twin rear tyres and
 * then the spare, which vehicles supply through their features.
 */
#include <gtest/gtest.h>

#include "checks/tyre_tread_depth.h"

namespace tyre_tread_depth_test {

namespace {

using T = TyreTreadDepth;

TyreTreadReading at(const QString &position, std::optional<double> mm, bool na = false)
{
    return TyreTreadReading{position, mm, na};
}

// Features go through the JSON reader, so these tests also depend on the key names it accepts.
Vehicle withFeatures(Json features)
{
    Vehicle vehicle;
    vehicle.features = VehicleFeatures::fromJson(features);
    return vehicle;
}

TEST(TyreTreadDepth, TheSpareRuleAsksAboutTheActiveWorkplaceElseTheUsersElseTheVehicles)
{
    CompanyMembership membership;
    membership.companyId = QStringLiteral("from-membership");
    AppUser user;
    user.companyId = QStringLiteral("from-user");
    Vehicle vehicle;
    vehicle.companyId = QStringLiteral("from-vehicle");
    // Present but without a company id, unlike the rows that pass no membership or user at all.
    CompanyMembership blankMembership;
    AppUser blankUser;
    struct Case
    {
        const char *name;
        std::optional<CompanyMembership> membership;
        std::optional<AppUser> user;
        std::optional<Vehicle> vehicle;
        std::optional<QString> expected;
    };
    // The first company id that is not blank wins, in the order membership, user, vehicle. A blank
    // one is passed over instead of ending the search.
    const Case cases[] = {
        {"membership first", membership, user, vehicle, QStringLiteral("from-membership")},
        {"no workplace chosen: the user's", std::nullopt, user, vehicle,
         QStringLiteral("from-user")},
        {"signed out: the vehicle's", std::nullopt, std::nullopt, vehicle,
         QStringLiteral("from-vehicle")},
        {"blank ids are skipped", blankMembership, blankUser, vehicle,
         QStringLiteral("from-vehicle")},
        {"nothing known", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(T::spareRuleCompanyId(c.membership, c.user, c.vehicle), c.expected);
    }
}

TEST(TyreTreadDepth, PositionsAndTheirLabelsFollowTheVehiclesLayout)
{
    EXPECT_EQ(T::missingLabels({}, false, false),
              (QStringList{"Nearside front tread", "Nearside rear tread", "Offside front tread",
                           "Offside rear tread"}));
    // The spare is switched on here, yet only six labels come back: an unrecorded spare is not
    // reported as missing.
    EXPECT_EQ(T::missingLabels({}, true, true),
              (QStringList{"Nearside front tread", "Nearside rear inner tread",
                           "Nearside rear outer tread", "Offside front tread",
                           "Offside rear inner tread", "Offside rear outer tread"}));
    EXPECT_EQ(T::positions(false, true).last(), T::spareWheel);

    const Vehicle twinWithSpare = withFeatures(Json{{"dualRearTyres", true}, {"spareTyre", true}});
    EXPECT_TRUE(T::includeDualRearFor(twinWithSpare));
    EXPECT_FALSE(T::includeDualRearFor(std::nullopt));
    EXPECT_TRUE(T::includeSpareFor(QStringLiteral("c1"), twinWithSpare));
    EXPECT_FALSE(T::includeSpareFor(QStringLiteral("c1"), std::nullopt));
    EXPECT_TRUE(OrvaneCompany::matches(QStringLiteral("c1"), QStringLiteral("c1")));
    // Two blank ids are equal as text but are no match, so an unset company cannot pass by meeting
    // another unset one.
    EXPECT_FALSE(OrvaneCompany::matches(QString(), QString()));
    EXPECT_FALSE(OrvaneCompany::matches(QStringLiteral("c2"), QStringLiteral("c1")));
}

TEST(TyreTreadDepth, RequiredPositionsNeedADepthInRangeWhileTheSpareMayStayBlank)
{
    struct Case
    {
        const char *name;
        TyreTreadReading reading;
        bool complete;
    };
    // The range includes both ends, 0 and 30. Not applicable satisfies the spare but not a
    // required position. The spare may stay blank, but a depth that is entered must still be in
    // range, so 31 makes it incomplete.
    const Case required[] = {
        {"0 mm", at(T::nearsideFront, 0), true},
        {"30 mm", at(T::nearsideFront, 30), true},
        {"30.1 mm", at(T::nearsideFront, 30.1), false},
        {"not applicable", at(T::nearsideFront, std::nullopt, true), false},
        {"spare blank", at(T::spareWheel, std::nullopt), true},
        {"spare not applicable", at(T::spareWheel, std::nullopt, true), true},
        {"spare 31 mm", at(T::spareWheel, 31), false},
    };
    for (const Case &c : required) {
        SCOPED_TRACE(c.name);
        // Each case gives a single reading, so the other required positions are missing as well;
        // looking for this one label keeps them from affecting the result.
        const QString label = T::label(c.reading.position, false) + QStringLiteral(" tread");
        EXPECT_EQ(!T::missingLabels({c.reading}, false, true).contains(label), c.complete);
    }
    // With single rear tyres the outer positions stand for the rear ones, so these four readings
    // are enough, even with the spare included and left out of the list.
    const QList<TyreTreadReading> all{at(T::nearsideFront, 5), at(T::nearsideRearOuter, 5),
                                      at(T::offsideFront, 5), at(T::offsideRearOuter, 5)};
    EXPECT_TRUE(T::isComplete(all, false, true));
}

TEST(TyreTreadDepth, DepthsParseWithACommaAndFormatWithoutNeedlessDecimals)
{
    // A comma is taken as the decimal point and outer blanks are dropped, giving 7.5.
    EXPECT_EQ(T::parseMm(QStringLiteral(" 7,5 ")), 7.5);
    EXPECT_FALSE(T::parseMm(QStringLiteral("   ")).has_value());
    EXPECT_FALSE(T::parseMm(QStringLiteral("1.2.3")).has_value());
    EXPECT_EQ(T::formatMm(1.0), QStringLiteral("1 mm"));
    EXPECT_EQ(T::formatMm(2.5), QStringLiteral("2.5 mm"));
    EXPECT_EQ(T::display(at(T::spareWheel, std::nullopt, true)), QStringLiteral("N/A"));
}

TEST(TyreTreadDepth, ReportFiguresCountOnlyRecordedDepths)
{
    // The 0.2 on the spare is marked not applicable, so the lowest is 0.9. Exactly 1.0 does not
    // count as below the limit, which leaves one reading under it.
    const QList<TyreTreadReading> readings{at(T::nearsideFront, 0.9), at(T::offsideFront, 1.0),
                                           at(T::spareWheel, 0.2, true),
                                           at(T::offsideRearOuter, std::nullopt)};
    EXPECT_EQ(T::lowestMm(readings), 0.9);
    EXPECT_EQ(T::belowLegalCount(readings), 1);
    // There is one cell for each of the seven positions in fixed order, whatever the order of the
    // readings. An unmeasured position stays empty, while not applicable prints NA.
    EXPECT_EQ(T::csvCells(readings), (QStringList{"0.9", "", "", "1", "", "", "NA"}));
    // No readings give an empty text, but a single one is enough for all seven positions to be
    // listed.
    EXPECT_TRUE(T::reportSummary({}).isEmpty());
    EXPECT_EQ(T::reportSummary({at(T::nearsideFront, 5)}),
              QStringLiteral("Nearside front 5 mm \u00b7 Nearside rear inner Not recorded \u00b7 "
                             "Nearside rear outer Not recorded \u00b7 Offside front Not recorded "
                             "\u00b7 Offside rear inner Not recorded \u00b7 Offside rear outer "
                             "Not recorded \u00b7 Spare wheel Not recorded"));
}

} // namespace

TEST(TyreTreadDepth, ANewReadingReplacesTheOneAtItsPositionAndGoesLast)
{
    const QList<TyreTreadReading> readings
        = {at(T::nearsideFront, 3.0), at(T::offsideFront, 4.0), at(T::spareWheel, std::nullopt)};
    // The old nearside front entry is removed and the new one is added at the end instead of
    // taking its place; the others keep their order.
    EXPECT_EQ(T::withReading(readings, at(T::nearsideFront, 2.5)),
              (QList<TyreTreadReading>{at(T::offsideFront, 4.0), at(T::spareWheel, std::nullopt),
                                       at(T::nearsideFront, 2.5)}));
    // With no earlier entry at that position nothing is removed, and the reading is simply added.
    EXPECT_EQ(
        T::withReading(readings, at(T::offsideRearOuter, 5.0)),
        (QList<TyreTreadReading>{at(T::nearsideFront, 3.0), at(T::offsideFront, 4.0),
                                 at(T::spareWheel, std::nullopt), at(T::offsideRearOuter, 5.0)}));
    EXPECT_EQ(T::withReading({}, at(T::spareWheel, std::nullopt, true)),
              (QList<TyreTreadReading>{at(T::spareWheel, std::nullopt, true)}));
}

} // namespace tyre_tread_depth_test
