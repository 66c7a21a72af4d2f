/*
 * Takes the session's place as the receiver of bootstraps, so a test can see what was handed over
 * and where it led. Each bootstrap is recorded, then settled as a user, a blocked message or
 * neither. The account lookup reads the backend's snapshot, so it needs no sign-in.
 */
#include "support/backend/auth_test_support.h"

#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace testsupport {

RecordingSessionSink::RecordingSessionSink()
{
    SessionBootstrapSink::setInstance(this);
}

RecordingSessionSink::~RecordingSessionSink()
{
    SessionBootstrapSink::setInstance(nullptr);
}

void RecordingSessionSink::applySessionBootstrap(const MembershipSessionBootstrap &bootstrap)
{
    applied.append(bootstrap);
    // Both are cleared first so that nothing of an earlier bootstrap survives. With two active
    // memberships neither is set again: currentUser() is empty and isBlocked() is false.
    m_user.reset();
    m_blocked.reset();
    if (refusal) {
        m_blocked = *refusal;
        return;
    }
    QList<CompanyMembership> active;
    for (const CompanyMembership &membership : bootstrap.memberships) {
        if (membership.isActive)
            active.append(membership);
    }
    if (active.isEmpty())
        m_blocked = QStringLiteral("No PlimSorra company membership exists for this account.");
    else if (active.size() == 1)
        m_user = bootstrap.toAppUser(active.first());
}

bool RecordingSessionSink::isBlocked() const
{
    return m_blocked.has_value();
}

QString RecordingSessionSink::blockedMessage() const
{
    return m_blocked.value_or(QString());
}

std::optional<AppUser> RecordingSessionSink::currentUser() const
{
    return m_user;
}

QString authUserIdForEmail(localbackend::LocalBackend &backend, const QString &email)
{
    const Json users = backend.snapshot()["auth"]["users"];
    for (const Json &user : users) {
        if (platform::json::stringAt(user, "email").compare(email, Qt::CaseInsensitive) == 0)
            return platform::json::stringAt(user, "id");
    }
    return {};
}

} // namespace testsupport
