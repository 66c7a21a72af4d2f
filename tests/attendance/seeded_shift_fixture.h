#pragma once

#include <QString>

#include "platform/time/date_time.h"
#include "rota/shift.h"
#include "sites/depot.h"
#include "support/backend/signed_in_backend_fixture.h"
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
    Depot depot() const;
    Shift shiftFor(const QString &driverId) const;
};

// The signed-in workplace with one depot and Amy's shift there, stored in the local backend and
// held as the values the attendance engine is handed; Amy is signed in as a driver.
class SeededShiftFixture : public testsupport::SignedInBackendFixture
{
protected:
    void seedYard(const SeededYard &yard);

    Company company;
    Depot depot;
    Shift shift;
};

} // namespace attendancetest
