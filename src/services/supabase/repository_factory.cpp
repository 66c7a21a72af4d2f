#include "services/supabase/repository_factory.h"

#include "services/realtime/supabase_realtime_gateway.h"
#include "services/storage/supabase_storage_gateway.h"

std::unique_ptr<StorageGateway> RepositoryFactory::storage()
{
    return make<SupabaseStorageGateway>();
}

std::unique_ptr<RealtimeGateway> RepositoryFactory::realtime()
{
    return make<SupabaseRealtimeGateway>();
}
