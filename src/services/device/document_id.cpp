/*
 * Makes document ids as random version 4 UUIDs.
 */
#include "services/device/document_id.h"

#include "services/supabase/supabase_ids.h"

QString generateDocumentId()
{
    return SupabaseIds::newUuidV4();
}
