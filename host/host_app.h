#pragma once

#include <functional>

class QMainWindow;

namespace host {

// The application library's entry, given the window to fill; returns the exit code.
using ApplicationEntry = std::function<int(QMainWindow &window)>;

// Runs the program in an existing QApplication: closing the last window quits, the main window
// is made from its interface file, the platform services are registered in their order, demo
// mode (when asked: the build's setting) starts its local backend, and then the library runs.
int runHost(const ApplicationEntry &entry, bool demoMode);

} // namespace host
