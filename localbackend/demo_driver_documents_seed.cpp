#include "localbackend/demo_driver_documents_seed.h"

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"

namespace localbackend {

void seedDemoDriverDocuments(LocalBackend &backend, const QDate &today)
{
    Q_UNUSED(backend);
    Q_UNUSED(today);
}

} // namespace localbackend
