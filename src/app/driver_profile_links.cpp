/*
 * Builds the texts and routes for the driver's profile rows. The link list depends only on the
 * employment type and the app-switch texts only on the current role, so each call returns fresh
 * values and keeps no state.
 */
#include "app/driver_profile_links.h"

#include "app/app_routes.h"

QList<DriverProfileLink> DriverProfileLinks::workLinks(EmploymentType employmentType)
{
    QList<DriverProfileLink> links{
        {QStringLiteral("badge"), QStringLiteral("My compliance"),
         QStringLiteral("Licences, training and certificates"), AppRoutes::driverCompliance},
        {QStringLiteral("schedule"), QStringLiteral("My hours"),
         QStringLiteral("Attendance and worked time"), AppRoutes::driverHours},
        {QStringLiteral("description"), QStringLiteral("Company documents"),
         QStringLiteral("Assigned documents and acknowledgements"), AppRoutes::driverDocuments},
        {QStringLiteral("event_available"), QStringLiteral("My availability"),
         QStringLiteral("Holiday, sickness and time off"), AppRoutes::driverAvailability},
    };
    // Appended at this point so that it lands straight after "My availability", at index 4.
    // Zero-hours drivers get eight links and others seven, with the last three moving down by one,
    // so a row's position does not identify it.
    if (employmentType == EmploymentType::zeroHours)
        links.append({QStringLiteral("handshake"), QStringLiteral("Work availability"),
                      QStringLiteral("Mark dates available or unavailable"),
                      AppRoutes::driverWorkAvailability});
    links.append({QStringLiteral("report"), QStringLiteral("My incidents"),
                  QStringLiteral("View and report operational incidents"),
                  AppRoutes::driverIncidents});
    links.append({QStringLiteral("folder"), QStringLiteral("Vehicle documents"),
                  QStringLiteral("Manuals and driver-visible vehicle files"),
                  AppRoutes::driverVehicleDocuments});
    links.append({QStringLiteral("campaign"), QStringLiteral("Announcements"),
                  QStringLiteral("Company notices and safety messages"),
                  AppRoutes::driverAnnouncements});
    return links;
}

QString DriverProfileLinks::appSwitchTitle(UserRole currentRole)
{
    // Every role other than office is offered the office app. The subtitle makes the same test,
    // and the two must stay in step or the row would name one app and describe the other.
    return currentRole == UserRole::office ? QStringLiteral("Driver app")
                                           : QStringLiteral("Office app");
}

QString DriverProfileLinks::appSwitchSubtitle(UserRole currentRole)
{
    return currentRole == UserRole::office
        ? QStringLiteral("Open your shifts, checks and driver home.")
        : QStringLiteral("Open rota, fleet and office tools.");
}
