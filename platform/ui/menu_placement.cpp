#include "platform/ui/menu_placement.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <algorithm>

namespace platform::ui {

QRect inwardMenuGeometry(const QRect &menu, const QRect &window, const QRect &anchor)
{
    QRect placed = menu;
    if (placed.right() > window.right())
        placed.moveRight(anchor.isValid() ? std::min(window.right(), anchor.right())
                                          : window.right());
    if (placed.bottom() > window.bottom() && anchor.isValid()
        && anchor.top() - placed.height() >= window.top())
        placed.moveBottom(anchor.top() - 1);
    if (placed.bottom() > window.bottom())
        placed.moveBottom(window.bottom());
    // A menu larger than the window keeps its start in view.
    if (placed.left() < window.left())
        placed.moveLeft(window.left());
    if (placed.top() < window.top())
        placed.moveTop(window.top());
    return placed;
}

void keepMenuInsideWindow(QMenu *menu)
{
    if (menu == nullptr)
        return;
    QWidget *owner = menu->parentWidget();
    QWidget *window = owner != nullptr ? owner->window() : QApplication::activeWindow();
    if (window == nullptr || window == menu)
        return;
    const QRect windowRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    QRect anchor;
    // A menu of a menu bar or of another menu already sits where the bar or menu puts it.
    if (owner != nullptr && qobject_cast<QMenu *>(owner) == nullptr
        && qobject_cast<QMenuBar *>(owner) == nullptr && !owner->isWindow())
        anchor = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    const QRect placed = inwardMenuGeometry(menu->geometry(), windowRect, anchor);
    if (placed != menu->geometry())
        menu->move(placed.topLeft());
}

} // namespace platform::ui
