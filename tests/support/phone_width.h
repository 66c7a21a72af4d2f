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

} // namespace testsupport
