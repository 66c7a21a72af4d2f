/*
 * Carries attendance actions from the screens to the repository and hands back what the server
 * answers. Each call that reaches the backend builds a repository for the service's scope, holds
 * it in the coroutine while the request runs, and returns the record, list or outcome. Manual
 * check-in, geofence clock-out and office adjustment check their conditions first, so a refusal
 * there costs no request. The other calls pass their arguments on and leave the decision to the
 * server. The only state in the service is the scope.
 */
#include "attendance/attendance_service.h"

#include <algorithm>

#include "app/target_platform.h"
#include "attendance/attendance_exception.h"
#include "attendance/depot_clock_windows.h"
#include "backend/repository_factory.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "sites/verification_zone_support.h"

namespace {

// Applies the getter only when there is a location. An absent location therefore becomes an absent
// number, which is sent as null, and not a 0 that would read as a real coordinate.
template <typename T> std::optional<double> field(const std::optional<GeoLocation> &location, T get)
{
    return location ? std::optional<double>(get(*location)) : std::nullopt;
}

std::optional<double> latitudeOf(const std::optional<GeoLocation> &location)
{
    return field(location, [](const GeoLocation &l) { return l.latitude; });
}

std::optional<double> longitudeOf(const std::optional<GeoLocation> &location)
{
    return field(location, [](const GeoLocation &l) { return l.longitude; });
}

std::optional<double> accuracyOf(const std::optional<GeoLocation> &location)
{
    return field(location, [](const GeoLocation &l) { return l.accuracyMetres; });
}

} // namespace

QString LateClockOutReasonSelection::displayReason() const
{
    // Absent and whitespace-only details are treated alike, so label "Other" with details "  "
    // gives "Other" without a trailing colon.
    const QString trimmed = details.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? label : label + QStringLiteral(": ") + trimmed;
}

AttendanceService::AttendanceService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QString AttendanceService::platformName()
{
    // The server knows the desktop client by this name whatever system it runs on.
    return buildTargetPlatform() == TargetPlatform::phone ? QStringLiteral("android")
                                                          : QStringLiteral("macOS");
}

QCoro::Task<ArrivalVerificationOutcome> AttendanceService::verifyArrival(
    QString shiftId, double latitude, double longitude, double accuracyMetres,
    std::optional<platform::DateTime> detectedAt, std::optional<QString> sourceEventId)
{
    // The local pointer lives in the coroutine frame and keeps the repository alive until the
    // awaited call has finished; the methods below rely on the same pattern.
    const std::unique_ptr<AttendanceRepository> repository = RepositoryFactory::attendance(m_scope);
    const Json result = co_await repository->verifyArrivalRpc(
        shiftId, latitude, longitude, accuracyMetres, platformName(), sourceEventId, detectedAt);
    // The repository passes the answer on uninterpreted, so this is the step that gives it
    // meaning.
    co_return ArrivalVerificationOutcome::fromServerResult(result);
}

// The order of the guards decides which sentence the driver sees when several fail: workplace
// switches first, then the shift, the need for a position, the clock-in window and finally the
// area. A cancelled shift at a workplace with manual check-in turned off reports the switch.
void AttendanceService::_checkManualCheckIn(const Company &company, const Shift &shift,
                                            const std::optional<Depot> &depot,
                                            const std::optional<GeoLocation> &location,
                                            const QList<DepotVerificationZone> &zones)
{
    if (!company.attendanceEnabled)
        throw AttendanceException(QStringLiteral("Attendance is not enabled."));
    if (!company.manualCheckInEnabled)
        throw AttendanceException(QStringLiteral("Manual check-in is not enabled."));
    if (shift.status == ShiftStatus::cancelled)
        throw AttendanceException(QStringLiteral("This shift has been cancelled."));
    // The area matters only when the workplace uses geofencing, the shift has a depot and that
    // depot or its zones are monitored. Without a depot this is false, and *depot is not evaluated
    // because && stops at the first false operand.
    const bool monitored
        = company.geofenceEnabled && depot && VerificationZoneSupport::hasMonitoring(*depot, zones);
    // A monitored depot demands a position even when the workplace does not ask for one, since
    // there would be nothing to match against the area. From here on, monitored implies that
    // location has a value.
    if ((company.requireLocationForManualCheckIn || monitored) && !location)
        throw AttendanceException(
            QStringLiteral("Location is required to check in for this shift."));
    // The clock-in window applies to every shift with a depot, monitored or not, and is judged by
    // the current UTC time on this device. The returned text is already the sentence to show.
    if (depot) {
        if (const std::optional<QString> rejection = DepotClockWindows::clockInRejection(
                company, *depot, platform::Clock::nowUtc(), shift))
            throw AttendanceException(*rejection);
    }
    if (monitored && location) {
        // Limits how far a poor fix can widen the match: an accuracy of 120 m counts as 50 m, 20 m
        // stays 20 m, and a negative value becomes 0. The location itself is not altered, so the
        // caller still sends the measured figure.
        const double accuracy = std::clamp(location->accuracyMetres, 0.0, kMaxMatchAccuracyMetres);
        const VerificationZoneMatch match = VerificationZoneSupport::matchLocation(
            *depot, zones, accuracy, location->latitude, location->longitude,
            AttendanceBoundaryUse::clockIn);
        if (!match.matched)
            throw AttendanceException(
                QStringLiteral("You are not currently within the %1 clock-in area.")
                    .arg(depot->name));
    }
}

QCoro::Task<AttendanceRecord> AttendanceService::manualCheckIn(Company company, Shift shift,
                                                               std::optional<Depot> depot,
                                                               std::optional<GeoLocation> location,
                                                               QList<DepotVerificationZone> zones,
                                                               std::optional<QString> reason)
{
    // Runs inside the coroutine, so a refusal is stored in the task and reaches the caller when
    // the task is awaited, before a repository exists.
    _checkManualCheckIn(company, shift, depot, location, zones);
    const std::unique_ptr<AttendanceRepository> repository = RepositoryFactory::attendance(m_scope);
    // The measured accuracy is what the server keeps, not the one the match was made with.
    AttendanceRecord record
        = co_await repository->manualCheckIn(shift.id, latitudeOf(location), longitudeOf(location),
                                             accuracyOf(location), platformName(), reason);
    co_return record;
}

QCoro::Task<AttendanceRecord>
AttendanceService::manualCheckOut(Shift shift, std::optional<LateClockOutReasonSelection> selection)
{
    const std::unique_ptr<AttendanceRepository> repository = RepositoryFactory::attendance(m_scope);
    // These three stay empty when no reason was picked, and are then sent as nulls. That is how an
    // ordinary clock-out differs from one with a reason.
    std::optional<QString> label;
    std::optional<QString> key;
    std::optional<QString> details;
    if (selection) {
        label = selection->label;
        key = selection->reasonKey;
        details = selection->details;
    }
    // The three empty values are latitude, longitude and accuracy. The label goes out as the
    // manual reason without the details, which travel in their own argument, so displayReason() is
    // not used here.
    AttendanceRecord record = co_await repository->manualCheckOut(
        shift.id, std::nullopt, std::nullopt, std::nullopt, platformName(), label, key, details);
    co_return record;
}

QCoro::Task<AttendanceRecord>
AttendanceService::geofenceClockOut(platform::DateTime actualEnd, Company company,
                                    std::optional<GeoLocation> location, Shift shift)
{
    // The attendance switch is the one condition checked on this path. The clock-out time comes
    // from the caller and not from the clock, so it may lie before the moment of sending.
    if (!company.attendanceEnabled)
        throw AttendanceException(QStringLiteral("Attendance is not enabled."));
    const std::unique_ptr<AttendanceRepository> repository = RepositoryFactory::attendance(m_scope);
    AttendanceRecord record = co_await repository->geofenceClockOut(
        shift.id, actualEnd, latitudeOf(location), longitudeOf(location), accuracyOf(location),
        platformName());
    co_return record;
}

// Not a coroutine, so the error is thrown at the call itself and there is no task to await.
void AttendanceService::automaticCheckIn()
{
    throw platform::StateError(
        QStringLiteral("automatic check-in is server-side in Supabase mode"));
}

QCoro::Task<AttendanceRecord> AttendanceService::officeAdjust(
    AttendanceRecord record, std::optional<platform::DateTime> actualStart,
    std::optional<platform::DateTime> actualEnd, AppUser actingUser, QString reason)
{
    Q_UNUSED(actingUser);
    // Trimming serves only this test, which turns away a reason of nothing but spaces. An accepted
    // reason is sent exactly as it was typed.
    if (reason.trimmed().isEmpty())
        throw AttendanceException(QStringLiteral("An adjustment reason is required."));
    const std::unique_ptr<AttendanceRepository> repository = RepositoryFactory::attendance(m_scope);
    // Of the record passed in, only the shift id is used; changes made to its other fields do not
    // reach the server. The new times travel as separate arguments, and the record to keep
    // afterwards is the one returned.
    AttendanceRecord adjusted
        = co_await repository->officeAdjust(record.shiftId, actualStart, actualEnd, reason);
    co_return adjusted;
}

QCoro::Task<AttendanceRecord>
AttendanceService::decideOvertime(QString shiftId, bool approve,
                                  std::optional<platform::DateTime> approvedEnd,
                                  std::optional<QString> note)
{
    const std::unique_ptr<AttendanceRepository> repository = RepositoryFactory::attendance(m_scope);
    AttendanceRecord record
        = co_await repository->decideOvertime(shiftId, approve, approvedEnd, note);
    co_return record;
}

QCoro::Task<AttendanceRecord> AttendanceService::recordLateClockInReason(QString shiftId,
                                                                         QString reason)
{
    const std::unique_ptr<AttendanceRepository> repository = RepositoryFactory::attendance(m_scope);
    AttendanceRecord record = co_await repository->setLateClockInReason(shiftId, reason);
    co_return record;
}

QCoro::Task<QList<LateClockOutReason>>
AttendanceService::listLateClockOutReasons(bool includeInactive)
{
    const std::unique_ptr<AttendanceRepository> repository = RepositoryFactory::attendance(m_scope);
    QList<LateClockOutReason> reasons
        = co_await repository->listLateClockOutReasons(includeInactive);
    co_return reasons;
}

QCoro::Task<LateClockOutReason>
AttendanceService::upsertLateClockOutReason(LateClockOutReasonUpsert reason)
{
    const std::unique_ptr<AttendanceRepository> repository = RepositoryFactory::attendance(m_scope);
    // The argument is moved because it is not needed again. Callers should use the stored reason,
    // which carries the key the backend side made from the name.
    LateClockOutReason stored = co_await repository->upsertLateClockOutReason(std::move(reason));
    co_return stored;
}

QCoro::Task<QList<AttendanceRecord>>
AttendanceService::getAttendanceForShiftIds(QStringList shiftIds)
{
    const std::unique_ptr<AttendanceRepository> repository = RepositoryFactory::attendance(m_scope);
    QList<AttendanceRecord> records = co_await repository->getAttendanceForShiftIds(shiftIds);
    co_return records;
}

QCoro::Task<QList<AttendanceRecord>>
AttendanceService::getCompanyAttendanceInRange(platform::DateTime start, platform::DateTime end)
{
    const std::unique_ptr<AttendanceRepository> repository = RepositoryFactory::attendance(m_scope);
    QList<AttendanceRecord> records = co_await repository->getCompanyAttendanceInRange(start, end);
    co_return records;
}
