#include "devices/shared_device_sign_in.h"

namespace SharedDeviceSignIn {

std::optional<QString> setupCodeProblem(const QString &code)
{
    if (code.trimmed().size() != 6)
        return setupCodeRefusal;
    return std::nullopt;
}

QList<SharedDeviceDriverOption> filterDrivers(const QList<SharedDeviceDriverOption> &drivers,
                                              const QString &search)
{
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return drivers;
    QList<SharedDeviceDriverOption> kept;
    for (const SharedDeviceDriverOption &driver : drivers) {
        if (driver.displayName.toLower().contains(needle))
            kept.append(driver);
    }
    return kept;
}

} // namespace SharedDeviceSignIn
