/*
 * Awaits one template refresh, holding the service in the coroutine frame until it ends.
 */
#include "screens/auth/sign_in_hooks.h"

#include "checks/checklist_template_service.h"

namespace SignInHooks {

QCoro::Task<> refreshPublishedChecklistTemplates()
{
    ChecklistTemplateService templates;
    co_await templates.refreshPublishedTemplates();
}

} // namespace SignInHooks
