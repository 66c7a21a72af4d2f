/*
 * Answers who is acting and for which workplace by asking the session anew on each call. The
 * lookups build on one another: the role guards start from requireProfile, and actsFor turns
 * requiredCompanyId's exception into a plain no. Missing users, wrong roles and missing workplaces
 * surface as StateError from the require functions.
 */
#include "backend/company_scope.h"

#include "app/session_state.h"
#include "backend/demo_mode.h"
#include "platform/errors/errors.h"

CompanyScope::CompanyScope() = default;

CompanyScope::CompanyScope(const SessionState &session)
    : m_session(&session)
{ }

const SessionState &CompanyScope::session() const
{
    return m_session ? *m_session : SessionState::instance();
}

std::optional<AppUser> CompanyScope::currentProfile() const
{
    return session().currentUser();
}

AppUser CompanyScope::requireProfile() const
{
    std::optional<AppUser> user = session().currentUser();
    if (!user)
        throw platform::StateError(
            QStringLiteral("No authenticated PlimSorra user profile is available."));
    // The optional is this call's own copy, so moving out of it leaves the session's user
    // untouched.
    return std::move(*user);
}

QString CompanyScope::currentDriverId() const
{
    if (std::optional<AppUser> user = session().currentUser())
        return user->id;
    // Tested after the session, so a user signed in during the demo acts under their own id, not
    // the mock one.
    if (DemoMode::isActive())
        return mockDriverId;
    // Reached with nobody signed in and no demo, so it ends in requireProfile's StateError.
    return requireProfile().id;
}

AppUser CompanyScope::requireOfficeProfile() const
{
    AppUser user = requireProfile();
    if (user.role != UserRole::office)
        throw platform::StateError(QStringLiteral("Office access is required for this operation."));
    return user;
}

AppUser CompanyScope::requireDriverProfile() const
{
    AppUser user = requireProfile();
    if (user.role != UserRole::driver)
        throw platform::StateError(QStringLiteral("Driver access is required for this operation."));
    return user;
}

QString CompanyScope::requiredCompanyId() const
{
    // An active membership decides on its own: its empty id does not fall back to the user's.
    QString companyId;
    if (const std::optional<CompanyMembership> membership = session().activeMembership())
        companyId = membership->companyId;
    else if (const std::optional<AppUser> user = session().currentUser())
        companyId = user->companyId;
    if (companyId.isEmpty())
        throw platform::StateError(QStringLiteral("No active workplace selected."));
    return companyId;
}

bool CompanyScope::actsFor(const QString &userId, const QString &companyId) const
{
    const std::optional<AppUser> user = session().currentUser();
    // An empty id is refused before the comparison, so a record with an empty owner cannot match a
    // user whose id is empty too.
    if (!user || user->id.isEmpty() || user->id != userId)
        return false;
    try {
        // With an active membership in A and a user record naming B, a record for B gives false.
        return requiredCompanyId() == companyId;
    } catch (const platform::StateError &) {
        return false;
    }
}
