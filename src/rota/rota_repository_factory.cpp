/*
 * Builds the Supabase-backed shift, rota week and shift template repositories, each returned as a
 * unique_ptr to its base type, so the caller owns it and needn't name the Supabase class.
 */
#include "backend/repository_factory.h"

#include "rota/supabase_rota_week_repository.h"
#include "rota/supabase_shift_repository.h"
#include "rota/supabase_shift_template_repository.h"

// RepositoryFactory's members for the rota repositories, declared with the others in
// backend/repository_factory.h.
std::unique_ptr<ShiftRepository> RepositoryFactory::shift(CompanyScope scope)
{
    return make<SupabaseShiftRepository>(std::move(scope));
}

std::unique_ptr<RotaWeekRepository> RepositoryFactory::rotaWeek(CompanyClock clock,
                                                                CompanyScope scope)
{
    // Both parameters were taken by value, so the moves use up this call's own objects and neither
    // may be read afterwards.
    return make<SupabaseRotaWeekRepository>(std::move(clock), std::move(scope));
}

std::unique_ptr<ShiftTemplateRepository> RepositoryFactory::shiftTemplate(CompanyScope scope)
{
    return make<SupabaseShiftTemplateRepository>(std::move(scope));
}
