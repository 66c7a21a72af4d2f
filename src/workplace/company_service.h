#pragma once

#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "workplace/company.h"

// The active workplace's company record for the screens: its settings and feature switches. The
// repository is built on every call, so a workplace switch takes effect on the next one.
class CompanyService
{
public:
    CompanyService() = default;
    explicit CompanyService(CompanyScope scope);

    QCoro::Task<Company> getCurrentCompany();
    // Answers the company as given once it is saved.
    QCoro::Task<Company> updateCompanySettings(Company company);

private:
    CompanyScope m_scope;
};
