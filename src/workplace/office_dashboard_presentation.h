#pragma once

#include <QString>

#include "workplace/company.h"
#include "workplace/office_dashboard_section_prefs.h"

class CompanyDateTime;

// What the office dashboard greets with and which of its sections it shows for a company. Reads
// the company passed in afresh, so a saved settings change applies on the next call.
class OfficeDashboardPresentation
{
public:
    OfficeDashboardPresentation() = delete;

    static QString greeting(const CompanyDateTime &companyNow);
    static QString greetingForHour(int hour);
    // The on-shift section needs attendance; every other section can always be offered.
    static bool isAvailable(const Company &company, OfficeDashboardSection section);
    static bool isVisible(const Company &company, OfficeDashboardSection section);
    // Any of on shift, open defects, checks and off road.
    static bool anyMetricVisible(const Company &company);
};
