/*
 * Maps JSON rows to companies, users and driver invites, and company settings back to a row.
 * Readers take each column through shared helpers with a fallback for most values, and throw only
 * where a company or user would lack its identity or role. parseRole() serves the user reader,
 * while an invite keeps its role as text. Column names are repeated in the company reader and
 * writer, so the two must be changed together.
 */
#include "workplace/company_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"
#include "platform/time/clock.h"

namespace SupabaseRowMappers {

// Each setting read here overwrites the member's own default, so the fallbacks in this function
// are the ones that count for a row. They repeat those in Company and must stay equal to them.
Company companyFromRow(const Json &row)
{
    Company company;
    company.id = idText(column(row, "id"));
    // Checked before anything else is read, so no company without an id leaves this function. An
    // empty owner id, by contrast, is accepted.
    if (company.id.isEmpty())
        throw platform::StateError(QStringLiteral("Company id is missing."));
    company.name = textOr(row, "name");
    company.ownerId = idText(column(row, "owner_id"));
    company.createdAt = StrictColumns::instantOrNow(row, "created_at");
    company.timezone = textOrNull(row, "timezone").value_or(QStringLiteral("Europe/London"));
    company.attendanceEnabled = StrictColumns::tolerantBool(row, "attendance_enabled", true);
    // The fallback applies only when the helper yields no number; a stored 0 is a value and stays
    // 0 instead of becoming 5.
    company.defaultAttendanceGraceMinutes
        = StrictColumns::tolerantInt32(row, "default_attendance_grace_minutes").value_or(5);
    company.manualCheckInEnabled
        = StrictColumns::tolerantBool(row, "manual_check_in_enabled", true);
    company.requireLocationForManualCheckIn
        = StrictColumns::tolerantBool(row, "require_location_for_manual_check_in", true);
    company.requireLocationForManualCheckOut
        = StrictColumns::tolerantBool(row, "require_location_for_manual_check_out", true);
    company.missedShiftThresholdMinutes
        = StrictColumns::tolerantInt32(row, "missed_shift_threshold_minutes").value_or(120);
    company.requireWalkaroundForShift
        = StrictColumns::tolerantBool(row, "require_walkaround_for_shift", false);
    company.walkaroundGraceMinutes
        = StrictColumns::tolerantInt32(row, "walkaround_grace_minutes").value_or(30);
    company.attendanceAlertRecipientIds
        = StrictColumns::idList(row, "attendance_alert_recipient_ids");
    company.enableInAppAlerts = StrictColumns::tolerantBool(row, "enable_in_app_alerts", true);
    company.enablePushAlerts = StrictColumns::tolerantBool(row, "enable_push_alerts", false);
    company.enableEmailAlerts = StrictColumns::tolerantBool(row, "enable_email_alerts", false);
    company.geofenceEnabled = StrictColumns::tolerantBool(row, "geofence_enabled", true);
    company.earlyArrivalWindowMinutes
        = StrictColumns::tolerantInt32(row, "early_arrival_window_minutes").value_or(30);
    // A missing or unknown text becomes manualOnly, so an unfamiliar value never stops the company
    // from loading.
    company.checkOutBehaviour = checkOutBehaviourFromString(textOrNull(row, "check_out_behaviour"));
    company.autoOutOfServiceOnCriticalDefect
        = StrictColumns::tolerantBool(row, "auto_out_of_service_on_critical_defect", false);
    company.requireEndMileage = StrictColumns::tolerantBool(row, "require_end_mileage", false);
    company.enableDriverFuelChecks
        = StrictColumns::tolerantBool(row, "enable_driver_fuel_checks", true);
    company.enableTyreTreadDepthChecks
        = StrictColumns::tolerantBool(row, "enable_tyre_tread_depth_checks", false);
    company.requireTyreTreadDepthOnWalkaround
        = StrictColumns::tolerantBool(row, "require_tyre_tread_depth_on_walkaround", false);
    company.enableEndOfUseSweepingMopping
        = StrictColumns::tolerantBool(row, "enable_end_of_use_sweeping_mopping", false);
    company.driverRotaVisibilityDays
        = StrictColumns::tolerantInt32(row, "driver_rota_visibility_days").value_or(14);
    // The column is handed over whatever it holds, and fromJson() decides what a missing one
    // means.
    company.dashboardSections
        = OfficeDashboardSectionPrefs::fromJson(column(row, "office_dashboard_sections"));
    return company;
}

// Writes every setting, changed or not. The company should therefore start from a loaded record:
// one built from scratch would send its defaults over the stored values. The name is sent too,
// although copyWith() cannot change it.
Json companySettingsToRow(const Company &company)
{
    Json row = Json::object();
    row["name"] = company.name;
    row["timezone"] = company.timezone;
    row["attendance_enabled"] = company.attendanceEnabled;
    row["default_attendance_grace_minutes"] = company.defaultAttendanceGraceMinutes;
    row["manual_check_in_enabled"] = company.manualCheckInEnabled;
    row["require_location_for_manual_check_in"] = company.requireLocationForManualCheckIn;
    row["require_location_for_manual_check_out"] = company.requireLocationForManualCheckOut;
    row["missed_shift_threshold_minutes"] = company.missedShiftThresholdMinutes;
    row["require_walkaround_for_shift"] = company.requireWalkaroundForShift;
    row["walkaround_grace_minutes"] = company.walkaroundGraceMinutes;
    // Sends the full list, so an empty one in the company clears the stored recipients.
    row["attendance_alert_recipient_ids"]
        = platform::json::fromStringList(company.attendanceAlertRecipientIds);
    row["enable_in_app_alerts"] = company.enableInAppAlerts;
    row["enable_push_alerts"] = company.enablePushAlerts;
    row["enable_email_alerts"] = company.enableEmailAlerts;
    row["geofence_enabled"] = company.geofenceEnabled;
    row["early_arrival_window_minutes"] = company.earlyArrivalWindowMinutes;
    // Stored as the text that checkOutBehaviourFromString() matches, so the value survives a write
    // and a later read.
    row["check_out_behaviour"] = checkOutBehaviourName(company.checkOutBehaviour);
    row["auto_out_of_service_on_critical_defect"] = company.autoOutOfServiceOnCriticalDefect;
    row["require_end_mileage"] = company.requireEndMileage;
    row["enable_driver_fuel_checks"] = company.enableDriverFuelChecks;
    row["enable_tyre_tread_depth_checks"] = company.enableTyreTreadDepthChecks;
    row["require_tyre_tread_depth_on_walkaround"] = company.requireTyreTreadDepthOnWalkaround;
    row["enable_end_of_use_sweeping_mopping"] = company.enableEndOfUseSweepingMopping;
    row["driver_rota_visibility_days"] = company.driverRotaVisibilityDays;
    row["office_dashboard_sections"] = company.dashboardSections.toJson();
    // Taken from the clock at the time of the call and not from the company, so two rows made from
    // the same company can differ here.
    row["updated_at"] = instantText(platform::Clock::nowUtc());
    return row;
}

AppUser appUserFromCompanyUserProfile(const Json &row)
{
    // A missing role is an error and not a default, because AppUser starts out as a driver and
    // would otherwise hide the problem.
    const std::optional<UserRole> role = parseRole(column(row, "role"));
    if (!role)
        throw platform::StateError(
            QStringLiteral("company_user_profiles.role is missing or invalid."));
    AppUser user;
    user.role = *role;
    user.id = idText(column(row, "user_id"));
    user.companyId = idText(column(row, "company_id"));
    // Either id missing is enough to fail, and the message names both whichever one it was.
    if (user.id.isEmpty() || user.companyId.isEmpty())
        throw platform::StateError(
            QStringLiteral("company_user_profiles is missing user_id/company_id."));
    user.displayName = textOr(row, "display_name");
    user.email = textOr(row, "email");
    user.accountOwner = StrictColumns::tolerantBool(row, "account_owner", false);
    // The office role implies access whatever the column says: office with false gives true,
    // driver with true gives true, and only a driver without the flag gives false.
    // CompanyMembership::fromAppUser() applies the same rule for users built elsewhere.
    user.officeAccess
        = StrictColumns::tolerantBool(row, "office_access", false) || user.role == UserRole::office;
    user.isActive = StrictColumns::tolerantBool(row, "active", true);
    // Prefers the profile's own creation time and turns to the row's created_at when that is null.
    // The choice is between column names, so both go through the same parsing below.
    const char *createdAtColumn
        = column(row, "profile_created_at").is_null() ? "created_at" : "profile_created_at";
    user.createdAt = StrictColumns::instantOrNow(row, createdAtColumn);
    user.phone = textOrNull(row, "phone");
    user.employeeId = textOrNull(row, "employee_id");
    user.licenceNumber = textOrNull(row, "licence_number");
    user.licenceExpiry = StrictColumns::tolerantDate(row, "licence_expiry");
    user.emergencyContactName = textOrNull(row, "emergency_contact_name");
    user.emergencyContactPhone = textOrNull(row, "emergency_contact_phone");
    user.photoUrl = textOrNull(row, "photo_url");
    user.profileNotes = textOrNull(row, "profile_notes");
    user.homeDepotId = optionalId(row, "home_depot_id");
    user.loginUsername = textOrNull(row, "login_username");
    // Unlike the role, an unknown employment type does not fail; it becomes fullTime.
    user.employmentType = employmentTypeFromWire(textOrNull(row, "employment_type"));
    // No fallback number here or for the holiday hours: an absent value stays empty, which keeps
    // "not set" apart from 0 hours.
    user.contractedHoursPerWeek = StrictColumns::tolerantDouble(row, "contracted_hours_per_week");
    user.annualHolidayEntitlementHours
        = StrictColumns::tolerantDouble(row, "annual_holiday_entitlement_hours");
    user.skipLateNotifications = StrictColumns::tolerantBool(row, "skip_late_notifications", false);
    return user;
}

// Ids are not checked here as they are for companies and users, so a caller that needs an id or
// company id must test for an empty one.
DriverInvite driverInviteFromRow(const Json &row)
{
    DriverInvite invite;
    invite.id = idText(column(row, "id"));
    invite.companyId = idText(column(row, "company_id"));
    invite.email = textOr(row, "email");
    invite.displayName = textOr(row, "display_name");
    invite.code = textOr(row, "code");
    invite.isActive = StrictColumns::tolerantBool(row, "is_active", true);
    invite.createdAt = StrictColumns::instantOrNow(row, "created_at");
    invite.acceptedBy = optionalId(row, "accepted_by");
    invite.acceptedAt = StrictColumns::tolerantInstant(row, "accepted_at");
    invite.expiresAt = StrictColumns::tolerantInstant(row, "expires_at");
    // Kept as text and not passed through parseRole(), so an unfamiliar role is carried along
    // unchanged; only an absent one becomes "driver".
    invite.membershipRole = optionalId(row, "membership_role").value_or(QStringLiteral("driver"));
    return invite;
}

// Reports a bad role as an empty result and leaves it to the caller whether that is an error, as
// it is for a user profile.
std::optional<UserRole> parseRole(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    // A value that is not a string is turned into text first, so a number such as 5 becomes "5"
    // and simply matches no role instead of throwing on the conversion.
    const QString text = value.is_string() ? value.get<QString>() : platform::json::textForm(value);
    // Lower-casing makes "Office" match "office", while " office" keeps its space and matches
    // nothing.
    return userRoleFromWire(text.toLower());
}

} // namespace SupabaseRowMappers
