#pragma once

#include <QString>
#include <functional>

#include "app/target_platform.h"

class QMainWindow;

namespace host {

// The application library's entry, given the window to fill; returns the exit code.
using ApplicationEntry = std::function<int(QMainWindow &window)>;

// Runs the program in an existing QApplication: closing the last window quits, the main window
// is made from its interface file, the platform services are registered in their order, demo
// mode (when asked: the build's setting) starts its local backend, and then the library runs.
int runHost(const ApplicationEntry &entry, bool demoMode);

// In demo mode the registered secure store (the keychain) gets a file behind it, in this
// folder inside the demo's data folder, so that a demo on a computer without a working keychain
// keeps its session and saved login across starts. Never outside demo mode: there no secret is
// written in the clear. Needs the platform services registered.
inline const QString demoSecureStoreFolder = QStringLiteral("secure-store");
void installDemoSecureStore(const QString &demoFolder);

// In demo mode the device stands at the demo's position (the demo driver's depot): location is
// on and allowed, every fix answers that place, and the phone's simulated region monitoring has
// the device there, so a shift can be clocked into and out of on a computer without
// positioning. Needs the platform services registered.
void installDemoPosition(double latitude, double longitude);

// On the phone target a region crossing reported while the application is in the background
// (hidden or suspended) goes to the background entry point, as the platform's wake-up would;
// the desktop has no region monitoring. Needs the platform services registered.
void installGeofenceBackgroundHook(TargetPlatform target);

} // namespace host
