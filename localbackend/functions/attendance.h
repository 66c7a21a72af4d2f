#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The attendance server functions over the local backend's tables, as a stand-in for the
// hosted ones: verify_arrival (the caller's own shift, its clock-in window, the fix's accuracy
// and the depot's clock-in zones or, without any active zone, its own fence),
// decide_attendance_overtime (office members of the record's workplace) and
// submit_presence_evidence (members of the depot's workplace; one row per workplace and source
// event id); manual_check_in, manual_check_out, geofence_clock_out and set_late_clock_in_reason
// (the caller's own shift) and office_adjust_attendance (office members of the shift's
// workplace).
void registerAttendanceFunctions(LocalBackend &backend);

} // namespace localbackend::functions
