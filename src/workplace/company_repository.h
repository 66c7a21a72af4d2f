#pragma once

#include <qcoro/qcorotask.h>

#include "workplace/company.h"

// The active workplace's own record. Every operation first needs an active workplace and fails
// with "No active workplace selected." before any traffic otherwise.
class CompanyRepository
{
public:
    virtual ~CompanyRepository() = default;

    // Raw: the backend's own failure reaches the caller.
    virtual QCoro::Task<Company> getCurrentCompany() = 0;
    // Writes the settings of the given company onto the active workplace's row (whatever id the
    // given company carries). Fails with a StateError carrying the sentence shown.
    virtual QCoro::Task<> updateCompanySettings(Company company) = 0;
};
