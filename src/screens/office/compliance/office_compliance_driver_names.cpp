/*
 * Fetches the member list and hands it to driverNamesById; a std::exception ends here, so a caller
 * awaiting this beside its main reads does not fail with it.
 */
#include "screens/office/compliance/office_compliance_driver_names.h"

#include <exception>

#include "documents/office_compliance_presentation.h"
#include "workplace/user_service.h"

QCoro::Task<QHash<QString, QString>> officeComplianceDriverNames()
{
    QList<AppUser> members;
    try {
        UserService users;
        members = co_await users.getUsers();
    } catch (const std::exception &) {
        members.clear();
    }
    co_return OfficeCompliancePresentation::driverNamesById(members);
}
