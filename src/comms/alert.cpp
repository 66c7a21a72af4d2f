#include "comms/alert.h"

#include <array>

#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace {

template <typename E, std::size_t N>
E parseByName(const std::optional<QString> &text, const std::array<const char *, N> &names,
              E fallback)
{
    if (!text)
        return fallback;
    for (std::size_t i = 0; i < N; ++i) {
        if (*text == QLatin1String(names[i]))
            return static_cast<E>(i);
    }
    return fallback;
}

constexpr std::array<const char *, 8> kTypes{"driverNotArrived",
                                             "driverLate",
                                             "shiftMissed",
                                             "walkaroundMissing",
                                             "attendanceAdjusted",
                                             "criticalDefect",
                                             "vehicleOutOfServiceAssigned",
                                             "system"};
constexpr std::array<const char *, 3> kAlertSeverities{"info", "warning", "critical"};
constexpr std::array<const char *, 3> kAlertStatuses{"open", "acknowledged", "resolved"};

std::optional<QString> textField(const Json &map, const char *key)
{
    const Json &value = platform::json::valueAt(map, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw platform::TypeError(
            QStringLiteral("Alert delivery \"%1\" must be text.").arg(QLatin1String(key)));
    return value.get<QString>();
}

} // namespace

AlertType alertTypeFromString(const std::optional<QString> &text)
{
    return parseByName(text, kTypes, AlertType::system);
}

AlertSeverity alertSeverityFromString(const std::optional<QString> &text)
{
    return parseByName(text, kAlertSeverities, AlertSeverity::info);
}

AlertStatus alertStatusFromString(const std::optional<QString> &text)
{
    return parseByName(text, kAlertStatuses, AlertStatus::open);
}

QString alertStatusName(AlertStatus status)
{
    return QString::fromLatin1(kAlertStatuses.at(static_cast<std::size_t>(status)));
}

AlertDelivery AlertDelivery::fromMap(const Json &map)
{
    AlertDelivery delivery;
    delivery.channel = textField(map, "channel");
    delivery.status = textField(map, "status");
    delivery.detail = textField(map, "detail");
    const Json &attempted = platform::json::valueAt(map, "attemptedAt");
    if (attempted.is_string())
        delivery.attemptedAt = platform::DateTime::parseIso8601(attempted.get<QString>());
    return delivery;
}
