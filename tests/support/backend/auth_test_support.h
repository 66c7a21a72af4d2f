#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "account/session_bootstrap_sink.h"
#include "workplace/membership_session_bootstrap.h"

namespace localbackend {
class LocalBackend;
}

namespace testsupport {

// Settles a bootstrap the way the session does for what the auth service relies on: no active
// membership blocks, one is activated, several wait for a choice. Registered while it lives.
class RecordingSessionSink final : public SessionBootstrapSink
{
public:
    RecordingSessionSink();
    ~RecordingSessionSink() override;
    RecordingSessionSink(const RecordingSessionSink &) = delete;
    RecordingSessionSink &operator=(const RecordingSessionSink &) = delete;

    void applySessionBootstrap(const MembershipSessionBootstrap &bootstrap) override;
    bool isBlocked() const override;
    QString blockedMessage() const override;
    std::optional<AppUser> currentUser() const override;

    QList<MembershipSessionBootstrap> applied;
    // When set, every bootstrap is blocked with this message, which may be blank.
    std::optional<QString> refusal;

private:
    std::optional<AppUser> m_user;
    std::optional<QString> m_blocked;
};

// The id of an auth account, whether or not it is confirmed.
QString authUserIdForEmail(localbackend::LocalBackend &backend, const QString &email);

} // namespace testsupport
