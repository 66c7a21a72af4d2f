#pragma once

#include "platform/supabase/supabase_client.h"

// Hands the configured backend client to every repository, gateway and service. Callers obtain
// it at the moment of each call and never keep it in a field, so a call made before
// configuration fails the same way everywhere.
class SupabaseClientProvider
{
public:
    // A handle to the process's client (copies share its session and connections); a
    // StateError before SupabaseConfigService::initialize has succeeded.
    static platform::supabase::SupabaseClient client();
};
