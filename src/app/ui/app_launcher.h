#pragma once

#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>

// Brings the application up: runs start-up and shows the root application, or the start-up
// failure screen with a Retry that runs start-up again. Owns the one top-level window.
class AppLauncher
{
public:
    AppLauncher() = delete;

    // Never fails: a core start-up failure ends on the failure screen.
    static QCoro::Task<> startApp();
    // The window on screen (the root application or the failure screen), if any.
    static QWidget *window();
    // Routes failures of detached tasks to the crash reporter and a transient message.
    static void installFailureHandler();
    // Tests: closes the window.
    static void resetForTests();
};
