/*
 * Checks how rows of loosely typed JSON become companies, users and invites, and how company
 * settings are written back. Reading is lenient for most settings, where a missing or unreadable
 * value takes a default, but strict where a record would be useless: a missing id, a bad role or a
 * text column of the wrong kind throws. The clock is fixed before each fixture test, because
 * creation times that are absent and the writer's update stamp are taken from it. A round trip
 * ties reader and writer together, and the demo seed rows are run through the same mappers at the
 * end.
 */
#include "workplace/company_rows.h"
#include "workplace/membership_rows.h"

#include <functional>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/backend/demo_seed_rows.h"
#include "support/expect_error.h"
#include "workplace/company_membership.h"

using testsupport::expectStateError;

namespace {

// Carries 250 milliseconds so that the written update stamp can be checked for its fractional part
// as well.
const platform::DateTime kNow = platform::DateTime::utc(2024, 3, 5, 10, 15, 30, 250);

class CompanyRows : public ::testing::Test
{
protected:
    // The clock is shared by the whole program, so each test sets it again instead of relying on
    // what an earlier one left behind.
    void SetUp() override { platform::Clock::setFixedNow(kNow); }
};

TEST_F(CompanyRows, CompanyRowWithOnlyIdReadsEveryDefault)
{
    // The id is the one column a company cannot do without. Each value expected below is therefore
    // the reader's default, and changing a default changes how existing rows with that column
    // absent behave.
    const Company c = SupabaseRowMappers::companyFromRow(Json{{"id", "c1"}});
    EXPECT_EQ(c.id, QStringLiteral("c1"));
    EXPECT_EQ(c.name, QString());
    EXPECT_EQ(c.ownerId, QString());
    // With no created_at in the row, the reader takes the current time, which the fixture has
    // fixed.
    EXPECT_EQ(c.createdAt, kNow);
    EXPECT_EQ(c.timezone, QStringLiteral("Europe/London"));
    EXPECT_TRUE(c.attendanceEnabled);
    EXPECT_EQ(c.defaultAttendanceGraceMinutes, 5);
    EXPECT_TRUE(c.manualCheckInEnabled);
    EXPECT_TRUE(c.requireLocationForManualCheckIn);
    EXPECT_TRUE(c.requireLocationForManualCheckOut);
    EXPECT_EQ(c.missedShiftThresholdMinutes, 120);
    EXPECT_FALSE(c.requireWalkaroundForShift);
    EXPECT_EQ(c.walkaroundGraceMinutes, 30);
    EXPECT_TRUE(c.attendanceAlertRecipientIds.isEmpty());
    EXPECT_TRUE(c.enableInAppAlerts);
    EXPECT_FALSE(c.enablePushAlerts);
    EXPECT_FALSE(c.enableEmailAlerts);
    EXPECT_TRUE(c.geofenceEnabled);
    EXPECT_EQ(c.earlyArrivalWindowMinutes, 30);
    EXPECT_EQ(c.checkOutBehaviour, CheckOutBehaviour::manualOnly);
    EXPECT_FALSE(c.autoOutOfServiceOnCriticalDefect);
    EXPECT_FALSE(c.requireEndMileage);
    EXPECT_TRUE(c.enableDriverFuelChecks);
    EXPECT_FALSE(c.enableTyreTreadDepthChecks);
    EXPECT_FALSE(c.requireTyreTreadDepthOnWalkaround);
    EXPECT_FALSE(c.enableEndOfUseSweepingMopping);
    EXPECT_EQ(c.driverRotaVisibilityDays, 14);
    EXPECT_EQ(c.dashboardSections, OfficeDashboardSectionPrefs::defaults);
}

TEST_F(CompanyRows, CompanyRowReadsEveryColumn)
{
    // Mixes the forms a value may arrive in: booleans as true, 1, 0, "t", "f", "false" and "0",
    // and integers as numbers or text. The values mostly differ from the defaults, so a column
    // that is not read shows up as a failure.
    const Json row = Json::parse(R"({
        "id": 42, "name": "Acme", "owner_id": "u1", "created_at": "2023-01-02T03:04:05+01:00",
        "timezone": "Europe/Dublin", "attendance_enabled": "f",
        "default_attendance_grace_minutes": "10", "manual_check_in_enabled": false,
        "require_location_for_manual_check_in": 0, "require_location_for_manual_check_out": "0",
        "missed_shift_threshold_minutes": 90.7, "require_walkaround_for_shift": "t",
        "walkaround_grace_minutes": 15, "attendance_alert_recipient_ids": ["u2", "", 7],
        "enable_in_app_alerts": false, "enable_push_alerts": true, "enable_email_alerts": 1,
        "geofence_enabled": "false", "early_arrival_window_minutes": 45,
        "check_out_behaviour": "automaticAfterShiftEnd",
        "auto_out_of_service_on_critical_defect": true, "require_end_mileage": true,
        "enable_driver_fuel_checks": false, "enable_tyre_tread_depth_checks": true,
        "require_tyre_tread_depth_on_walkaround": true,
        "enable_end_of_use_sweeping_mopping": true, "driver_rota_visibility_days": 28,
        "office_dashboard_sections": {"due_soon": true, "checks": false}
    })");
    const Company c = SupabaseRowMappers::companyFromRow(row);
    // Ids may arrive as numbers and are turned into text, so 42 becomes "42". Plain text columns
    // such as name do not get this treatment and throw instead.
    EXPECT_EQ(c.id, QStringLiteral("42"));
    EXPECT_EQ(c.name, QStringLiteral("Acme"));
    EXPECT_EQ(c.ownerId, QStringLiteral("u1"));
    // The offset is applied on reading: 03:04:05 at +01:00 is 02:04:05 in UTC.
    EXPECT_EQ(c.createdAt, platform::DateTime::utc(2023, 1, 2, 2, 4, 5));
    EXPECT_EQ(c.timezone, QStringLiteral("Europe/Dublin"));
    EXPECT_FALSE(c.attendanceEnabled);
    EXPECT_EQ(c.defaultAttendanceGraceMinutes, 10);
    EXPECT_FALSE(c.manualCheckInEnabled);
    EXPECT_FALSE(c.requireLocationForManualCheckIn);
    EXPECT_FALSE(c.requireLocationForManualCheckOut);
    // A fraction is cut off and not rounded, so 90.7 gives 90 and not 91.
    EXPECT_EQ(c.missedShiftThresholdMinutes, 90);
    EXPECT_TRUE(c.requireWalkaroundForShift);
    EXPECT_EQ(c.walkaroundGraceMinutes, 15);
    // The empty entry is dropped and the number becomes text, so three entries leave two
    // recipients.
    EXPECT_EQ(c.attendanceAlertRecipientIds, (QStringList{"u2", "7"}));
    EXPECT_FALSE(c.enableInAppAlerts);
    EXPECT_TRUE(c.enablePushAlerts);
    EXPECT_TRUE(c.enableEmailAlerts);
    EXPECT_FALSE(c.geofenceEnabled);
    EXPECT_EQ(c.earlyArrivalWindowMinutes, 45);
    EXPECT_EQ(c.checkOutBehaviour, CheckOutBehaviour::automaticAfterShiftEnd);
    EXPECT_TRUE(c.autoOutOfServiceOnCriticalDefect);
    EXPECT_TRUE(c.requireEndMileage);
    EXPECT_FALSE(c.enableDriverFuelChecks);
    EXPECT_TRUE(c.enableTyreTreadDepthChecks);
    EXPECT_TRUE(c.requireTyreTreadDepthOnWalkaround);
    EXPECT_TRUE(c.enableEndOfUseSweepingMopping);
    EXPECT_EQ(c.driverRotaVisibilityDays, 28);
    // The row names only two sections; the others keep their default, so a partial object is
    // enough.
    EXPECT_EQ(c.dashboardSections,
              OfficeDashboardSectionPrefs::defaults.copyWith({.checks = false, .dueSoon = true}));
}

TEST_F(CompanyRows, CompanyColumnsFallBackAsTheirReadingSays)
{
    // Each case looks at a single field through its own check, so the cases can cover fields of
    // different types in one table.
    struct Case
    {
        const char *name;
        Json row;
        std::function<void(const Company &)> check;
    };
    // Null and empty are not the same here: a null timezone becomes Europe/London, while an empty
    // one is kept as it is. Values of an unusable kind or spelling are ignored without an error,
    // so "soon" leaves the grace at 30 minutes and "yes" leaves the geofence on. A section object
    // must be real JSON, as the same object wrapped in text is not parsed.
    const Case cases[] = {
        {"null timezone is London", Json{{"id", "c1"}, {"timezone", nullptr}},
         [](const Company &c) { EXPECT_EQ(c.timezone, QStringLiteral("Europe/London")); }},
        {"empty timezone stays empty", Json{{"id", "c1"}, {"timezone", ""}},
         [](const Company &c) { EXPECT_EQ(c.timezone, QString()); }},
        {"sections as JSON text are the defaults",
         Json{{"id", "c1"}, {"office_dashboard_sections", "{\"due_soon\": true}"}},
         [](const Company &c) {
             EXPECT_EQ(c.dashboardSections, OfficeDashboardSectionPrefs::defaults);
         }},
        {"snake-case check-out behaviour is manual only",
         Json{{"id", "c1"}, {"check_out_behaviour", "automatic_after_shift_end"}},
         [](const Company &c) { EXPECT_EQ(c.checkOutBehaviour, CheckOutBehaviour::manualOnly); }},
        {"unparseable integer keeps its default",
         Json{{"id", "c1"}, {"walkaround_grace_minutes", "soon"}},
         [](const Company &c) { EXPECT_EQ(c.walkaroundGraceMinutes, 30); }},
        {"junk boolean keeps its fallback", Json{{"id", "c1"}, {"geofence_enabled", "yes"}},
         [](const Company &c) { EXPECT_TRUE(c.geofenceEnabled); }},
        {"recipients that are not a list are none",
         Json{{"id", "c1"}, {"attendance_alert_recipient_ids", "u2"}},
         [](const Company &c) { EXPECT_TRUE(c.attendanceAlertRecipientIds.isEmpty()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The trace above names the case, since a failure inside the lambda would otherwise point
        // only to its own line.
        c.check(SupabaseRowMappers::companyFromRow(c.row));
    }
}

TEST_F(CompanyRows, CompanyRowWithoutIdFails)
{
    // An absent, an empty and a null id all count as missing and give the same message, so no
    // company with an empty id gets through.
    expectStateError(
        [] {
            SupabaseRowMappers::companyFromRow(Json{{"name", "Acme"}});
        },
        "Company id is missing.");
    expectStateError(
        [] {
            SupabaseRowMappers::companyFromRow(Json{{"id", ""}});
        },
        "Company id is missing.");
    expectStateError(
        [] {
            SupabaseRowMappers::companyFromRow(Json{{"id", nullptr}});
        },
        "Company id is missing.");
}

TEST_F(CompanyRows, CompanyTextColumnOfAnotherKindIsATypeFailure)
{
    // Numbers and booleans are not converted for these columns. This differs from the integer and
    // boolean settings, where an unreadable value quietly falls back to its default.
    EXPECT_THROW(SupabaseRowMappers::companyFromRow(Json{{"id", "c1"}, {"name", 5}}),
                 platform::TypeError);
    EXPECT_THROW(SupabaseRowMappers::companyFromRow(Json{{"id", "c1"}, {"timezone", true}}),
                 platform::TypeError);
}

TEST_F(CompanyRows, SettingsWriterEmitsItsKeysInOrder)
{
    // The settings not assigned here keep the defaults of Company itself, which is where the
    // timezone and the 5 minutes expected further down come from.
    Company company;
    company.id = QStringLiteral("c1");
    company.name = QStringLiteral("Acme");
    company.ownerId = QStringLiteral("u1");
    company.createdAt = platform::DateTime::utc(2023, 1, 1);
    company.attendanceAlertRecipientIds = {QStringLiteral("u2"), QStringLiteral("u3")};
    company.checkOutBehaviour = CheckOutBehaviour::geofenceSuggestion;

    // The writer takes the whole company but emits only its settings. The id, owner and creation
    // time set above must not show up among the keys.
    const Json row = SupabaseRowMappers::companySettingsToRow(company);
    std::vector<std::string> keys;
    // Walks the object in its stored order. The expected order is not alphabetical, so the
    // comparison holds only while Json keeps keys as they were inserted.
    for (auto it = row.begin(); it != row.end(); ++it)
        keys.push_back(it.key());
    // The vectors must be equal, so an extra key, a missing one or two swapped ones all fail. A
    // new setting has to be added here at the position where the writer emits it.
    const std::vector<std::string> expected{"name",
                                            "timezone",
                                            "attendance_enabled",
                                            "default_attendance_grace_minutes",
                                            "manual_check_in_enabled",
                                            "require_location_for_manual_check_in",
                                            "require_location_for_manual_check_out",
                                            "missed_shift_threshold_minutes",
                                            "require_walkaround_for_shift",
                                            "walkaround_grace_minutes",
                                            "attendance_alert_recipient_ids",
                                            "enable_in_app_alerts",
                                            "enable_push_alerts",
                                            "enable_email_alerts",
                                            "geofence_enabled",
                                            "early_arrival_window_minutes",
                                            "check_out_behaviour",
                                            "auto_out_of_service_on_critical_defect",
                                            "require_end_mileage",
                                            "enable_driver_fuel_checks",
                                            "enable_tyre_tread_depth_checks",
                                            "require_tyre_tread_depth_on_walkaround",
                                            "enable_end_of_use_sweeping_mopping",
                                            "driver_rota_visibility_days",
                                            "office_dashboard_sections",
                                            "updated_at"};
    EXPECT_EQ(keys, expected);

    EXPECT_EQ(row["name"], Json("Acme"));
    EXPECT_EQ(row["timezone"], Json("Europe/London"));
    EXPECT_EQ(row["attendance_enabled"], Json(true));
    // The kind is checked apart from the value, because Json(5) also compares equal to 5.0.
    EXPECT_TRUE(row["default_attendance_grace_minutes"].is_number_integer());
    EXPECT_EQ(row["default_attendance_grace_minutes"], Json(5));
    EXPECT_EQ(row["attendance_alert_recipient_ids"], Json::array({"u2", "u3"}));
    // This value is written in camel case. The reader does not accept the snake-case spelling and
    // would turn it into manualOnly.
    EXPECT_EQ(row["check_out_behaviour"], Json("geofenceSuggestion"));
    EXPECT_EQ(row["office_dashboard_sections"], OfficeDashboardSectionPrefs::defaults.toJson());
    // The stamp is the time of writing, not a field of the company: UTC with three decimals, so
    // 250 milliseconds appear as .250.
    EXPECT_EQ(row["updated_at"], Json("2024-03-05T10:15:30.250Z"));
}

TEST_F(CompanyRows, SettingsWriterSendsAnEmptyRecipientListAsAnArray)
{
    Company company;
    company.id = QStringLiteral("c1");
    const Json row = SupabaseRowMappers::companySettingsToRow(company);
    // Clearing the recipients must send [] and not null or no key at all, so that the cleared list
    // is stated in the row.
    EXPECT_EQ(row["attendance_alert_recipient_ids"], Json::array());
}

TEST_F(CompanyRows, SettingsReadBackAsWritten)
{
    Company company = SupabaseRowMappers::companyFromRow(Json{{"id", "c1"}, {"name", "Acme"}});
    // The chosen values differ from the reader's defaults, such as 12 against 30 minutes. A column
    // lost on the way would come back as its default and break the equality.
    company
        = company.copyWith({.attendanceEnabled = false,
                            .walkaroundGraceMinutes = 12,
                            .checkOutBehaviour = CheckOutBehaviour::automaticAfterShiftEnd,
                            .enableTyreTreadDepthChecks = true,
                            .dashboardSections = OfficeDashboardSectionPrefs::defaults.withSection(
                                OfficeDashboardSection::onShift, false)});
    Json row = SupabaseRowMappers::companySettingsToRow(company);
    // The writer leaves out id and created_at, so they are added by hand: without an id the reader
    // throws, and without created_at it would take the clock's time. The owner is not written
    // either, which does no harm here because this company has none.
    row["id"] = "c1";
    row["created_at"] = company.createdAt.toUtcIsoString();
    EXPECT_EQ(SupabaseRowMappers::companyFromRow(row), company);
}

// Needs no fixture, as nothing here depends on the time. An unusable role gives an empty result
// and no error; turning that into a failure is left to the caller, as the profile reader does.
TEST(ParseRole, ReadsRolesCaseInsensitivelyWithoutTrimming)
{
    struct Case
    {
        const char *name;
        Json value;
        std::optional<UserRole> expected;
    };
    // Case is ignored but blanks are not, so "OFFICE" is read while " office" is refused. Values
    // that are not text are refused too, without a type failure.
    const Case cases[] = {
        {"office", Json("office"), UserRole::office},
        {"office in capitals", Json("OFFICE"), UserRole::office},
        {"driver mixed case", Json("Driver"), UserRole::driver},
        {"leading blank", Json(" office"), std::nullopt},
        {"other text", Json("admin"), std::nullopt},
        {"number", Json(1), std::nullopt},
        {"null", Json(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SupabaseRowMappers::parseRole(c.value), c.expected);
    }
}

TEST_F(CompanyRows, ProfileRowReadsEveryColumn)
{
    // Both creation times are present and differ, which shows that profile_created_at wins over
    // created_at. The ids and the hours again mix numbers and text.
    const Json row = Json::parse(R"({
        "role": "driver", "user_id": "u1", "company_id": 7, "display_name": "Ann",
        "email": "ann@acme.test", "account_owner": "t", "office_access": "t", "active": "f",
        "profile_created_at": "2024-01-02T08:00:00Z", "created_at": "2020-01-01T00:00:00Z",
        "phone": "0700", "employee_id": "E1", "licence_number": "L1",
        "licence_expiry": "2026-05-31", "emergency_contact_name": "Bob",
        "emergency_contact_phone": "0711", "photo_url": "https://photos/ann.jpg",
        "profile_notes": "Night shifts", "home_depot_id": 3, "login_username": "ann",
        "employment_type": "zero_hours", "contracted_hours_per_week": "37.5",
        "annual_holiday_entitlement_hours": 224, "skip_late_notifications": true
    })");
    const AppUser u = SupabaseRowMappers::appUserFromCompanyUserProfile(row);
    EXPECT_EQ(u.role, UserRole::driver);
    EXPECT_EQ(u.id, QStringLiteral("u1"));
    EXPECT_EQ(u.companyId, QStringLiteral("7"));
    EXPECT_EQ(u.displayName, QStringLiteral("Ann"));
    EXPECT_EQ(u.email, QStringLiteral("ann@acme.test"));
    EXPECT_TRUE(u.accountOwner);
    EXPECT_TRUE(u.officeAccess);
    EXPECT_FALSE(u.isActive);
    EXPECT_EQ(u.createdAt, platform::DateTime::utc(2024, 1, 2, 8));
    EXPECT_EQ(u.phone, QStringLiteral("0700"));
    EXPECT_EQ(u.employeeId, QStringLiteral("E1"));
    EXPECT_EQ(u.licenceNumber, QStringLiteral("L1"));
    // A date without a time is read as midnight UTC of that day.
    EXPECT_EQ(u.licenceExpiry, platform::DateTime::utc(2026, 5, 31));
    EXPECT_EQ(u.emergencyContactName, QStringLiteral("Bob"));
    EXPECT_EQ(u.emergencyContactPhone, QStringLiteral("0711"));
    EXPECT_EQ(u.photoUrl, QStringLiteral("https://photos/ann.jpg"));
    EXPECT_EQ(u.profileNotes, QStringLiteral("Night shifts"));
    EXPECT_EQ(u.homeDepotId, QStringLiteral("3"));
    EXPECT_EQ(u.loginUsername, QStringLiteral("ann"));
    EXPECT_EQ(u.employmentType, EmploymentType::zeroHours);
    // Hours may be given as text and keep their fraction, unlike the minute settings of a company,
    // which are whole numbers.
    EXPECT_EQ(u.contractedHoursPerWeek, 37.5);
    EXPECT_EQ(u.annualHolidayEntitlementHours, 224.0);
    EXPECT_TRUE(u.skipLateNotifications);

    // Takes the mapped user one step further, to show that a numeric company id and the profile's
    // creation time arrive in the membership. The id becomes membership-u1-7.
    const CompanyMembership membership = CompanyMembership::fromAppUser(u);
    EXPECT_EQ(membership.id, QStringLiteral("membership-u1-7"));
    EXPECT_EQ(membership.joinedAt, platform::DateTime::utc(2024, 1, 2, 8));
    EXPECT_TRUE(membership.officeAccess);
    EXPECT_TRUE(membership.isAccountOwner);
    EXPECT_FALSE(membership.isActive);
}

TEST_F(CompanyRows, MinimalProfileRowReadsItsDefaults)
{
    // Role, user id and company id are the columns a profile must have; leaving out one of them
    // makes the reader throw.
    const AppUser u = SupabaseRowMappers::appUserFromCompanyUserProfile(
        Json{{"role", "driver"}, {"user_id", "u1"}, {"company_id", "c1"}});
    EXPECT_EQ(u.displayName, QString());
    EXPECT_EQ(u.email, QString());
    EXPECT_FALSE(u.accountOwner);
    EXPECT_FALSE(u.officeAccess);
    EXPECT_TRUE(u.isActive);
    EXPECT_EQ(u.createdAt, kNow);
    // Absent optional columns stay empty optionals, whereas name and email become empty text. The
    // single condition fails as soon as one of them holds a value, even an empty string.
    EXPECT_FALSE(u.phone || u.employeeId || u.licenceNumber || u.licenceExpiry
                 || u.emergencyContactName || u.emergencyContactPhone || u.photoUrl
                 || u.profileNotes || u.homeDepotId || u.loginUsername);
    EXPECT_EQ(u.employmentType, EmploymentType::fullTime);
    EXPECT_FALSE(u.contractedHoursPerWeek || u.annualHolidayEntitlementHours);
    EXPECT_FALSE(u.skipLateNotifications);
}

TEST_F(CompanyRows, ProfileOfAnOfficeUserAlwaysHasOfficeAccess)
{
    // The role outranks the column: false is stored, but an office user still gets access. The
    // membership built from a user follows the same rule.
    const AppUser u = SupabaseRowMappers::appUserFromCompanyUserProfile(Json{
        {"role", "office"}, {"user_id", "u1"}, {"company_id", "c1"}, {"office_access", false}});
    EXPECT_TRUE(u.officeAccess);
}

TEST_F(CompanyRows, ProfileCreationTimeFallsBackToTheRowsCreationTime)
{
    // The order is profile_created_at, then created_at, then the clock. A null must be passed over
    // just like an absent key, so the row is read once with the null and once with the key erased.
    Json row{{"role", "driver"},
             {"user_id", "u1"},
             {"company_id", "c1"},
             {"profile_created_at", nullptr},
             {"created_at", "2020-01-01T00:00:00Z"}};
    EXPECT_EQ(SupabaseRowMappers::appUserFromCompanyUserProfile(row).createdAt,
              platform::DateTime::utc(2020));
    row.erase("profile_created_at");
    EXPECT_EQ(SupabaseRowMappers::appUserFromCompanyUserProfile(row).createdAt,
              platform::DateTime::utc(2020));
}

TEST_F(CompanyRows, ProfileRowChecksTheRoleFirstThenTheIds)
{
    // An empty object lacks the role and both ids, so the message about the role proves that the
    // role is checked first.
    expectStateError([] { SupabaseRowMappers::appUserFromCompanyUserProfile(Json::object()); },
                     "company_user_profiles.role is missing or invalid.");
    expectStateError(
        [] {
            SupabaseRowMappers::appUserFromCompanyUserProfile(
                Json{{"role", "admin"}, {"user_id", "u1"}, {"company_id", "c1"}});
        },
        "company_user_profiles.role is missing or invalid.");
    // With a valid role the ids are looked at next. An empty user_id and an absent company_id give
    // the same message, so it does not tell which of the two was missing.
    expectStateError(
        [] {
            SupabaseRowMappers::appUserFromCompanyUserProfile(
                Json{{"role", "driver"}, {"user_id", ""}, {"company_id", "c1"}});
        },
        "company_user_profiles is missing user_id/company_id.");
    expectStateError(
        [] {
            SupabaseRowMappers::appUserFromCompanyUserProfile(
                Json{{"role", "driver"}, {"user_id", "u1"}});
        },
        "company_user_profiles is missing user_id/company_id.");
}

TEST_F(CompanyRows, ProfileTextColumnOfAnotherKindIsATypeFailure)
{
    // The required columns are all valid, so the failure can only come from phone. A phone number
    // stored as a JSON number is not turned into text the way an id is.
    EXPECT_THROW(SupabaseRowMappers::appUserFromCompanyUserProfile(Json{
                     {"role", "driver"}, {"user_id", "u1"}, {"company_id", "c1"}, {"phone", 700}}),
                 platform::TypeError);
}

TEST_F(CompanyRows, InviteRowReadsEveryColumn)
{
    const Json row = Json::parse(R"({
        "id": "i1", "company_id": "c1", "email": "new@acme.test", "display_name": "New Person",
        "code": "QV-ABC", "is_active": false, "created_at": "2024-02-01T09:00:00Z",
        "accepted_by": 99, "accepted_at": "2024-02-02T09:00:00.123456Z",
        "expires_at": "2024-03-01T00:00:00+00:00", "membership_role": "office"
    })");
    const DriverInvite invite = SupabaseRowMappers::driverInviteFromRow(row);
    EXPECT_EQ(invite.id, QStringLiteral("i1"));
    EXPECT_EQ(invite.companyId, QStringLiteral("c1"));
    EXPECT_EQ(invite.email, QStringLiteral("new@acme.test"));
    EXPECT_EQ(invite.displayName, QStringLiteral("New Person"));
    EXPECT_EQ(invite.code, QStringLiteral("QV-ABC"));
    EXPECT_FALSE(invite.isActive);
    EXPECT_EQ(invite.createdAt, platform::DateTime::utc(2024, 2, 1, 9));
    EXPECT_EQ(invite.acceptedBy, QStringLiteral("99"));
    // All six decimals are kept: .123456 is read as 123 milliseconds and 456 microseconds.
    EXPECT_EQ(invite.acceptedAt, platform::DateTime::utc(2024, 2, 2, 9, 0, 0, 123, 456));
    // An offset of +00:00 means the same as Z, so the time is unchanged.
    EXPECT_EQ(invite.expiresAt, platform::DateTime::utc(2024, 3, 1));
    EXPECT_EQ(invite.membershipRole, QStringLiteral("office"));
    EXPECT_TRUE(invite.isOfficeInvite());
}

TEST_F(CompanyRows, InviteRowNeverFailsForMissingColumns)
{
    // Unlike companies and profiles, an invite has no required column, so even an empty object is
    // read, with empty text for its ids.
    const DriverInvite empty = SupabaseRowMappers::driverInviteFromRow(Json::object());
    EXPECT_EQ(empty.id, QString());
    EXPECT_EQ(empty.companyId, QString());
    EXPECT_EQ(empty.email, QString());
    EXPECT_EQ(empty.code, QString());
    EXPECT_TRUE(empty.isActive);
    EXPECT_EQ(empty.createdAt, kNow);
    // Only created_at falls back to the clock. These three stay empty, since a made-up time would
    // make an open invite look accepted or give it an expiry.
    EXPECT_FALSE(empty.acceptedBy || empty.acceptedAt || empty.expiresAt);
    EXPECT_EQ(empty.membershipRole, QStringLiteral("driver"));

    // A null role reads like an absent one, as driver. A time that cannot be parsed leaves
    // acceptedAt empty and does not throw.
    const DriverInvite invite = SupabaseRowMappers::driverInviteFromRow(
        Json{{"membership_role", nullptr}, {"is_active", "f"}, {"accepted_at", "yesterday"}});
    EXPECT_FALSE(invite.isOfficeInvite());
    EXPECT_FALSE(invite.isActive);
    EXPECT_FALSE(invite.acceptedAt.has_value());
}

} // namespace

namespace {

// The rows the demo's seed lays, as the local backend serves them to the app: every one reads.
TEST(CompanyRecordedRows, EveryRowTheDemoSeedLaysReads)
{
    // Pairs each table with the mapper that reads it. The mapped values are discarded, because the
    // mappers report a bad row by throwing and that is all this test looks for. No value is
    // compared, so the clock needs no fixing.
    const struct
    {
        const char *table;
        std::function<void(const Json &)> read;
    } tables[] = {
        {"companies", [](const Json &row) { SupabaseRowMappers::companyFromRow(row); }},
        {"company_user_profiles",
         [](const Json &row) { SupabaseRowMappers::appUserFromCompanyUserProfile(row); }},
        {"driver_invites", [](const Json &row) { SupabaseRowMappers::driverInviteFromRow(row); }},
        {"company_memberships",
         [](const Json &row) { SupabaseRowMappers::membershipFromRow(row); }},
    };
    for (const auto &t : tables) {
        // Names the table in a failure, as the same helper call serves all of them.
        SCOPED_TRACE(t.table);
        testsupport::expectEveryDemoRowReads(QString::fromLatin1(t.table), t.read);
    }
}

} // namespace
