/*
 * Checks the value types behind a workplace's settings: the dashboard section flags, the check-out
 * behaviour names, the copying of a Company and the time zone a CompanyClock takes from it. Each
 * test builds its values in memory, runs a conversion or a copy and compares the result. Two
 * themes recur: input that can't be read turns into a default instead of an error, and a copy
 * leaves its source as it was. The tests share no mutable state, so their order does not matter.
 */
#include "workplace/company.h"

#include <gtest/gtest.h>

#include "time/company_clock.h"

namespace {

// One row of the fromJson table. The expected value is compared whole, so a flag that wrongly
// changed fails the row just as one that wrongly stayed.
struct SectionCase
{
    const char *name;
    Json value;
    OfficeDashboardSectionPrefs expected;
};

TEST(OfficeDashboardSectionPrefs, DefaultsShowEverySectionButDueSoon)
{
    const OfficeDashboardSectionPrefs &d = OfficeDashboardSectionPrefs::defaults;
    EXPECT_TRUE(d.onShift && d.openDefects && d.checks && d.offRoad && d.todaysShifts
                && d.recentActivity);
    EXPECT_FALSE(d.dueSoon);
}

TEST(OfficeDashboardSectionPrefs, FromJsonKeepsOnlyBooleansAndNeverFails)
{
    // Written as a difference from the defaults: the unreadable "no" must leave checks at true
    // while due_soon beside it is still taken.
    OfficeDashboardSectionPrefs mixed = OfficeDashboardSectionPrefs::defaults;
    mixed.dueSoon = true;
    // dueSoon is not assigned, so the "every key read" row relies on a default-constructed value
    // already having it false.
    OfficeDashboardSectionPrefs allHidden;
    allHidden.onShift = allHidden.openDefects = allHidden.checks = allHidden.offRoad
        = allHidden.todaysShifts = allHidden.recentActivity = false;

    // The first three rows are not objects. The text row holds JSON inside a string, which is not
    // parsed a second time, so its due_soon has no effect. In the row of text and numbers, a
    // reading by truthiness would turn off_road 0 into false and due_soon 1 into true; both must
    // stay at their defaults.
    const SectionCase cases[] = {
        {"array", Json::array({true, false}), OfficeDashboardSectionPrefs::defaults},
        {"text", Json("{\"due_soon\": true}"), OfficeDashboardSectionPrefs::defaults},
        {"null", Json(), OfficeDashboardSectionPrefs::defaults},
        {"empty object", Json::object(), OfficeDashboardSectionPrefs::defaults},
        {"booleans kept, junk ignored", Json{{"due_soon", true}, {"checks", "no"}}, mixed},
        {"text and numbers are not booleans",
         Json{{"on_shift", "false"}, {"off_road", 0}, {"due_soon", 1}},
         OfficeDashboardSectionPrefs::defaults},
        {"every key read",
         Json{{"on_shift", false},
              {"open_defects", false},
              {"checks", false},
              {"off_road", false},
              {"todays_shifts", false},
              {"recent_activity", false},
              {"due_soon", false}},
         allHidden},
    };
    for (const SectionCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OfficeDashboardSectionPrefs::fromJson(c.value), c.expected);
    }
}

TEST(OfficeDashboardSectionPrefs, ToJsonWritesAllSevenKeysInOrder)
{
    // One flag is moved off its default, because a toJson that ignored its own object would pass
    // with the defaults alone.
    const Json json
        = OfficeDashboardSectionPrefs::defaults.withSection(OfficeDashboardSection::checks, false)
              .toJson();
    // Comparing the dumped text pins the order as well as the values: a key moved, added or left
    // out changes the string.
    EXPECT_EQ(platform::json::dumpString(json),
              QStringLiteral("{\"on_shift\":true,\"open_defects\":true,\"checks\":false,"
                             "\"off_road\":true,\"todays_shifts\":true,\"recent_activity\":true,"
                             "\"due_soon\":false}"));
    // Were the key spelt differently in toJson and fromJson, checks would come back as its
    // default, true.
    EXPECT_EQ(OfficeDashboardSectionPrefs::fromJson(json).checks, false);
}

TEST(OfficeDashboardSectionPrefs, WithSectionReplacesOnlyThatFlagOnACopy)
{
    const OfficeDashboardSectionPrefs original = OfficeDashboardSectionPrefs::defaults;
    // dueSoon is the one flag that starts false, so turning it on must leave all seven true; a
    // neighbour cleared by mistake would show.
    const OfficeDashboardSectionPrefs all
        = original.withSection(OfficeDashboardSection::dueSoon, true);
    EXPECT_TRUE(all.onShift && all.openDefects && all.checks && all.offRoad && all.todaysShifts
                && all.recentActivity && all.dueSoon);
    EXPECT_EQ(original, OfficeDashboardSectionPrefs::defaults);

    // The same change by two routes, an enum value and a named field, must give equal results,
    // which ties the enum's offRoad to the field of that name.
    const OfficeDashboardSectionPrefs noOffRoad
        = original.withSection(OfficeDashboardSection::offRoad, false);
    EXPECT_EQ(noOffRoad, original.copyWith({.offRoad = false}));
}

TEST(OfficeDashboardSectionPrefs, CopyWithKeepsWhatIsNotGiven)
{
    // Starts away from the defaults on purpose: a copyWith that filled its gaps from the defaults
    // would turn openDefects back to true.
    const OfficeDashboardSectionPrefs original
        = OfficeDashboardSectionPrefs::defaults.copyWith({.openDefects = false});
    EXPECT_EQ(original.copyWith(), original);
    const OfficeDashboardSectionPrefs changed
        = original.copyWith({.todaysShifts = false, .dueSoon = true});
    EXPECT_FALSE(changed.openDefects);
    EXPECT_FALSE(changed.todaysShifts);
    EXPECT_TRUE(changed.dueSoon);
    EXPECT_TRUE(changed.onShift);
}

TEST(CheckOutBehaviour, ParsesExactNamesAndFallsBackToManualOnly)
{
    struct Case
    {
        std::optional<QString> text;
        CheckOutBehaviour expected;
    };
    // Matching is exact. Another capital, a trailing space or the snake_case spelling ends at
    // manualOnly, as do a null string and no string at all.
    const Case cases[] = {
        {QStringLiteral("manualOnly"), CheckOutBehaviour::manualOnly},
        {QStringLiteral("geofenceSuggestion"), CheckOutBehaviour::geofenceSuggestion},
        {QStringLiteral("automaticAfterShiftEnd"), CheckOutBehaviour::automaticAfterShiftEnd},
        {QStringLiteral("GeofenceSuggestion"), CheckOutBehaviour::manualOnly},
        {QStringLiteral("geofenceSuggestion "), CheckOutBehaviour::manualOnly},
        {QStringLiteral("automatic_after_shift_end"), CheckOutBehaviour::manualOnly},
        {QString(), CheckOutBehaviour::manualOnly},
        {std::nullopt, CheckOutBehaviour::manualOnly},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<null>")).toStdString());
        EXPECT_EQ(checkOutBehaviourFromString(c.text), c.expected);
    }
    // Each name that is written must also be one the parser accepts; otherwise a stored setting
    // would be read back as manualOnly without an error.
    for (CheckOutBehaviour value :
         {CheckOutBehaviour::manualOnly, CheckOutBehaviour::geofenceSuggestion,
          CheckOutBehaviour::automaticAfterShiftEnd})
        EXPECT_EQ(checkOutBehaviourFromString(checkOutBehaviourName(value)), value);
}

// Sets identity, owner, creation time and one recipient, and leaves the other settings as a new
// Company has them, so the copy test can tell changed values from carried ones.
Company sampleCompany()
{
    Company company;
    company.id = QStringLiteral("c1");
    company.name = QStringLiteral("Acme Haulage");
    company.ownerId = QStringLiteral("u1");
    company.createdAt = platform::DateTime::utc(2023, 1, 2, 3, 4, 5);
    company.attendanceAlertRecipientIds = {QStringLiteral("u2")};
    return company;
}

TEST(Company, CopyWithNoArgumentsIsEqualFieldByField)
{
    const Company company = sampleCompany();
    EXPECT_EQ(company.copyWith(), company);
}

TEST(Company, CopyWithChangesSettingsAndCarriesIdentityOver)
{
    const Company company = sampleCompany();
    // The initialisers name just the settings to change and must follow the declaration order of
    // the fields. dashboardSections is replaced as a whole, so it is built from the defaults and
    // not from a lone flag.
    const Company changed = company.copyWith({
        .timezone = QStringLiteral("Europe/Dublin"),
        .missedShiftThresholdMinutes = 90,
        .checkOutBehaviour = CheckOutBehaviour::geofenceSuggestion,
        .driverRotaVisibilityDays = 28,
        .dashboardSections = OfficeDashboardSectionPrefs::defaults.copyWith({.dueSoon = true}),
    });
    EXPECT_EQ(changed.timezone, QStringLiteral("Europe/Dublin"));
    EXPECT_EQ(changed.missedShiftThresholdMinutes, 90);
    EXPECT_EQ(changed.checkOutBehaviour, CheckOutBehaviour::geofenceSuggestion);
    EXPECT_EQ(changed.driverRotaVisibilityDays, 28);
    EXPECT_TRUE(changed.dashboardSections.dueSoon);
    EXPECT_EQ(changed.id, company.id);
    EXPECT_EQ(changed.name, company.name);
    EXPECT_EQ(changed.ownerId, company.ownerId);
    EXPECT_EQ(changed.createdAt, company.createdAt);
    EXPECT_EQ(changed.attendanceAlertRecipientIds, company.attendanceAlertRecipientIds);
    EXPECT_EQ(changed.defaultAttendanceGraceMinutes, company.defaultAttendanceGraceMinutes);
    EXPECT_EQ(company.timezone, QStringLiteral("Europe/London"));
}

TEST(CompanyClockZone, ForCompanyUsesTheCompanyZoneOrLondonWithoutOne)
{
    Company company;
    company.timezone = QStringLiteral("America/Chicago");
    EXPECT_EQ(CompanyClock::forCompany(&company).zoneLabel(), QStringLiteral("America/Chicago"));
    EXPECT_EQ(CompanyClock::forCompany(std::optional<Company>(company)).zone().id(),
              QByteArray("America/Chicago"));
    // Lower-case utc is accepted and labelled UTC, so the label is the zone's normalised name and
    // not the stored text.
    company.timezone = QStringLiteral("utc");
    EXPECT_EQ(CompanyClock::forCompany(&company).zoneLabel(), QStringLiteral("UTC"));
    EXPECT_EQ(CompanyClock::forCompany(nullptr).zoneLabel(), QStringLiteral("Europe/London"));
    EXPECT_EQ(CompanyClock::forCompany(std::nullopt).zoneLabel(), QStringLiteral("Europe/London"));
}

} // namespace
