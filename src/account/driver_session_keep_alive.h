#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The last driver login that succeeded on this device, kept so that a session the backend ends
// on its own can be re-opened without throwing the driver out mid-shift. The identifier lives in
// the preferences, the password only in the secure store. Nothing here ever fails: a store that
// cannot be used simply means no login is remembered.
class DriverSessionKeepAlive
{
public:
    struct DriverLogin
    {
        QString identifier;
        QString password;

        bool operator==(const DriverLogin &) const = default;
    };

    static inline const QString identifierKey
        = QStringLiteral("plimsorra_driver_keepalive_identifier");
    static inline const QString passwordKey = QStringLiteral("plimsorra_driver_keepalive_password");
    static inline const QString mockSessionEmailKey
        = QStringLiteral("plimsorra_mock_session_email");

    // Stores nothing unless both the trimmed identifier and the password are non-empty, so an
    // earlier remembered login stays in place.
    QCoro::Task<> rememberDriverLogin(QString identifier, QString password);
    // Both entries present and non-empty, else null.
    QCoro::Task<std::optional<DriverLogin>> readDriverLogin();
    QCoro::Task<> clearDriverLogin();
    QCoro::Task<> clearMockSession();
    QCoro::Task<> clearAll();
};
