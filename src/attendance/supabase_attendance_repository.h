#pragma once

#include <exception>

#include "attendance/attendance_repository.h"
#include "backend/company_scope.h"

// The attendance repository over the backend's tables and server functions, for the caller's
// scope. Holds nothing else: the client and the workplace are looked up on every call.
class SupabaseAttendanceRepository final : public AttendanceRepository
{
public:
    explicit SupabaseAttendanceRepository(CompanyScope scope);

    QCoro::Task<QList<LateClockOutReason>> listLateClockOutReasons(bool includeInactive) override;
    QCoro::Task<LateClockOutReason>
    upsertLateClockOutReason(LateClockOutReasonUpsert reason) override;
    QCoro::Task<Json> verifyArrivalRpc(QString shiftId, double latitude, double longitude,
                                       double accuracyMetres, QString platform,
                                       std::optional<QString> sourceEventId,
                                       std::optional<platform::DateTime> detectedAt) override;
    QCoro::Task<AttendanceRecord> decideOvertime(QString shiftId, bool approve,
                                                 std::optional<platform::DateTime> approvedEnd,
                                                 std::optional<QString> note) override;
    QCoro::Task<AttendanceRecord> manualCheckIn(QString shiftId, std::optional<double> latitude,
                                                std::optional<double> longitude,
                                                std::optional<double> accuracyMetres,
                                                QString platform,
                                                std::optional<QString> manualReason) override;
    QCoro::Task<AttendanceRecord>
    manualCheckOut(QString shiftId, std::optional<double> latitude, std::optional<double> longitude,
                   std::optional<double> accuracyMetres, QString platform,
                   std::optional<QString> manualReason, std::optional<QString> reasonKey,
                   std::optional<QString> reasonDetails) override;
    QCoro::Task<AttendanceRecord> geofenceClockOut(QString shiftId, platform::DateTime actualEnd,
                                                   std::optional<double> latitude,
                                                   std::optional<double> longitude,
                                                   std::optional<double> accuracyMetres,
                                                   QString platform) override;
    QCoro::Task<AttendanceRecord> officeAdjust(QString shiftId,
                                               std::optional<platform::DateTime> actualStart,
                                               std::optional<platform::DateTime> actualEnd,
                                               QString reason) override;
    QCoro::Task<AttendanceRecord> setLateClockInReason(QString shiftId, QString reason) override;
    QCoro::Task<QList<AttendanceRecord>>
    getCompanyAttendanceInRange(platform::DateTime start, platform::DateTime end) override;
    QCoro::Task<QList<AttendanceRecord>> getAttendanceForShiftIds(QStringList shiftIds) override;

private:
    // Every operation answering a record reads a server function's object result this way;
    // anything else is the StateError "Unexpected attendance RPC response.".
    static AttendanceRecord _fromRpc(const Json &result);
    // Calls a server function answering one record, by the rule of _fromRpc, with every
    // failure mapped.
    static QCoro::Task<AttendanceRecord> _recordRpc(QString function, Json params);
    // Every write reports its failure, whatever it was, as the mapper's sentence.
    [[noreturn]] static void _mapError(std::exception_ptr failure);
    // A row of late_clock_out_reasons, read without conversions: a value of the wrong kind
    // fails the read.
    static LateClockOutReason _lateClockOutReasonFromRow(const Json &row);

    CompanyScope m_scope;
};
