#pragma once

#include <QRect>

class QMenu;

namespace platform::ui {

// Where a popup menu opened at `menu` goes so that it stays inside `window` (both global): moved
// inward from an edge it would cross. One that would run past the bottom opens above its anchor
// (the button it belongs to, when `anchor` is valid) instead of below.
QRect inwardMenuGeometry(const QRect &menu, const QRect &window, const QRect &anchor);

// Keeps a menu that is being shown inside the window it belongs to (its parent's window, or the
// active window). The program's application object calls it for every menu it shows.
void keepMenuInsideWindow(QMenu *menu);

} // namespace platform::ui
