#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

// The office accounts recently used on this device, for the sign-in screen to offer: the
// addresses (trimmed, lower-cased, newest first, at most five) in the preferences and each
// address's password only in the secure store. Talks to no backend.
class OfficeSavedLoginStore
{
public:
    static inline const QString emailsKey = QStringLiteral("plimsorra_office_saved_login_emails");
    static inline const QString rememberKey = QStringLiteral("plimsorra_remember_office_login");
    static constexpr int maxSavedLogins = 5;

    // Never fails: an unreadable entry is an empty list.
    QCoro::Task<QStringList> listSavedEmails();
    // The saved e-mails the sign-in screen may offer, in the same order: an address whose
    // password the secure store fails to read is left out, since choosing it could not sign in.
    // One that has no password stays (choosing it fills the address). Never fails.
    QCoro::Task<QStringList> listOfferableEmails();
    QCoro::Task<> saveLogin(QString email, QString password);
    QCoro::Task<> removeLogin(QString email);
    QCoro::Task<std::optional<QString>> getPassword(QString email);
    // True until set otherwise.
    QCoro::Task<bool> isRememberOfficeLoginEnabled();
    QCoro::Task<> setRememberOfficeLoginEnabled(bool enabled);

    static QString _passwordKey(const QString &email);

private:
    static QStringList readSavedEmails();
};
