#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "account/session_bootstrap_sink.h"
#include "localbackend/local_backend.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "platform/time/date_time.h"
#include "support/backend/local_backend_fixture.h"
#include "workplace/membership_session_bootstrap.h"

namespace testsupport {

// Settles a bootstrap the way the session does for what the auth service relies on: no active
// membership blocks, one is activated, several wait for a choice. Registered while it lives.
class RecordingSessionSink final : public SessionBootstrapSink
{
public:
    RecordingSessionSink() { SessionBootstrapSink::setInstance(this); }
    ~RecordingSessionSink() override { SessionBootstrapSink::setInstance(nullptr); }
    RecordingSessionSink(const RecordingSessionSink &) = delete;
    RecordingSessionSink &operator=(const RecordingSessionSink &) = delete;

    void applySessionBootstrap(const MembershipSessionBootstrap &bootstrap) override
    {
        applied.append(bootstrap);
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
    bool isBlocked() const override { return m_blocked.has_value(); }
    QString blockedMessage() const override { return m_blocked.value_or(QString()); }
    std::optional<AppUser> currentUser() const override { return m_user; }

    QList<MembershipSessionBootstrap> applied;
    // When set, every bootstrap is blocked with this message, which may be blank.
    std::optional<QString> refusal;

private:
    std::optional<AppUser> m_user;
    std::optional<QString> m_blocked;
};

// The id of an auth account, whether or not it is confirmed.
inline QString authUserIdForEmail(localbackend::LocalBackend &backend, const QString &email)
{
    const Json users = backend.snapshot()["auth"]["users"];
    for (const Json &user : users) {
        if (platform::json::stringAt(user, "email").compare(email, Qt::CaseInsensitive) == 0)
            return platform::json::stringAt(user, "id");
    }
    return {};
}

} // namespace testsupport
