#pragma once

#include <QString>

#include "documents/signed_in_backend_fixture.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"
#include "rota/shift.h"
#include "sites/depot.h"
#include "workplace/company.h"

namespace attendancetest {

// One depot of the test workplace and the shift a driver works there; each suite picks its own
// ids, so that rows of one suite never answer for another's.
struct SeededYard
{
    QString depotId;
    QString shiftId;
    double latitude = 51.5;
    double longitude = -0.12;
    bool automaticAttendance = true;
    QString name = QStringLiteral("North yard");

    // The shift runs 08:00 to 16:00 UTC on Tuesday 15 December 2026.
    static inline const platform::DateTime shiftStart = platform::DateTime::utc(2026, 12, 15, 8);
    static inline const platform::DateTime shiftEnd = platform::DateTime::utc(2026, 12, 15, 16);

    // The depot as the engine is handed it: a 150 m circle around its centre.
    Depot depot() const
    {
        Depot result;
        result.id = depotId;
        result.companyId = documentstest::kCompany;
        result.name = name;
        result.latitude = latitude;
        result.longitude = longitude;
        result.automaticAttendanceEnabled = automaticAttendance;
        return result;
    }

    Shift shiftFor(const QString &driverId) const
    {
        Shift result;
        result.id = shiftId;
        result.companyId = documentstest::kCompany;
        result.driverId = driverId;
        result.depotId = depotId;
        result.scheduledStart = shiftStart;
        result.scheduledEnd = shiftEnd;
        return result;
    }
};

// The signed-in workplace with one depot and Amy's shift there, stored in the local backend and
// held as the values the attendance engine is handed; Amy is signed in as a driver.
class SeededShiftFixture : public documentstest::SignedInBackendFixture
{
protected:
    void seedYard(const SeededYard &yard)
    {
        Json depotRow{{"id", yard.depotId},          {"company_id", documentstest::kCompany},
                      {"name", yard.name},           {"latitude", yard.latitude},
                      {"longitude", yard.longitude}, {"geofence_radius_metres", 150}};
        if (yard.automaticAttendance)
            depotRow["automatic_attendance_enabled"] = true;
        seed(QStringLiteral("depots"), depotRow);
        seed(QStringLiteral("shifts"),
             Json{{"id", yard.shiftId},
                  {"company_id", documentstest::kCompany},
                  {"driver_id", amy},
                  {"driver_name_snapshot", "Amy Driver"},
                  {"depot_id", yard.depotId},
                  {"scheduled_start", SeededYard::shiftStart.toUtcIsoString()},
                  {"scheduled_end", SeededYard::shiftEnd.toUtcIsoString()}});
        signInAs(UserRole::driver, amy);

        company.id = documentstest::kCompany;
        depot = yard.depot();
        shift = yard.shiftFor(amy);
    }

    Company company;
    Depot depot;
    Shift shift;
};

} // namespace attendancetest
