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

private:
    // Every operation answering a record reads a server function's object result this way;
    // anything else is the StateError "Unexpected attendance RPC response.".
    static AttendanceRecord _fromRpc(const Json &result);
    // Every write reports its failure, whatever it was, as the mapper's sentence.
    [[noreturn]] static void _mapError(std::exception_ptr failure);
    // A row of late_clock_out_reasons, read without conversions: a value of the wrong kind
    // fails the read.
    static LateClockOutReason _lateClockOutReasonFromRow(const Json &row);

    CompanyScope m_scope;
};
