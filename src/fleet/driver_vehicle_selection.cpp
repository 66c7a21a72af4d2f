/*
 * Helps a driver find and recognise a vehicle, with a search over the list and short texts for its
 * card and its defects. The results depend only on the arguments, and a missing nickname or type
 * is left out of the text.
 */
#include "fleet/driver_vehicle_selection.h"

#include <QStringList>

#include "fleet/vehicle_type.h"

QList<Vehicle> filterDriverVehicles(const QList<Vehicle> &vehicles, const QString &search)
{
    // Only the outer spaces go: " ab12 " finds "AB12 CDE", but "ab12cde" does not.
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return vehicles;
    QList<Vehicle> matches;
    for (const Vehicle &vehicle : vehicles) {
        const QString nickname = vehicle.nickname.value_or(QString()).trimmed().toLower();
        if (vehicle.registration.toLower().contains(needle)
            || (!nickname.isEmpty() && nickname.contains(needle)))
            matches.append(vehicle);
    }
    return matches;
}

std::optional<QString> vehicleTypeLabel(const Vehicle &vehicle)
{
    if (!vehicle.vehicleType)
        return std::nullopt;
    return VehicleTypeX::label(*vehicle.vehicleType);
}

std::optional<QString> driverVehicleCardMeta(const Vehicle &vehicle)
{
    QStringList parts;
    const QString nickname = vehicle.nickname.value_or(QString()).trimmed();
    if (!nickname.isEmpty())
        parts.append(nickname);
    if (const std::optional<QString> type = vehicleTypeLabel(vehicle))
        parts.append(*type);
    // With one part, join adds no separator; with none, the caller gets no line instead of an
    // empty one.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

QString outstandingDefectsSummary(const QString &registration, int count)
{
    // Only a count of exactly 1 is singular, so 0 reads "0 unresolved defects".
    return registration + QStringLiteral(" has ") + QString::number(count)
        + QStringLiteral(" unresolved defect") + (count == 1 ? QString() : QStringLiteral("s"))
        + QLatin1Char('.');
}
