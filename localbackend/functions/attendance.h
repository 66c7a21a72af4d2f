#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The attendance server functions over the local backend's tables, as a stand-in for the
// hosted ones: verify_arrival (the caller's own shift, its clock-in window, the fix's accuracy
// and the depot's clock-in zones or, without any active zone, its own fence),
// decide_attendance_overtime (office members of the record's workplace) and
// submit_presence_evidence (members of the depot's workplace; one row per workplace and source
// event id).
void registerAttendanceFunctions(LocalBackend &backend);

} // namespace localbackend::functions
