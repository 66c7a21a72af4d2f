#include "devices/document_id.h"

#include "backend/supabase_ids.h"

QString generateDocumentId()
{
    return SupabaseIds::newUuidV4();
}
