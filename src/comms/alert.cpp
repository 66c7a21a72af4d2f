/*
 * Turns the backend's alert words into enums and back, and reads one delivery attempt from JSON.
 * The enum readers never fail on an unknown word but settle on a fallback, while the text fields
 * of a delivery are strict and throw when they hold another kind of value.
 */
#include "comms/alert.h"

#include "backend/wire_value_table.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace {

// Parsing goes through this table, so a type added to the enum but not here would arrive as
// system.
constexpr WireValue<AlertType> kAlertTypeWire[] = {
    {AlertType::driverNotArrived, "driverNotArrived"},
    {AlertType::driverLate, "driverLate"},
    {AlertType::shiftMissed, "shiftMissed"},
    {AlertType::walkaroundMissing, "walkaroundMissing"},
    {AlertType::attendanceAdjusted, "attendanceAdjusted"},
    {AlertType::criticalDefect, "criticalDefect"},
    {AlertType::vehicleOutOfServiceAssigned, "vehicleOutOfServiceAssigned"},
    {AlertType::system, "system"},
};

constexpr WireValue<AlertSeverity> kAlertSeverityWire[] = {
    {AlertSeverity::info, "info"},
    {AlertSeverity::warning, "warning"},
    {AlertSeverity::critical, "critical"},
};

// Read in both directions: alertStatusFromString looks up the text and alertStatusName the enum,
// so the two stay in step.
constexpr WireValue<AlertStatus> kAlertStatusWire[] = {
    {AlertStatus::open, "open"},
    {AlertStatus::acknowledged, "acknowledged"},
    {AlertStatus::resolved, "resolved"},
};

std::optional<QString> textField(const Json &map, const char *key)
{
    const Json &value = platform::json::valueAt(map, key);
    if (value.is_null())
        return std::nullopt;
    // A number such as 5 is refused here, not turned into "5".
    if (!value.is_string())
        throw platform::TypeError(
            QStringLiteral("Alert delivery \"%1\" must be text.").arg(QLatin1String(key)));
    return value.get<QString>();
}

} // namespace

AlertType alertTypeFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kAlertTypeWire, text).value_or(AlertType::system);
}

AlertSeverity alertSeverityFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kAlertSeverityWire, text).value_or(AlertSeverity::info);
}

AlertStatus alertStatusFromString(const std::optional<QString> &text)
{
    // An unknown status becomes open, which keeps the alert among those still offered for
    // acknowledging and resolving.
    return wireTableMatch(kAlertStatusWire, text).value_or(AlertStatus::open);
}

QString alertStatusName(AlertStatus status)
{
    return wireTableText(kAlertStatusWire, status);
}

AlertDelivery AlertDelivery::fromMap(const Json &map)
{
    AlertDelivery delivery;
    delivery.channel = textField(map, "channel");
    delivery.status = textField(map, "status");
    delivery.detail = textField(map, "detail");
    const Json &attempted = platform::json::valueAt(map, "attemptedAt");
    // Unlike the text fields, an attempt time of another kind is passed over without a throw, so
    // the rest of the delivery is still read.
    if (attempted.is_string())
        delivery.attemptedAt = platform::DateTime::parseIso8601(attempted.get<QString>());
    return delivery;
}
