/*
 * Lays one depot and one shift twice, as rows in the local backend and as values in the fixture's
 * members, so that a test can compare what the engine does with what is stored.
 */
#include "seeded_shift_fixture.h"

namespace attendancetest {

Depot SeededYard::depot() const
{
    Depot result;
    result.id = depotId;
    result.companyId = testsupport::kCompany;
    result.name = name;
    result.latitude = latitude;
    result.longitude = longitude;
    result.automaticAttendanceEnabled = automaticAttendance;
    return result;
}

Shift SeededYard::shiftFor(const QString &driverId) const
{
    Shift result;
    result.id = shiftId;
    result.companyId = testsupport::kCompany;
    result.driverId = driverId;
    result.depotId = depotId;
    result.scheduledStart = shiftStart;
    result.scheduledEnd = shiftEnd;
    return result;
}

void SeededShiftFixture::seedYard(const SeededYard &yard)
{
    // The radius goes into the row alone: depot() does not set one, so the value keeps the default
    // of Depot, which has to agree with the 150 here.
    Json depotRow{{"id", yard.depotId},          {"company_id", testsupport::kCompany},
                  {"name", yard.name},           {"latitude", yard.latitude},
                  {"longitude", yard.longitude}, {"geofence_radius_metres", 150}};
    // With automatic attendance off the column is left out of the row instead of being written as
    // false.
    if (yard.automaticAttendance)
        depotRow["automatic_attendance_enabled"] = true;
    seed(QStringLiteral("depots"), depotRow);
    seed(QStringLiteral("shifts"),
         Json{{"id", yard.shiftId},
              {"company_id", testsupport::kCompany},
              {"driver_id", amy},
              {"driver_name_snapshot", "Amy Driver"},
              {"depot_id", yard.depotId},
              {"scheduled_start", SeededYard::shiftStart.toUtcIsoString()},
              {"scheduled_end", SeededYard::shiftEnd.toUtcIsoString()}});
    signInAs(UserRole::driver, amy);

    company.id = testsupport::kCompany;
    depot = yard.depot();
    shift = yard.shiftFor(amy);
}

} // namespace attendancetest
