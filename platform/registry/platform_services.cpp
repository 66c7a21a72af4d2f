/*
 * Holds one process-wide table of shared service pointers behind static getters and setters. A
 * getter copies its pointer out through a check that throws a StateError naming an empty slot;
 * error tracking alone skips the check and may come back null. A setter stores the pointer first
 * and then, for most services, tells the registration observer the service's name. Nothing here
 * takes a lock, so registration must not overlap with lookups on another thread.
 */
#include "platform/registry/platform_services.h"

#include "platform/crash/error_tracking.h"
#include "platform/errors/errors.h"

namespace platform {

namespace {
// A null pointer means not registered. Defaults must stay empty, because reset assigns a fresh
// Registry and so clears a newly added field without more code.
struct Registry
{
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<SecureStore> secureStore;
    std::shared_ptr<crash::ErrorTracking> errorTracking;
    // The desktop host's services beyond the stores.
    std::shared_ptr<AppLinks> appLinks;
    std::shared_ptr<ConnectivityMonitor> connectivity;
    std::shared_ptr<FilePicker> filePicker;
    std::shared_ptr<FileSelector> fileSelector;
    std::shared_ptr<Geolocation> geolocation;
    std::shared_ptr<PackageInfoProvider> packageInfo;
    std::shared_ptr<PdfPrinter> pdfPrinter;
    std::shared_ptr<ShareSheet> shareSheet;
    std::shared_ptr<Clipboard> clipboard;
    std::shared_ptr<UrlLauncher> urlLauncher;
    // Kept beside the services, so reset drops the observer along with them.
    std::function<void(const QString &)> observer;
    std::shared_ptr<RegionMonitor> regionMonitor;
};

// Built on the first call, so even code running during static initialisation can register a
// service. Returned by reference, since the setters write through it.
Registry &registry()
{
    static Registry r;
    return r;
}

// Returns a copy, which makes the caller one more owner: the service outlives a later replacement
// or reset for as long as the caller holds it. The name is used only for the error, as in
// "Platform service not registered: printing".
template <typename T>
std::shared_ptr<T> require(const std::shared_ptr<T> &service, const char *name)
{
    if (!service)
        throw StateError(
            QStringLiteral("Platform service not registered: %1").arg(QLatin1String(name)));
    return service;
}

// Runs the observer inside the setter, after the slot is written, so an observer that looks the
// service up finds the new one. Storing a null pointer is announced as well.
void notifyRegistered(const char *name)
{
    if (registry().observer)
        registry().observer(QLatin1String(name));
}
} // namespace

std::shared_ptr<PreferencesStore> PlatformServices::preferences()
{
    return require(registry().preferences, "preferences");
}

std::shared_ptr<SecureStore> PlatformServices::secureStore()
{
    return require(registry().secureStore, "secure store");
}

void PlatformServices::setPreferences(std::shared_ptr<PreferencesStore> store)
{
    registry().preferences = std::move(store);
    notifyRegistered("preferences");
}

void PlatformServices::setSecureStore(std::shared_ptr<SecureStore> store)
{
    registry().secureStore = std::move(store);
    notifyRegistered("secure store");
}

std::shared_ptr<AppLinks> PlatformServices::appLinks()
{
    return require(registry().appLinks, "app links");
}

std::shared_ptr<ConnectivityMonitor> PlatformServices::connectivity()
{
    return require(registry().connectivity, "connectivity");
}

std::shared_ptr<FilePicker> PlatformServices::filePicker()
{
    return require(registry().filePicker, "file picker");
}

std::shared_ptr<FileSelector> PlatformServices::fileSelector()
{
    return require(registry().fileSelector, "file selector");
}

std::shared_ptr<Geolocation> PlatformServices::geolocation()
{
    return require(registry().geolocation, "geolocation");
}

std::shared_ptr<PackageInfoProvider> PlatformServices::packageInfo()
{
    return require(registry().packageInfo, "package info");
}

// Goes by "printing", both here and to the observer, so code that compares names must use that
// text.
std::shared_ptr<PdfPrinter> PlatformServices::pdfPrinter()
{
    return require(registry().pdfPrinter, "printing");
}

std::shared_ptr<Clipboard> PlatformServices::clipboard()
{
    return require(registry().clipboard, "clipboard");
}

std::shared_ptr<ShareSheet> PlatformServices::shareSheet()
{
    return require(registry().shareSheet, "share sheet");
}

std::shared_ptr<UrlLauncher> PlatformServices::urlLauncher()
{
    return require(registry().urlLauncher, "url launcher");
}

void PlatformServices::setAppLinks(std::shared_ptr<AppLinks> links)
{
    registry().appLinks = std::move(links);
    notifyRegistered("app links");
}

void PlatformServices::setConnectivity(std::shared_ptr<ConnectivityMonitor> monitor)
{
    registry().connectivity = std::move(monitor);
    notifyRegistered("connectivity");
}

void PlatformServices::setFilePicker(std::shared_ptr<FilePicker> picker)
{
    registry().filePicker = std::move(picker);
    notifyRegistered("file picker");
}

void PlatformServices::setFileSelector(std::shared_ptr<FileSelector> selector)
{
    registry().fileSelector = std::move(selector);
    notifyRegistered("file selector");
}

void PlatformServices::setGeolocation(std::shared_ptr<Geolocation> geolocation)
{
    registry().geolocation = std::move(geolocation);
    notifyRegistered("geolocation");
}

void PlatformServices::setPackageInfo(std::shared_ptr<PackageInfoProvider> provider)
{
    registry().packageInfo = std::move(provider);
    notifyRegistered("package info");
}

void PlatformServices::setPdfPrinter(std::shared_ptr<PdfPrinter> printer)
{
    registry().pdfPrinter = std::move(printer);
    notifyRegistered("printing");
}

void PlatformServices::setClipboard(std::shared_ptr<Clipboard> clipboard)
{
    registry().clipboard = std::move(clipboard);
}

void PlatformServices::setShareSheet(std::shared_ptr<ShareSheet> sheet)
{
    registry().shareSheet = std::move(sheet);
    notifyRegistered("share sheet");
}

void PlatformServices::setUrlLauncher(std::shared_ptr<UrlLauncher> launcher)
{
    registry().urlLauncher = std::move(launcher);
    notifyRegistered("url launcher");
}

// Not retroactive: services registered earlier are not reported, so set it before the first
// registration. An empty function turns the reports off.
void PlatformServices::setRegistrationObserver(std::function<void(const QString &)> observer)
{
    registry().observer = std::move(observer);
}

// Hands out the slot as it is, so callers must test for null before using it.
std::shared_ptr<crash::ErrorTracking> PlatformServices::errorTracking()
{
    return registry().errorTracking;
}

// The observer is not told. Passing null switches error tracking off again.
void PlatformServices::setErrorTracking(std::shared_ptr<crash::ErrorTracking> tracking)
{
    registry().errorTracking = std::move(tracking);
}

std::shared_ptr<RegionMonitor> PlatformServices::regionMonitor()
{
    return require(registry().regionMonitor, "region monitor");
}

// The observer is not told, which keeps this name out of the order it records for the desktop
// host.
void PlatformServices::setRegionMonitor(std::shared_ptr<RegionMonitor> monitor)
{
    registry().regionMonitor = std::move(monitor);
}

// Also drops the observer and error tracking. A service with another owner lives on, but the
// checked getters throw until something is registered again.
void PlatformServices::reset()
{
    registry() = {};
}

} // namespace platform
