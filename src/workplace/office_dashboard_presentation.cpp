/*
 * Decides what the office dashboard shows, from nothing but its arguments. A section passes two
 * tests in turn: whether the company can have it at all, then whether its stored preference is on.
 * The check for the metric group is built on that combined answer.
 */
#include "workplace/office_dashboard_presentation.h"

#include "time/company_date_time.h"

QString OfficeDashboardPresentation::greeting(const CompanyDateTime &companyNow)
{
    return greetingForHour(companyNow.hour());
}

QString OfficeDashboardPresentation::greetingForHour(int hour)
{
    // The limits are exclusive: 11 is still morning, 12 to 16 are afternoon and 17 onwards is
    // evening. Hours just after midnight, such as 2, also count as morning.
    if (hour < 12)
        return QStringLiteral("Good morning");
    if (hour < 17)
        return QStringLiteral("Good afternoon");
    return QStringLiteral("Good evening");
}

bool OfficeDashboardPresentation::isAvailable(const Company &company,
                                              OfficeDashboardSection section)
{
    return section != OfficeDashboardSection::onShift || company.attendanceEnabled;
}

bool OfficeDashboardPresentation::isVisible(const Company &company, OfficeDashboardSection section)
{
    // Availability goes first, so a stored onShift preference of true shows nothing while
    // attendance is off.
    if (!isAvailable(company, section))
        return false;
    const OfficeDashboardSectionPrefs &prefs = company.dashboardSections;
    switch (section) {
    case OfficeDashboardSection::onShift:
        return prefs.onShift;
    case OfficeDashboardSection::openDefects:
        return prefs.openDefects;
    case OfficeDashboardSection::checks:
        return prefs.checks;
    case OfficeDashboardSection::offRoad:
        return prefs.offRoad;
    case OfficeDashboardSection::todaysShifts:
        return prefs.todaysShifts;
    case OfficeDashboardSection::recentActivity:
        return prefs.recentActivity;
    case OfficeDashboardSection::dueSoon:
        return prefs.dueSoon;
    }
    // Reached only by a value outside the listed enumerators, which counts as hidden. A new
    // section needs its own case above.
    return false;
}

bool OfficeDashboardPresentation::anyMetricVisible(const Company &company)
{
    for (const auto section : {OfficeDashboardSection::onShift, OfficeDashboardSection::openDefects,
                               OfficeDashboardSection::checks, OfficeDashboardSection::offRoad}) {
        if (isVisible(company, section))
            return true;
    }
    return false;
}
