/*
 * Turns backend JSON rows into the records a session starts from. One reader takes a membership
 * row, with the company's name nested in it, and throws when the fields that identify the
 * membership are unusable, while other columns fall back to defaults. The other joins a profile
 * row to a user id and a list of memberships the caller has already read. Neither makes a backend
 * call, so both depend on the row they are given.
 */
#include "workplace/membership_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"
#include "workplace/company_rows.h"

namespace SupabaseRowMappers {

CompanyMembership membershipFromRow(const Json &row)
{
    const std::optional<UserRole> role = parseRole(column(row, "role"));
    if (!role)
        throw platform::StateError(QStringLiteral("Membership role is missing or invalid."));
    CompanyMembership membership;
    membership.role = *role;
    membership.companyId = idText(column(row, "company_id"));
    if (membership.companyId.isEmpty())
        throw platform::StateError(QStringLiteral("Membership company_id is missing."));
    membership.id = idText(column(row, "id"));
    if (membership.id.isEmpty())
        throw platform::StateError(QStringLiteral("Membership id is missing."));
    // The id stands in as the name from the start, and is replaced only when the row embeds a
    // company object whose name is neither null nor empty text. The name is therefore never blank.
    membership.companyName = membership.companyId;
    const Json &company = column(row, "companies");
    if (company.is_object()) {
        const Json &name = column(company, "name");
        if (!name.is_null()) {
            const QString text = platform::json::textForm(name);
            if (!text.isEmpty())
                membership.companyName = text;
        }
    }
    membership.isActive = StrictColumns::tolerantBool(row, "is_active", true);
    membership.isAccountOwner = StrictColumns::tolerantBool(row, "is_account_owner", false);
    // The office role gives office access by itself, so the column matters only for the other
    // roles: an office row with office_access false still ends up true.
    membership.officeAccess = StrictColumns::tolerantBool(row, "office_access", false)
        || membership.role == UserRole::office;
    membership.joinedAt = StrictColumns::instantOrNow(row, "created_at");
    return membership;
}

MembershipSessionBootstrap sessionBootstrapFromProfileRow(const QString &userId,
                                                          const Json &profileRow,
                                                          QList<CompanyMembership> memberships)
{
    MembershipSessionBootstrap bootstrap;
    bootstrap.userId = userId;
    // These two fields are plain strings, so a null column becomes empty text. The optional fields
    // below keep null apart from empty.
    bootstrap.displayName = textOrNull(profileRow, "display_name").value_or(QString());
    bootstrap.email = textOrNull(profileRow, "email").value_or(QString());
    bootstrap.memberships = std::move(memberships);
    bootstrap.phone = textOrNull(profileRow, "phone");
    bootstrap.employeeId = textOrNull(profileRow, "employee_id");
    bootstrap.licenceNumber = textOrNull(profileRow, "licence_number");
    bootstrap.licenceExpiry = StrictColumns::tolerantDate(profileRow, "licence_expiry");
    bootstrap.emergencyContactName = textOrNull(profileRow, "emergency_contact_name");
    bootstrap.emergencyContactPhone = textOrNull(profileRow, "emergency_contact_phone");
    bootstrap.photoUrl = textOrNull(profileRow, "photo_url");
    bootstrap.profileNotes = textOrNull(profileRow, "profile_notes");
    // A null leaves homeDepotId unset. Other values are converted to text, unlike the textOrNull
    // columns, which must already hold text.
    const Json &homeDepot = column(profileRow, "home_depot_id");
    if (!homeDepot.is_null())
        bootstrap.homeDepotId = platform::json::textForm(homeDepot);
    bootstrap.createdAt = StrictColumns::tolerantInstant(profileRow, "created_at");
    bootstrap.loginUsername = textOrNull(profileRow, "login_username");
    // Only a string is read as such; null and values of another kind are handed on as nullopt,
    // which leaves the choice of type to employmentTypeFromWire.
    const Json &employment = column(profileRow, "employment_type");
    bootstrap.employmentType = employmentTypeFromWire(
        employment.is_string() ? std::optional<QString>(employment.get<QString>()) : std::nullopt);
    bootstrap.contractedHoursPerWeek
        = StrictColumns::tolerantDouble(profileRow, "contracted_hours_per_week");
    bootstrap.annualHolidayEntitlementHours
        = StrictColumns::tolerantDouble(profileRow, "annual_holiday_entitlement_hours");
    return bootstrap;
}

} // namespace SupabaseRowMappers
