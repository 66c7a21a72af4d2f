#pragma once

#include <string>

class QWidget;

namespace testsupport {

// The narrow phone a driver page must fit, in logical pixels.
inline constexpr int kPhoneWidth = 390;

// What makes a shown page wider than its window: the page itself when its minimum width passes
// the window's, and each visible scroll area inside it that scrolls sideways, each named by class
// and object name with the innermost widgets that will not shrink, and each filter pill whose
// label is wider than the pill, one a line. Empty when the page fits. Lays out pending changes
// first.
std::string sidewaysOverflow(QWidget *page);

// What is cut off on the right without a way to reach it: each visible widget of the page whose
// right edge passes the edge of what clips it (the window, or a scroll area that never scrolls
// sideways), one a line, named by class and object name. Widgets inside a scroll area that does
// scroll sideways are left to sidewaysOverflow. Empty when nothing is cut. With leavesOnly, only
// the views that hold no visible views of their own: what the user would miss.
std::string cutOnTheRight(QWidget *page, bool leavesOnly = false);

// The same below, for the views that hold no visible views of their own: each whose bottom edge
// passes the edge of what clips it (the window, or the viewport of a scroll area, past what its
// scroll range reaches, bar shown or not), one a line. Empty when nothing is cut.
std::string cutAtTheBottom(QWidget *page);

// Each visible push button under the widget whose label (with its icon) is wider than the button
// leaves room for, one a line: a layout squeezed it below its size and its text is cut at both
// ends. Empty when every label fits.
std::string squeezedButtons(QWidget *root);

} // namespace testsupport
