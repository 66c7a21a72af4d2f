#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/arrival_verification_outcome.h"
#include "attendance/attendance_record.h"
#include "attendance/attendance_service.h"
#include "attendance/location_service.h"
#include "backend/company_scope.h"
#include "rota/shift.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/geo_location.h"
#include "workplace/company.h"

// The driver's own confirmation of an arrival: one location fix, the depot's clock-in boundary,
// then the server's verification. Location failures never throw; they become outcomes, and the
// kind of the last one is kept for the caller's choice of dialog.
class ArrivalVerificationService
{
public:
    // The accuracy a manual fix must reach, and the pause before the one retry of a fix that
    // was not accurate enough.
    static constexpr double maxFixAccuracyMetres = 100.0;
    static constexpr std::chrono::milliseconds inaccurateRetryPause = std::chrono::seconds(2);

    ArrivalVerificationService(AttendanceService attendance,
                               std::shared_ptr<LocationService> location);

    QCoro::Task<ArrivalVerificationOutcome>
    verifyArrivalWithLocationFeedback(Company company, Depot depot, QString driverId,
                                      std::optional<AttendanceRecord> record, Shift shift,
                                      QList<DepotVerificationZone> zones);
    // Without a location one is taken as above once the shift is found eligible.
    QCoro::Task<ArrivalVerificationOutcome>
    verifyArrival(Company company, Depot depot, QString driverId,
                  std::optional<AttendanceRecord> record, std::optional<GeoLocation> location,
                  Shift shift, QList<DepotVerificationZone> zones);

    static bool canVerifyArrival(const std::optional<AttendanceRecord> &record,
                                 const Company &company, const std::optional<Depot> &depot,
                                 const Shift &shift);

    const std::optional<LocationErrorType> &lastLocationError() const
    {
        return m_lastLocationError;
    }
    // Tests shorten the retry pause.
    void setRetryPause(std::chrono::milliseconds pause) { m_retryPause = pause; }

private:
    QCoro::Task<LocationResult> _takeFix();
    ArrivalVerificationOutcome _locationFailure(const LocationResult &result, const Depot &depot);

    AttendanceService m_attendance;
    std::shared_ptr<LocationService> m_location;
    CompanyScope m_scope;
    std::optional<LocationErrorType> m_lastLocationError;
    std::chrono::milliseconds m_retryPause = inaccurateRetryPause;
};
