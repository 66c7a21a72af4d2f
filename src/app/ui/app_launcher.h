#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

class QMainWindow;

// Brings the application up: runs start-up and shows the root application, or the start-up
// failure screen with a Retry that runs start-up again. What it shows goes into the host's
// window when one is attached (below the demo banner), else into a window of its own.
class AppLauncher
{
public:
    AppLauncher() = delete;

    // The window the application fills from now on; its earlier content is replaced.
    static void attach(QMainWindow &window);
    static void detach();

    // Never fails: a core start-up failure ends on the failure screen.
    static QCoro::Task<> startApp();
    // What is on screen: the root application or the failure screen, if either.
    static QWidget *content();
    // Routes failures of detached tasks to the crash reporter and a transient message.
    static void installFailureHandler();
    // Tests: drops what is shown and the attached window.
    static void resetForTests();
};
