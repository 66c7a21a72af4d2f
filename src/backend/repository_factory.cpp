#include "backend/repository_factory.h"

#include "backend/supabase_realtime_gateway.h"
#include "backend/supabase_storage_gateway.h"

// The members that build an area's repositories are defined in that area
// (<area>/<area>_repository_factory.cpp): the backend sits below every area and knows none of
// their implementations.

std::unique_ptr<StorageGateway> RepositoryFactory::storage()
{
    return make<SupabaseStorageGateway>();
}

std::unique_ptr<RealtimeGateway> RepositoryFactory::realtime()
{
    return make<SupabaseRealtimeGateway>();
}
