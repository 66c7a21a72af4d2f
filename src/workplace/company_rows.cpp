#include "workplace/company_rows.h"

#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"
#include "platform/time/clock.h"

namespace SupabaseRowMappers {

namespace {

int companyIntOr(const Json &row, const char *name, int fallback)
{
    const std::optional<qint64> value = parseInt(column(row, name));
    return value ? static_cast<int>(*value) : fallback;
}

bool companyBoolOr(const Json &row, const char *name, bool fallback)
{
    return parseBool(column(row, name), fallback);
}

} // namespace

Company companyFromRow(const Json &row)
{
    Company company;
    company.id = idText(column(row, "id"));
    if (company.id.isEmpty())
        throw platform::StateError(QStringLiteral("Company id is missing."));
    company.name = textOr(row, "name");
    company.ownerId = idText(column(row, "owner_id"));
    company.createdAt = requireTimestamptz(column(row, "created_at"));
    company.timezone = textOrNull(row, "timezone").value_or(QStringLiteral("Europe/London"));
    company.attendanceEnabled = companyBoolOr(row, "attendance_enabled", true);
    company.defaultAttendanceGraceMinutes
        = companyIntOr(row, "default_attendance_grace_minutes", 5);
    company.manualCheckInEnabled = companyBoolOr(row, "manual_check_in_enabled", true);
    company.requireLocationForManualCheckIn
        = companyBoolOr(row, "require_location_for_manual_check_in", true);
    company.requireLocationForManualCheckOut
        = companyBoolOr(row, "require_location_for_manual_check_out", true);
    company.missedShiftThresholdMinutes = companyIntOr(row, "missed_shift_threshold_minutes", 120);
    company.requireWalkaroundForShift = companyBoolOr(row, "require_walkaround_for_shift", false);
    company.walkaroundGraceMinutes = companyIntOr(row, "walkaround_grace_minutes", 30);
    company.attendanceAlertRecipientIds
        = parseUuidList(column(row, "attendance_alert_recipient_ids"));
    company.enableInAppAlerts = companyBoolOr(row, "enable_in_app_alerts", true);
    company.enablePushAlerts = companyBoolOr(row, "enable_push_alerts", false);
    company.enableEmailAlerts = companyBoolOr(row, "enable_email_alerts", false);
    company.geofenceEnabled = companyBoolOr(row, "geofence_enabled", true);
    company.earlyArrivalWindowMinutes = companyIntOr(row, "early_arrival_window_minutes", 30);
    company.checkOutBehaviour = checkOutBehaviourFromString(textOrNull(row, "check_out_behaviour"));
    company.autoOutOfServiceOnCriticalDefect
        = companyBoolOr(row, "auto_out_of_service_on_critical_defect", false);
    company.requireEndMileage = companyBoolOr(row, "require_end_mileage", false);
    company.enableDriverFuelChecks = companyBoolOr(row, "enable_driver_fuel_checks", true);
    company.enableTyreTreadDepthChecks
        = companyBoolOr(row, "enable_tyre_tread_depth_checks", false);
    company.requireTyreTreadDepthOnWalkaround
        = companyBoolOr(row, "require_tyre_tread_depth_on_walkaround", false);
    company.enableEndOfUseSweepingMopping
        = companyBoolOr(row, "enable_end_of_use_sweeping_mopping", false);
    company.driverRotaVisibilityDays = companyIntOr(row, "driver_rota_visibility_days", 14);
    company.dashboardSections
        = OfficeDashboardSectionPrefs::fromJson(column(row, "office_dashboard_sections"));
    return company;
}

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
    row["attendance_alert_recipient_ids"]
        = platform::json::fromStringList(company.attendanceAlertRecipientIds);
    row["enable_in_app_alerts"] = company.enableInAppAlerts;
    row["enable_push_alerts"] = company.enablePushAlerts;
    row["enable_email_alerts"] = company.enableEmailAlerts;
    row["geofence_enabled"] = company.geofenceEnabled;
    row["early_arrival_window_minutes"] = company.earlyArrivalWindowMinutes;
    row["check_out_behaviour"] = checkOutBehaviourName(company.checkOutBehaviour);
    row["auto_out_of_service_on_critical_defect"] = company.autoOutOfServiceOnCriticalDefect;
    row["require_end_mileage"] = company.requireEndMileage;
    row["enable_driver_fuel_checks"] = company.enableDriverFuelChecks;
    row["enable_tyre_tread_depth_checks"] = company.enableTyreTreadDepthChecks;
    row["require_tyre_tread_depth_on_walkaround"] = company.requireTyreTreadDepthOnWalkaround;
    row["enable_end_of_use_sweeping_mopping"] = company.enableEndOfUseSweepingMopping;
    row["driver_rota_visibility_days"] = company.driverRotaVisibilityDays;
    row["office_dashboard_sections"] = company.dashboardSections.toJson();
    row["updated_at"] = instantText(platform::Clock::nowUtc());
    return row;
}

AppUser appUserFromCompanyUserProfile(const Json &row)
{
    const std::optional<UserRole> role = parseRole(column(row, "role"));
    if (!role)
        throw platform::StateError(
            QStringLiteral("company_user_profiles.role is missing or invalid."));
    AppUser user;
    user.role = *role;
    user.id = idText(column(row, "user_id"));
    user.companyId = idText(column(row, "company_id"));
    if (user.id.isEmpty() || user.companyId.isEmpty())
        throw platform::StateError(
            QStringLiteral("company_user_profiles is missing user_id/company_id."));
    user.displayName = textOr(row, "display_name");
    user.email = textOr(row, "email");
    user.accountOwner = companyBoolOr(row, "account_owner", false);
    user.officeAccess = companyBoolOr(row, "office_access", false) || user.role == UserRole::office;
    user.isActive = companyBoolOr(row, "active", true);
    const Json &profileCreatedAt = column(row, "profile_created_at");
    user.createdAt = requireTimestamptz(profileCreatedAt.is_null() ? column(row, "created_at")
                                                                   : profileCreatedAt);
    user.phone = textOrNull(row, "phone");
    user.employeeId = textOrNull(row, "employee_id");
    user.licenceNumber = textOrNull(row, "licence_number");
    user.licenceExpiry = parseDate(column(row, "licence_expiry"));
    user.emergencyContactName = textOrNull(row, "emergency_contact_name");
    user.emergencyContactPhone = textOrNull(row, "emergency_contact_phone");
    user.photoUrl = textOrNull(row, "photo_url");
    user.profileNotes = textOrNull(row, "profile_notes");
    user.homeDepotId = optionalId(row, "home_depot_id");
    user.loginUsername = textOrNull(row, "login_username");
    user.employmentType = employmentTypeFromWire(textOrNull(row, "employment_type"));
    user.contractedHoursPerWeek = parseDouble(column(row, "contracted_hours_per_week"));
    user.annualHolidayEntitlementHours
        = parseDouble(column(row, "annual_holiday_entitlement_hours"));
    user.skipLateNotifications = companyBoolOr(row, "skip_late_notifications", false);
    return user;
}

DriverInvite driverInviteFromRow(const Json &row)
{
    DriverInvite invite;
    invite.id = idText(column(row, "id"));
    invite.companyId = idText(column(row, "company_id"));
    invite.email = textOr(row, "email");
    invite.displayName = textOr(row, "display_name");
    invite.code = textOr(row, "code");
    invite.isActive = companyBoolOr(row, "is_active", true);
    invite.createdAt = requireTimestamptz(column(row, "created_at"));
    invite.acceptedBy = optionalId(row, "accepted_by");
    invite.acceptedAt = parseTimestamptz(column(row, "accepted_at"));
    invite.expiresAt = parseTimestamptz(column(row, "expires_at"));
    invite.membershipRole = optionalId(row, "membership_role").value_or(QStringLiteral("driver"));
    return invite;
}

std::optional<UserRole> parseRole(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    const QString text = value.is_string() ? value.get<QString>() : platform::json::textForm(value);
    return userRoleFromWire(text.toLower());
}

} // namespace SupabaseRowMappers
