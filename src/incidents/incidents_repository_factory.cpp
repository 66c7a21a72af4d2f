#include "backend/repository_factory.h"

#include "incidents/supabase_incident_repository.h"

// RepositoryFactory's members for the incidents repositories, declared with the others in
// backend/repository_factory.h.
std::unique_ptr<IncidentRepository> RepositoryFactory::incidents()
{
    return make<SupabaseIncidentRepository>(ownScope());
}
