/*
 * Carries the company, shift, depot and zones of one load together with a status that tells
 * whether they can be used. A default-made value counts as still loading, and the two factories
 * give the finished states. DriverShiftAttendanceResolver reads the status before any of the other
 * fields.
 */
#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "rota/shift.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "workplace/company.h"

enum class DriverAttendanceConfigurationStatus { loading, ready, loadFailed };

// What the driver home loaded to explain the attendance of its current shift.
struct DriverAttendanceConfiguration
{
    DriverAttendanceConfigurationStatus status = DriverAttendanceConfigurationStatus::loading;
    std::optional<QString> message;
    Company company;
    Shift shift;
    std::optional<Depot> depot;
    QList<DepotVerificationZone> verificationZones;

    // The resolver also falls back to this text when a failed configuration has no message of its
    // own.
    static inline const QString loadFailedMessage
        = QStringLiteral("Unable to load attendance settings. Pull to refresh or tap Retry.");

    static DriverAttendanceConfiguration ready(Company company, std::optional<Depot> depot,
                                               Shift shift, QList<DepotVerificationZone> zones);
    static DriverAttendanceConfiguration failed(Company company, std::optional<Depot> depot,
                                                Shift shift, QList<DepotVerificationZone> zones);
};
