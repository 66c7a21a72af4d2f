#include "screens/auth/sign_in_hooks.h"

namespace SignInHooks {

QCoro::Task<> refreshPublishedChecklistTemplates()
{
    co_return;
}

} // namespace SignInHooks
