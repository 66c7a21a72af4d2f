/*
 * Keeps the recent office addresses as one JSON array in the preferences and a separate secure
 * entry for each password, the two tied together by the normalised address. Every read of the list
 * goes through readSavedEmails, which hides damaged data. saveLogin and removeLogin read the list,
 * change it and write it back whole, and they let a failing store throw to the caller.
 */
#include "account/office_saved_login_store.h"

#include "platform/json/json.h"
#include "platform/json/text_form.h"
#include "platform/registry/platform_services.h"

namespace {
// The registered store, for calls that complete at once. Coroutines here must not hold the
// registry's shared pointer as a temporary: g++ 12 destroys such temporaries twice.
platform::PreferencesStore &savedLoginPreferences()
{
    return *platform::PlatformServices::preferences();
}
} // namespace

namespace {
QString normalizedEmail(const QString &email)
{
    return email.trimmed().toLower();
}
} // namespace

QStringList OfficeSavedLoginStore::readSavedEmails()
{
    QStringList emails;
    try {
        const std::optional<QString> stored = savedLoginPreferences().getString(emailsKey);
        if (!stored || stored->isEmpty())
            return emails;
        const Json decoded = platform::json::parse(*stored);
        if (!decoded.is_array())
            return emails;
        for (const Json &element : decoded) {
            // Normalised again on reading, because saveLogin and removeLogin compare with
            // normalised text and would otherwise miss an entry stored in another form.
            const QString email = normalizedEmail(platform::json::textForm(element));
            if (!email.isEmpty())
                emails.append(email);
        }
    } catch (...) {
        // Drops what was gathered before the failure, so a list is either read whole or counts as
        // empty.
        emails.clear();
    }
    return emails;
}

QCoro::Task<QStringList> OfficeSavedLoginStore::listSavedEmails()
{
    co_return readSavedEmails();
}

QCoro::Task<QStringList> OfficeSavedLoginStore::listOfferableEmails()
{
    QStringList offerable;
    const QStringList emails = readSavedEmails();
    if (emails.isEmpty())
        co_return offerable;
    const auto secure = platform::PlatformServices::secureStore();
    for (const QString &email : emails) {
        bool readable = true;
        try {
            // The value itself is ignored: only a throw marks the address as unreadable, and an
            // answer of none does not.
            [[maybe_unused]] const std::optional<QString> password
                = co_await secure->read(_passwordKey(email));
        } catch (const std::exception &) {
            readable = false;
        }
        if (readable)
            offerable.append(email);
    }
    co_return offerable;
}

QCoro::Task<> OfficeSavedLoginStore::saveLogin(QString email, QString password)
{
    const QString e = normalizedEmail(email);
    if (e.isEmpty() || password.isEmpty())
        co_return;
    // The address being saved leads and its older entry is skipped, so saving again moves it to
    // the front. With a, b, c, d, e stored, saving c gives c, a, b, d, e and drops nothing; saving
    // f gives f, a, b, c, d and drops e.
    QStringList emails{e};
    for (const QString &saved : readSavedEmails()) {
        if (saved != e)
            emails.append(saved);
    }
    // An address that falls off the list takes its password with it, so no secret outlives
    // the entry that could ever offer it.
    const QStringList dropped = emails.mid(maxSavedLogins);
    emails = emails.mid(0, maxSavedLogins);
    // The password first: when the secure store refuses it, no address is listed that could
    // not sign in.
    const auto secure = platform::PlatformServices::secureStore();
    co_await secure->write(_passwordKey(e), password);
    savedLoginPreferences().setString(
        emailsKey, platform::json::dumpString(platform::json::fromStringList(emails)));
    for (const QString &old : dropped) {
        // A stored list that holds an address twice can have one copy past the cut and one before
        // it; the password must then stay.
        if (!emails.contains(old))
            co_await secure->remove(_passwordKey(old));
    }
}

QCoro::Task<> OfficeSavedLoginStore::removeLogin(QString email)
{
    const QString e = normalizedEmail(email);
    if (e.isEmpty())
        co_return;
    QStringList emails = readSavedEmails();
    emails.removeAll(e);
    const auto preferences = platform::PlatformServices::preferences();
    if (emails.isEmpty())
        preferences->remove(emailsKey);
    else
        preferences->setString(emailsKey,
                               platform::json::dumpString(platform::json::fromStringList(emails)));
    // The list is rewritten before this step, so if the secure store throws here the address is
    // already no longer offered.
    const auto secure = platform::PlatformServices::secureStore();
    co_await secure->remove(_passwordKey(e));
}

QCoro::Task<std::optional<QString>> OfficeSavedLoginStore::getPassword(QString email)
{
    // A blank address would otherwise look up the bare key prefix. A failing read further down is
    // not caught and reaches the caller, unlike in listOfferableEmails.
    if (email.trimmed().isEmpty())
        co_return std::nullopt;
    const auto secure = platform::PlatformServices::secureStore();
    std::optional<QString> password = co_await secure->read(_passwordKey(email));
    co_return password;
}

QCoro::Task<bool> OfficeSavedLoginStore::isRememberOfficeLoginEnabled()
{
    co_return savedLoginPreferences().getBool(rememberKey).value_or(true);
}

QCoro::Task<> OfficeSavedLoginStore::setRememberOfficeLoginEnabled(bool enabled)
{
    savedLoginPreferences().setBool(rememberKey, enabled);
    co_return;
}

QString OfficeSavedLoginStore::_passwordKey(const QString &email)
{
    return QStringLiteral("plimsorra_office_login_pw_") + normalizedEmail(email);
}
