/*
 * Holds one ordered table that pairs a service name with a function installing it into
 * PlatformServices. Listing the names and performing the registration both walk this table, so the
 * reported order cannot drift from the real one. Nothing is constructed until an installer is
 * called. The build target is consulted inside the geolocation entry, so the table has the same
 * names on phone and desktop.
 */
#include "host/host_services.h"

#include <QCoreApplication>
#include <functional>
#include <memory>

#include "app/target_platform.h"
#include "host/desktop_services.h"
#include "platform/connectivity/system_connectivity_monitor.h"
#include "platform/location/qt_positioning_geolocation.h"
#include "platform/registry/platform_services.h"
#include "platform/registry/shared_qobject.h"

namespace host {

namespace {

// One row of the table. The name is a plain pointer, so it has to be a string literal or something
// else that outlives the row.
struct Registration
{
    const char *name;
    std::function<void()> install;
};

QList<Registration> registrations()
{
    using namespace platform;
    // The position in this list is the registration order, so a new service goes where it should
    // be installed, not simply at the end.
    return {
        {"app links",
         [] {
             // The link is looked up in the command line once, at registration, so the application
             // object must already exist.
             PlatformServices::setAppLinks(
                 makeSharedQObject<FixedAppLinks>(FixedAppLinks::linkInArguments(
                     QCoreApplication::arguments(), {QStringLiteral("plimsorra")})));
         }},
        {"connectivity",
         [] { PlatformServices::setConnectivity(makeSharedQObject<SystemConnectivityMonitor>()); }},
        {"file picker",
         [] { PlatformServices::setFilePicker(std::make_shared<DialogFilePicker>()); }},
        {"file selector",
         [] { PlatformServices::setFileSelector(std::make_shared<DialogFileSelector>()); }},
        {"secure store",
         [] { PlatformServices::setSecureStore(std::make_shared<KeychainSecureStore>()); }},
        {"geolocation",
         [] {
             // The phone build has a positioning source and our simulated region monitoring;
             // the desktop office application has neither.
             if (buildTargetPlatform() == TargetPlatform::phone) {
                 PlatformServices::setGeolocation(std::make_shared<QtPositioningGeolocation>());
                 // Only this branch sets a region monitor. Code that uses one has to check for the
                 // phone target first, as installGeofenceBackgroundHook does.
                 PlatformServices::setRegionMonitor(makeSharedQObject<SimulatedRegionMonitor>());
             } else {
                 PlatformServices::setGeolocation(std::make_shared<UnavailableGeolocation>());
             }
         }},
        {"package info",
         [] {
             // Name and version are read here and fixed from then on, so main sets them before
             // registration. The two macros must expand to string literals for QStringLiteral to
             // accept them.
             PlatformServices::setPackageInfo(std::make_shared<FixedPackageInfoProvider>(
                 PackageInfo{QCoreApplication::applicationName(),
                             QStringLiteral(PLIMSORRA_BUNDLE_ID),
                             QCoreApplication::applicationVersion(),
                             QStringLiteral(PLIMSORRA_BUILD_NUMBER)}));
         }},
        {"printing", [] { PlatformServices::setPdfPrinter(std::make_shared<DialogPdfPrinter>()); }},
        // Crash reporting registers here, between printing and sharing.
        {"share sheet",
         [] {
             // One row installs two services, so the number of names is not the number of services
             // registered.
             PlatformServices::setClipboard(std::make_shared<SystemClipboard>());
             PlatformServices::setShareSheet(std::make_shared<ClipboardShareSheet>());
         }},
        {"preferences",
         [] { PlatformServices::setPreferences(std::make_shared<SettingsPreferencesStore>()); }},
        {"url launcher",
         [] { PlatformServices::setUrlLauncher(std::make_shared<SystemUrlLauncher>()); }},
    };
}

} // namespace

// Builds the table and reads only the names, without running an installer, so asking for the order
// registers nothing.
QStringList platformServiceOrder()
{
    QStringList names;
    for (const Registration &registration : registrations())
        names.append(QLatin1String(registration.name));
    return names;
}

void registerPlatformServices()
{
    // Each call builds new service objects. It has to run before installDemoSecureStore and
    // installDemoPosition, because running it afterwards would register over what they put in
    // place.
    for (const Registration &registration : registrations())
        registration.install();
}

} // namespace host
