#pragma once

#include <optional>

class OfficeShellScope;
class QWidget;

namespace testsupport {

// Makes the widget stand where the office shell places its pages: an office page shown in it
// (or the widget itself, when it is the page) draws only its own content, as under the router's
// frame, instead of building a frame of its own with a sidebar or bars and a company name that
// loads. The chrome follows the widget's window as the shell's does (desktop from 900, always on
// the desktop build), unless it is given; a test may still change it through the scope.
// Call it before the page is first shown.
OfficeShellScope *standInOfficeShell(QWidget *host,
                                     std::optional<bool> desktopChrome = std::nullopt);

} // namespace testsupport
