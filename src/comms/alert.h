#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/json/json_fwd.h"
#include "platform/time/date_time.h"

// Wire value = the name, matched exactly; anything else parses as the fallback named.
enum class AlertType {
    driverNotArrived,
    driverLate,
    shiftMissed,
    walkaroundMissing,
    attendanceAdjusted,
    criticalDefect,
    vehicleOutOfServiceAssigned,
    system, // the fallback
};
enum class AlertSeverity { info /* the fallback */, warning, critical };
enum class AlertStatus { open /* the fallback */, acknowledged, resolved };

AlertType alertTypeFromString(const std::optional<QString> &text);
AlertSeverity alertSeverityFromString(const std::optional<QString> &text);
AlertStatus alertStatusFromString(const std::optional<QString> &text);
QString alertStatusName(AlertStatus status);

// One attempt to deliver an alert on one channel, as the backend reports it.
struct AlertDelivery
{
    std::optional<QString> channel;
    std::optional<QString> status;
    std::optional<QString> detail;
    std::optional<platform::DateTime> attemptedAt;

    // Text fields must be text or absent (TypeError otherwise); an attempt time that is not
    // ISO-8601 text gives none.
    static AlertDelivery fromMap(const Json &map);

    bool operator==(const AlertDelivery &) const = default;
};

// A notice the backend raised for the office. The backend makes every status change.
struct Alert
{
    QString id;
    QString companyId;
    AlertType type = AlertType::system;
    AlertSeverity severity = AlertSeverity::info;
    AlertStatus status = AlertStatus::open;
    std::optional<QString> driverId;
    std::optional<QString> driverNameSnapshot;
    std::optional<QString> shiftId;
    std::optional<QString> depotId;
    QString title;
    QString message;
    std::optional<platform::DateTime> scheduledStart;
    std::optional<platform::DateTime> detectedAt;
    std::optional<platform::DateTime> acknowledgedAt;
    std::optional<QString> acknowledgedBy;
    std::optional<platform::DateTime> resolvedAt;
    std::optional<QString> resolvedBy;
    std::optional<QString> resolutionNote;
    QStringList deliveryChannels;
    QList<AlertDelivery> deliveries;
    std::optional<platform::DateTime> createdAt;

    bool operator==(const Alert &) const = default;
};
