#include "localbackend/demo_depots_seed.h"

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"

namespace localbackend {

void seedDemoDepots(LocalBackend &backend, const QDate &today)
{
    Q_UNUSED(backend);
    Q_UNUSED(today);
}

} // namespace localbackend
