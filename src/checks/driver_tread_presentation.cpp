/*
 * Turns tread readings, a past check and a vehicle into short display texts, keeping no state
 * between calls. The lowest figure comes from TyreTreadDepth; when it finds none, the text falls
 * back to a wording without a number. latestLine takes its date from checkedOnDate, so both show
 * the same day.
 */
#include "checks/driver_tread_presentation.h"

#include <QStringList>

#include "checks/tyre_tread_depth.h"

QString DriverTreadPresentation::readingsSummary(const QList<TyreTreadReading> &readings)
{
    const std::optional<double> lowest = TyreTreadDepth::lowestMm(readings);
    if (!lowest)
        return QStringLiteral("Set the lowest mm reading for each tyre.");
    return QStringLiteral("Lowest so far ") + TyreTreadDepth::formatMm(*lowest) + QLatin1Char('.');
}

QString DriverTreadPresentation::latestLine(const std::optional<WalkaroundCheck> &check)
{
    if (!check)
        return QStringLiteral("Tread not recorded");
    const QString date = checkedOnDate(*check);
    const std::optional<double> lowest = TyreTreadDepth::lowestMm(check->tyreTreadDepths);
    if (!lowest)
        return QStringLiteral("Last checked ") + date;
    return QStringLiteral("Lowest ") + TyreTreadDepth::formatMm(*lowest) + QStringLiteral(" · ")
        + date;
}

QString DriverTreadPresentation::checkedOnDate(const WalkaroundCheck &check)
{
    // Converted to local time before formatting: a check submitted at 23:30 UTC shows the next
    // day's date on a device one hour ahead.
    const platform::DateTime when = check.submittedAt.value_or(check.startedAt);
    return when.toLocal().toQDateTime().toString(QStringLiteral("dd/MM/yyyy"));
}

std::optional<QString> DriverTreadPresentation::vehicleMeta(const Vehicle &vehicle)
{
    const QString nickname = vehicle.nickname.value_or(QString()).trimmed();
    if (!nickname.isEmpty())
        return nickname;
    // Reached also when the nickname is only spaces. Empty parts are left out so that a lone model
    // gets no stray space.
    QStringList parts;
    for (const std::optional<QString> &part : {vehicle.make, vehicle.model}) {
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char(' '));
}
