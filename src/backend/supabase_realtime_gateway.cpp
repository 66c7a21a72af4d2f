#include "backend/supabase_realtime_gateway.h"

SupabaseRealtimeGateway::SupabaseRealtimeGateway() = default;

SupabaseRealtimeGateway::~SupabaseRealtimeGateway() = default;
