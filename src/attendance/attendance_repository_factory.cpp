#include "backend/repository_factory.h"

#include "attendance/supabase_attendance_repository.h"
#include "attendance/supabase_presence_evidence_repository.h"

// RepositoryFactory's members for the attendance repositories, declared with the others in
// backend/repository_factory.h.
std::unique_ptr<AttendanceRepository> RepositoryFactory::attendance(CompanyScope scope)
{
    return make<SupabaseAttendanceRepository>(std::move(scope));
}

std::unique_ptr<PresenceEvidenceRepository> RepositoryFactory::presenceEvidence(CompanyScope scope)
{
    return make<SupabasePresenceEvidenceRepository>(std::move(scope));
}
