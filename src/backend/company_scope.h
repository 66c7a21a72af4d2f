#pragma once

#include <QString>
#include <optional>

#include "workplace/app_user.h"

class SessionState;

// The active workplace and the caller, read from the session at the moment of each call: a
// repository built before a workplace switch acts on the workplace active when it runs. Holds
// no copy of anything; cheap to make, copy and drop.
class CompanyScope
{
public:
    static inline const QString mockDriverId = QStringLiteral("mock-driver-user");

    // Over the process-wide session (looked up on every call).
    CompanyScope();
    // Over the given session, which must outlive the scope.
    explicit CompanyScope(const SessionState &session);

    std::optional<AppUser> currentProfile() const;
    AppUser requireProfile() const;
    // Test the role the session gave the current user, not its office-access flag.
    AppUser requireOfficeProfile() const;
    AppUser requireDriverProfile() const;
    // The driver a driver-side action acts for: the signed-in user. Only the demo, which may
    // run its driver screens with nobody signed in, stands in the fixed mock driver; otherwise
    // nobody signed in fails as requireProfile does.
    QString currentDriverId() const;
    // The active membership's company id, else the current user's; never empty.
    QString requiredCompanyId() const;
    // Whether the session still acts for this user in this workplace: what an offline queue
    // checks before sending a record under its owner.
    bool actsFor(const QString &userId, const QString &companyId) const;

private:
    const SessionState &session() const;

    const SessionState *m_session = nullptr; // null: the process-wide session
};
