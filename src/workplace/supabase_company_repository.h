/*
 * Declares the CompanyRepository implementation that reads and saves the company row its stored
 * scope points to.
 */
#pragma once

#include "backend/company_scope.h"
#include "workplace/company_repository.h"

// The companies table, over the caller's scope.
class SupabaseCompanyRepository final : public CompanyRepository
{
public:
    explicit SupabaseCompanyRepository(CompanyScope scope);

    QCoro::Task<Company> getCurrentCompany() override;
    QCoro::Task<> updateCompanySettings(Company company) override;

private:
    CompanyScope m_scope;
};
