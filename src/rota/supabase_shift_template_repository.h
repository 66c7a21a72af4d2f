/*
 * Offers the shift templates of one company scope through the ShiftTemplateRepository interface.
 */
#pragma once

#include "backend/company_scope.h"
#include "rota/shift_template_repository.h"

// The shift_templates table, over the caller's scope.
class SupabaseShiftTemplateRepository final : public ShiftTemplateRepository
{
public:
    explicit SupabaseShiftTemplateRepository(CompanyScope scope);

    // Passing false adds the inactive templates; it does not select them alone.
    QCoro::Task<QList<ShiftTemplate>> getTemplates(bool activeOnly) override;
    QCoro::Task<ShiftTemplate> saveTemplate(ShiftTemplate shiftTemplate) override;
    QCoro::Task<> setTemplateActive(bool active, QString templateId) override;

private:
    CompanyScope m_scope;
};
