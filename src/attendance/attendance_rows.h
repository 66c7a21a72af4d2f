#pragma once

#include "attendance/attendance_record.h"
#include "attendance/presence_evidence.h"
#include "platform/json/json.h"

// Readers of the attendance and presence_evidence tables. The app never writes either table:
// every change goes through a server function.
namespace SupabaseRowMappers {

// Reads a table row and equally the attendance object the attendance server functions answer.
// Positions come as one object per position (a location object, or one with lat/lng aliases)
// or as separate columns. StateError "Attendance shift_id/company_id/driver_id is missing."
// when any of the three is missing; a text column of another kind is a TypeError.
AttendanceRecord attendanceFromRow(const Json &row);

// StateError "PresenceEvidence id/company_id/driver_id/depot_id is missing." when any of the
// four is missing.
PresenceEvidence presenceEvidenceFromRow(const Json &row);

} // namespace SupabaseRowMappers
