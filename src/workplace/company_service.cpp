/*
 * Passes reads and saves of the company record on to a repository that RepositoryFactory makes for
 * the stored scope.
 */
#include "workplace/company_service.h"

#include "backend/repository_factory.h"
#include "workplace/company_repository.h"

CompanyService::CompanyService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<Company> CompanyService::getCurrentCompany()
{
    // The local owns the repository across the co_await, so it lives until the awaited call has
    // finished.
    const std::unique_ptr<CompanyRepository> repository = RepositoryFactory::company(m_scope);
    Company company = co_await repository->getCurrentCompany();
    co_return company;
}

QCoro::Task<Company> CompanyService::updateCompanySettings(Company company)
{
    const std::unique_ptr<CompanyRepository> repository = RepositoryFactory::company(m_scope);
    co_await repository->updateCompanySettings(company);
    co_return company;
}
