#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The last text typed into the sign-in field (an e-mail or a driver username).
class LoginPreferencesStore
{
public:
    static inline const QString lastEmailKey = QStringLiteral("plimsorra_last_login_email");

    QCoro::Task<std::optional<QString>> getLastEmail();
    // A blank value never erases the last identifier.
    QCoro::Task<> saveLastEmail(QString value);
};
