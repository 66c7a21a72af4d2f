#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "attendance/attendance_record.h"
#include "checks/walkaround_check.h"
#include "comms/alert.h"
#include "rota/shift.h"
#include "time/company_date_time.h"

// What the live operations board shows for one shift; the board also colours and orders its
// rows by it, so the order of the values matters.
enum class LiveOperationalState {
    expected,
    dueSoon,
    arrived, // never derived: kept for the board's label and colour tables
    late,
    notArrived,
    onShift,
    walkaroundInProgress,
    working,
    completed,
    missed,
};

// The board's operational state of one shift at one moment, from the shift, its attendance
// record, the alerts about it and the driver's latest walkaround check.
class LiveOperationsState
{
public:
    LiveOperationsState() = delete;

    // How long before the scheduled start a driver who has not clocked in is due soon.
    static constexpr int kDueSoonMinutes = 30;

    // The alerts are those of the shift or of its driver; only their types are read. The grace
    // minutes are the depot's when it has them, else the company default.
    static LiveOperationalState derive(const std::optional<AttendanceRecord> &record,
                                       int graceMinutes,
                                       const std::optional<WalkaroundCheck> &latestCheck,
                                       const CompanyDateTime &now, const QList<Alert> &alerts,
                                       const Shift &shift);
    // A standby shift reads "Standby" whatever its state.
    static QString label(LiveOperationalState state, const Shift &shift);
};
