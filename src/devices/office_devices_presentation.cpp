#include "devices/office_devices_presentation.h"

namespace OfficeDevicesPresentation {

QList<CompanyDevice> filter(const QList<CompanyDevice> &devices, const QString &query,
                            DeviceFilter chip)
{
    const QString needle = query.trimmed().toLower();
    QList<CompanyDevice> kept;
    for (const CompanyDevice &device : devices) {
        const bool passesChip = chip == DeviceFilter::all
            || (chip == DeviceFilter::active && device.active)
            || (chip == DeviceFilter::disabled && !device.active)
            || (chip == DeviceFilter::shared && device.mode == DeviceUsageMode::shared);
        if (!passesChip)
            continue;
        if (!needle.isEmpty() && !device.friendlyName.toLower().contains(needle)
            && !device.deviceIdentifier.toLower().contains(needle))
            continue;
        kept.append(device);
    }
    return kept;
}

bool isFiltered(const QString &query, DeviceFilter chip)
{
    return !query.trimmed().isEmpty() || chip != DeviceFilter::all;
}

QString format(const std::optional<platform::DateTime> &time)
{
    if (!time)
        return QStringLiteral("—");
    const platform::DateTime local = time->toLocal();
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(local.day())
        .arg(local.month())
        .arg(local.year())
        .arg(local.hour(), 2, 10, QLatin1Char('0'))
        .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

std::optional<quint32> rowTint(const CompanyDevice &device)
{
    if (device.active)
        return std::nullopt;
    // 6 % of 255, rounded.
    return 0x0FDC2626;
}

QString modeLabel(DeviceUsageMode mode)
{
    return mode == DeviceUsageMode::shared ? QStringLiteral("Shared") : QStringLiteral("Personal");
}

QString rowLine(const CompanyDevice &device)
{
    return modeLabel(device.mode) + QStringLiteral(" · ") + statusLabel(device.active)
        + QStringLiteral(" · Last seen ") + format(device.lastSeenAt);
}

QString statusLabel(bool active)
{
    return active ? QStringLiteral("Active") : QStringLiteral("Disabled");
}

QString toggleLabel(bool active)
{
    return active ? QStringLiteral("Disable") : QStringLiteral("Re-enable");
}

QString deleteQuestion(const CompanyDevice &device)
{
    return QStringLiteral("Remove \"%1\" from your company? The device will need to be registered "
                          "again.")
        .arg(device.friendlyName);
}

QString setupCodeText(const QString &code)
{
    return QStringLiteral("Give this code to register a shared device. It expires in 10 minutes "
                          "and can only be used once.\n\nCode: ")
        + code;
}

} // namespace OfficeDevicesPresentation
