/*
 * Turns the two onboarding records into JSON text and back, each kind under its own preferences
 * key, so a save replaces the earlier record of that kind. Loading passes two gates:
 * readStoredObject wants text that parses to an object, then fromJson wants usable fields. Failing
 * either one answers none and leaves the stored text where it is. clearMatchingEmail builds on the
 * loads, so it removes only records that can still be read.
 */
#include "account/pending_auth_onboarding_store.h"

#include "platform/registry/platform_services.h"

namespace {
// The registered store, for calls that complete at once. Coroutines here must not hold the
// registry's shared pointer as a temporary: g++ 12 destroys such temporaries twice.
platform::PreferencesStore &onboardingPreferences()
{
    return *platform::PlatformServices::preferences();
}
} // namespace

namespace {

// A key that is missing or null reads as empty text; any other kind spoils the record.
bool readText(const Json &json, const char *key, QString &out)
{
    const auto it = json.find(key);
    if (it == json.end() || it->is_null()) {
        out.clear();
        return true;
    }
    // On false, out keeps what it held; both fromJson functions then discard the partly filled
    // record.
    if (!it->is_string())
        return false;
    out = it->get<QString>();
    return true;
}

std::optional<Json> readStoredObject(const QString &key)
{
    // Covers the store and the parser alike, so a failing read and malformed text both end as no
    // record.
    try {
        const std::optional<QString> stored = onboardingPreferences().getString(key);
        if (!stored || stored->isEmpty())
            return std::nullopt;
        Json decoded = platform::json::parse(*stored);
        if (!decoded.is_object())
            return std::nullopt;
        return decoded;
    } catch (...) {
        return std::nullopt;
    }
}

// Used only for comparing; the records keep the address as it was given to them.
QString onboardingNormalizedEmail(const QString &email)
{
    return email.trimmed().toLower();
}

} // namespace

// The keys must stay the same as those fromJson reads: a required one renamed on one side only
// would read as empty there and void the record.
Json PendingOfficeOnboarding::toJson() const
{
    Json json = Json::object();
    json["email"] = email;
    json["companyName"] = companyName;
    json["displayName"] = displayName;
    return json;
}

std::optional<PendingOfficeOnboarding> PendingOfficeOnboarding::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    PendingOfficeOnboarding record;
    if (!readText(json, "email", record.email) || !readText(json, "companyName", record.companyName)
        || !readText(json, "displayName", record.displayName))
        return std::nullopt;
    // Missing and null fields became empty text above, so this catches them too. The display name
    // is not tested: a record without one is valid, while one that holds a number there was
    // already refused.
    if (record.email.isEmpty() || record.companyName.isEmpty())
        return std::nullopt;
    return record;
}

Json PendingDriverOnboarding::toJson() const
{
    Json json = Json::object();
    json["email"] = email;
    json["inviteCode"] = inviteCode;
    json["displayName"] = displayName;
    return json;
}

std::optional<PendingDriverOnboarding> PendingDriverOnboarding::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    PendingDriverOnboarding record;
    if (!readText(json, "email", record.email) || !readText(json, "inviteCode", record.inviteCode)
        || !readText(json, "displayName", record.displayName))
        return std::nullopt;
    // Without a code there is nothing to redeem, whereas a missing name is fine, since the auth
    // service skips saving a blank one.
    if (record.email.isEmpty() || record.inviteCode.isEmpty())
        return std::nullopt;
    return record;
}

QCoro::Task<> PendingAuthOnboardingStore::saveOffice(PendingOfficeOnboarding record)
{
    onboardingPreferences().setString(officeKey, platform::json::dumpString(record.toJson()));
    // Nothing suspends here, so the write is done before this point; if it throws, the caller sees
    // that on awaiting the task.
    co_return;
}

QCoro::Task<std::optional<PendingOfficeOnboarding>> PendingAuthOnboardingStore::loadOffice()
{
    const std::optional<Json> stored = readStoredObject(officeKey);
    if (!stored)
        co_return std::nullopt;
    co_return PendingOfficeOnboarding::fromJson(*stored);
}

QCoro::Task<> PendingAuthOnboardingStore::clearOffice()
{
    onboardingPreferences().remove(officeKey);
    co_return;
}

QCoro::Task<> PendingAuthOnboardingStore::saveDriver(PendingDriverOnboarding record)
{
    onboardingPreferences().setString(driverKey, platform::json::dumpString(record.toJson()));
    co_return;
}

QCoro::Task<std::optional<PendingDriverOnboarding>> PendingAuthOnboardingStore::loadDriver()
{
    const std::optional<Json> stored = readStoredObject(driverKey);
    if (!stored)
        co_return std::nullopt;
    co_return PendingDriverOnboarding::fromJson(*stored);
}

QCoro::Task<> PendingAuthOnboardingStore::clearDriver()
{
    onboardingPreferences().remove(driverKey);
    co_return;
}

QCoro::Task<> PendingAuthOnboardingStore::clearMatchingEmail(QString email)
{
    const QString e = onboardingNormalizedEmail(email);
    // Needed because a stored e-mail of spaces alone passes fromJson and also normalises to empty
    // text, which a blank argument would match.
    if (e.isEmpty())
        co_return;
    const std::optional<PendingOfficeOnboarding> office = co_await loadOffice();
    if (office && onboardingNormalizedEmail(office->email) == e)
        co_await clearOffice();
    // Checked whatever became of the office record, since one address can have both kinds pending.
    const std::optional<PendingDriverOnboarding> driver = co_await loadDriver();
    if (driver && onboardingNormalizedEmail(driver->email) == e)
        co_await clearDriver();
}
