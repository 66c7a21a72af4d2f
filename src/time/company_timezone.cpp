/*
 * Offers a fixed list of zones but judges ids against the whole time-zone database, so an id can
 * be valid without being listed. validate and dropdownValue both rest on isRecognized, and
 * selectableIds makes sure that the preselected id is among those offered.
 */
#include "time/company_timezone.h"

#include "time/company_clock.h"

const QList<CompanyTimezoneOption> &CompanyTimezone::options()
{
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const QList<CompanyTimezoneOption> list = {
        {QStringLiteral("Europe/London"), QStringLiteral("United Kingdom")},
        {QStringLiteral("Europe/Dublin"), QStringLiteral("Ireland")},
        {QStringLiteral("Europe/Lisbon"), QStringLiteral("Portugal")},
        {QStringLiteral("Atlantic/Canary"), QStringLiteral("Canary Islands")},
        {QStringLiteral("Europe/Paris"), QStringLiteral("France")},
        {QStringLiteral("Europe/Amsterdam"), QStringLiteral("Netherlands")},
        {QStringLiteral("Europe/Brussels"), QStringLiteral("Belgium")},
        {QStringLiteral("Europe/Berlin"), QStringLiteral("Germany")},
        {QStringLiteral("Europe/Madrid"), QStringLiteral("Spain")},
        {QStringLiteral("Europe/Rome"), QStringLiteral("Italy")},
        {QStringLiteral("Europe/Warsaw"), QStringLiteral("Poland")},
        {QStringLiteral("UTC"), QStringLiteral("UTC")},
        {QStringLiteral("America/New_York"), QStringLiteral("US Eastern")},
        {QStringLiteral("America/Chicago"), QStringLiteral("US Central")},
        {QStringLiteral("America/Denver"), QStringLiteral("US Mountain")},
        {QStringLiteral("America/Los_Angeles"), QStringLiteral("US Pacific")},
        {QStringLiteral("America/Toronto"), QStringLiteral("Canada Eastern")},
        {QStringLiteral("Australia/Sydney"), QStringLiteral("Australia Eastern")},
        {QStringLiteral("Pacific/Auckland"), QStringLiteral("New Zealand")},
        {QStringLiteral("Asia/Dubai"), QStringLiteral("UAE")},
    };
    return list;
}

bool CompanyTimezone::isRecognized(const QString &id)
{
    const QString trimmed = CompanyClock::normalizedZoneId(id);
    if (trimmed.isEmpty())
        return false;
    // Mirrors the UTC test in CompanyClock::forTimezone and must stay in step with it, or an id
    // accepted here could run on another zone. It also accepts UTC when no database is loaded.
    if (trimmed.toUpper() == QLatin1String("UTC") || trimmed == QLatin1String("Etc/UTC"))
        return true;
    return CompanyClock::hasZone(trimmed);
}

std::optional<QString> CompanyTimezone::validate(const QString &id)
{
    // Tested first because isRecognized also answers false for a blank id, which would then get
    // the wrong message.
    if (CompanyClock::normalizedZoneId(id).isEmpty())
        return QStringLiteral("Choose a company timezone.");
    if (!isRecognized(id))
        return QStringLiteral("Choose a valid company timezone.");
    return std::nullopt;
}

QString CompanyTimezone::dropdownValue(const QString &id)
{
    // What is preselected is what gets saved, so it is the id in the form the clock reads.
    return isRecognized(id) ? CompanyClock::normalizedZoneId(id) : QStringLiteral("Europe/London");
}

QStringList CompanyTimezone::selectableIds(const QString &currentId)
{
    QStringList ids;
    for (const CompanyTimezoneOption &option : options())
        ids << option.id;
    // A recognised "Asia/Tokyo" is not listed and goes to the front; an unknown id becomes
    // Europe/London, which is listed, so nothing is added.
    const QString current = dropdownValue(currentId);
    if (!ids.contains(current))
        ids.prepend(current);
    return ids;
}

QString CompanyTimezone::displayText(const QString &id)
{
    for (const CompanyTimezoneOption &option : options()) {
        // Compared exactly, without trimming, so it expects ids in the form selectableIds gives
        // them.
        if (option.id == id)
            return option.label + QStringLiteral(" · ") + option.id;
    }
    return id;
}
