#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/arrival_verification_outcome.h"
#include "attendance/attendance_record.h"
#include "attendance/attendance_repository.h"
#include "attendance/late_clock_out_reason.h"
#include "backend/company_scope.h"
#include "platform/time/date_time.h"
#include "rota/shift.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/geo_location.h"
#include "workplace/app_user.h"
#include "workplace/company.h"

// The reason a driver picked for a late clock-in or clock-out, as either dialog hands it over.
// The flags come last so that a key, label and details still read in that order.
struct LateClockOutReasonSelection
{
    QString reasonKey;
    QString label;
    std::optional<QString> details;
    // Only a company clock-out reason may count; clock-in reasons and the fallback never do.
    bool countsAsOvertime = false;
    bool requiresDetails = false;

    // "Other: Roadworks" when there are details, else the label: the text a clock-in sends.
    QString displayReason() const;

    bool operator==(const LateClockOutReasonSelection &) const = default;
};

// Everything that writes or reads attendance for the screens and the geofence engine. The
// workplace's own switches and the depot's area are checked here, before anything is sent;
// backend refusals arrive from the repository as AttendanceException carrying the sentence.
// The repository is built on every call, so a workplace switch takes effect on the next one.
class AttendanceService
{
public:
    AttendanceService() = default;
    explicit AttendanceService(CompanyScope scope);

    // The device's operating system as every attendance write names it.
    static QString platformName();
    // The largest accuracy a manual check-in's position is widened by when it is matched.
    static constexpr double kMaxMatchAccuracyMetres = 50.0;

    QCoro::Task<ArrivalVerificationOutcome>
    verifyArrival(QString shiftId, double latitude, double longitude, double accuracyMetres,
                  std::optional<platform::DateTime> detectedAt = std::nullopt,
                  std::optional<QString> sourceEventId = std::nullopt);
    QCoro::Task<AttendanceRecord> manualCheckIn(Company company, Shift shift,
                                                std::optional<Depot> depot,
                                                std::optional<GeoLocation> location,
                                                QList<DepotVerificationZone> zones,
                                                std::optional<QString> reason = std::nullopt);
    // Sent without a position.
    QCoro::Task<AttendanceRecord>
    manualCheckOut(Shift shift, std::optional<LateClockOutReasonSelection> selection);
    QCoro::Task<AttendanceRecord> geofenceClockOut(platform::DateTime actualEnd, Company company,
                                                   std::optional<GeoLocation> location,
                                                   Shift shift);
    // Automatic arrival is the server's: always a StateError; use verifyArrival.
    [[noreturn]] static void automaticCheckIn();
    // The acting user is accepted for the callers' sake and not sent: the server knows who
    // asks.
    QCoro::Task<AttendanceRecord> officeAdjust(AttendanceRecord record,
                                               std::optional<platform::DateTime> actualStart,
                                               std::optional<platform::DateTime> actualEnd,
                                               AppUser actingUser, QString reason);
    QCoro::Task<AttendanceRecord> decideOvertime(QString shiftId, bool approve,
                                                 std::optional<platform::DateTime> approvedEnd,
                                                 std::optional<QString> note);
    QCoro::Task<AttendanceRecord> recordLateClockInReason(QString shiftId, QString reason);
    QCoro::Task<QList<LateClockOutReason>> listLateClockOutReasons(bool includeInactive = false);
    QCoro::Task<LateClockOutReason> upsertLateClockOutReason(LateClockOutReasonUpsert reason);
    QCoro::Task<QList<AttendanceRecord>> getAttendanceForShiftIds(QStringList shiftIds);
    QCoro::Task<QList<AttendanceRecord>> getCompanyAttendanceInRange(platform::DateTime start,
                                                                     platform::DateTime end);

private:
    // Throws the first failing guard of a manual check-in as an AttendanceException.
    static void _checkManualCheckIn(const Company &company, const Shift &shift,
                                    const std::optional<Depot> &depot,
                                    const std::optional<GeoLocation> &location,
                                    const QList<DepotVerificationZone> &zones);

    CompanyScope m_scope;
};
