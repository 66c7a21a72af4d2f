#pragma once

#include <functional>
#include <memory>

#include "platform/connectivity/connectivity_monitor.h"
#include "platform/location/region_monitor.h"
#include "platform/services/app_links.h"
#include "platform/services/device_services.h"
#include "platform/services/file_dialogs.h"
#include "platform/services/outward_services.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_store.h"

namespace platform::crash {
class ErrorTracking;
}

namespace platform {

// Where the application finds its platform services. The desktop host registers the real ones
// at start-up, in its fixed order; tests register in-memory ones. Asking for a service that was
// never registered is a programming error and throws a StateError naming it.
//
// Services are handed out shared: work that awaits a service (a keychain job) keeps it alive
// however long it takes, even when the registration is replaced or reset meanwhile. Hold the
// pointer in a named local across a co_await. QObject services are registered through
// makeSharedQObject, so the last owner letting go never deletes one inside its own signal.
class PlatformServices
{
public:
    static std::shared_ptr<PreferencesStore> preferences();
    static std::shared_ptr<SecureStore> secureStore();

    static void setPreferences(std::shared_ptr<PreferencesStore> store);
    static void setSecureStore(std::shared_ptr<SecureStore> store);

    // Error tracking is optional: none registered (the default) means reporting is off.
    static std::shared_ptr<crash::ErrorTracking> errorTracking();
    static void setErrorTracking(std::shared_ptr<crash::ErrorTracking> tracking);
    // The desktop host's services beyond the stores.
    static std::shared_ptr<AppLinks> appLinks();
    static std::shared_ptr<Clipboard> clipboard();
    static std::shared_ptr<ConnectivityMonitor> connectivity();
    static std::shared_ptr<FilePicker> filePicker();
    static std::shared_ptr<FileSelector> fileSelector();
    static std::shared_ptr<Geolocation> geolocation();
    static std::shared_ptr<PackageInfoProvider> packageInfo();
    static std::shared_ptr<PdfPrinter> pdfPrinter();
    static std::shared_ptr<ShareSheet> shareSheet();
    static std::shared_ptr<UrlLauncher> urlLauncher();
    static void setAppLinks(std::shared_ptr<AppLinks> links);
    // The clipboard goes with the share sheet (on a desktop the share sheet is the clipboard):
    // the host installs both in the share sheet's turn, and the observer hears that one name.
    static void setClipboard(std::shared_ptr<Clipboard> clipboard);
    static void setConnectivity(std::shared_ptr<ConnectivityMonitor> monitor);
    static void setFilePicker(std::shared_ptr<FilePicker> picker);
    static void setFileSelector(std::shared_ptr<FileSelector> selector);
    static void setGeolocation(std::shared_ptr<Geolocation> geolocation);
    static void setPackageInfo(std::shared_ptr<PackageInfoProvider> provider);
    static void setPdfPrinter(std::shared_ptr<PdfPrinter> printer);
    static void setShareSheet(std::shared_ptr<ShareSheet> sheet);
    static void setUrlLauncher(std::shared_ptr<UrlLauncher> launcher);
    // Told the name of each service as it is registered (the host's order test); empty: none.
    static void setRegistrationObserver(std::function<void(const QString &name)> observer);

    // Region monitoring exists on phones only; it is not one of the desktop host's services.
    static std::shared_ptr<RegionMonitor> regionMonitor();
    static void setRegionMonitor(std::shared_ptr<RegionMonitor> monitor);

    // Drops every registration (tests call this between cases).
    static void reset();
};

} // namespace platform
