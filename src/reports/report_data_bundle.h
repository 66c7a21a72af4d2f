#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include "attendance/attendance_record.h"
#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "fleet/shift_vehicle_usage.h"
#include "fleet/vehicle.h"
#include "rota/shift.h"
#include "workplace/company.h"

// One loaded period of the active workplace, narrowed to its company. Calculators read it and
// nothing else.
struct ReportDataBundle
{
    using AttendanceByShift = QHash<QString, AttendanceRecord>;
    using GraceMinutesFor = std::function<int(const Shift &)>;

    Company company;
    QList<Shift> shifts; // scheduled start in the period, earliest first
    AttendanceByShift attendanceByShift; // scheduled start in the period, by shift id
    QList<WalkaroundCheck> checks; // submitted in the period, newest first
    QList<ShiftVehicleUsage> usages; // started in the period, newest first
    QList<Defect> defects; // open, or reported, resolved or closed in the period
    QList<Vehicle> vehicles;
    // The shift's depot grace when its depot was loaded, else the company default.
    GraceMinutesFor graceMinutesFor;
};
