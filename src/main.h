#pragma once

#include <QtCore/qglobal.h>

class QMainWindow;

#if defined(PLIMSORRA_APP_LIBRARY)
#define PLIMSORRA_APP_EXPORT Q_DECL_EXPORT
#else
#define PLIMSORRA_APP_EXPORT Q_DECL_IMPORT
#endif

namespace plimsorra {
// The application's entry point. The host has already created the QApplication and registered
// its platform services; this builds the root window and runs the event loop.
PLIMSORRA_APP_EXPORT int runApplication();
// The same in the host's main window: the library fills the window's content.
PLIMSORRA_APP_EXPORT int runApplication(QMainWindow &window);
} // namespace plimsorra
