#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "devices/company_device.h"
#include "platform/time/date_time.h"

// What the office devices page shows of the loaded devices: which pass the search and the
// filter chip, how times read, and the words and tints of a row.
namespace OfficeDevicesPresentation {

enum class DeviceFilter { all, active, disabled, shared };

// The devices that pass the filter and, when the trimmed query is not empty, whose friendly name
// or device identifier contains it, case-blind; in their loaded order.
QList<CompanyDevice> filter(const QList<CompanyDevice> &devices, const QString &query,
                            DeviceFilter chip);
// Whether a search or a filter narrows the list (a query of spaces does not).
bool isFiltered(const QString &query, DeviceFilter chip);
// "—" for none; otherwise device-local d/M/yyyy HH:mm.
QString format(const std::optional<platform::DateTime> &time);
// No tint for an active device; red at 6 % opacity (opaque ARGB with its alpha) otherwise.
std::optional<quint32> rowTint(const CompanyDevice &device);
QString modeLabel(DeviceUsageMode mode);
// The line under a device's name in the narrow list: "Shared · Active · Last seen 5/3/2026
// 09:07", "—" for a device never seen.
QString rowLine(const CompanyDevice &device);
QString statusLabel(bool active);
QString toggleLabel(bool active);
QString deleteQuestion(const CompanyDevice &device);
QString setupCodeText(const QString &code);

} // namespace OfficeDevicesPresentation
