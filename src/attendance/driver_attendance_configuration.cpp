/*
 * Builds the two finished outcomes of loading the attendance settings, one ready without a message
 * and one failed with the fixed retry message. Both take over the company, depot, shift and zones
 * they are given, so a failed load still carries whatever its caller had.
 */
#include "attendance/driver_attendance_configuration.h"

DriverAttendanceConfiguration
DriverAttendanceConfiguration::ready(Company company, std::optional<Depot> depot, Shift shift,
                                     QList<DepotVerificationZone> zones)
{
    // The values are matched to the struct's fields by position: the shift comes before the depot
    // here, although the parameters have them the other way round.
    return DriverAttendanceConfiguration{DriverAttendanceConfigurationStatus::ready,
                                         std::nullopt,
                                         std::move(company),
                                         std::move(shift),
                                         std::move(depot),
                                         std::move(zones)};
}

DriverAttendanceConfiguration
DriverAttendanceConfiguration::failed(Company company, std::optional<Depot> depot, Shift shift,
                                      QList<DepotVerificationZone> zones)
{
    return DriverAttendanceConfiguration{DriverAttendanceConfigurationStatus::loadFailed,
                                         loadFailedMessage,
                                         std::move(company),
                                         std::move(shift),
                                         std::move(depot),
                                         std::move(zones)};
}
