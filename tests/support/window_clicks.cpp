#include "support/window_clicks.h"

#include <QTest>
#include <QWidget>
#include <QWindow>

namespace testsupport {

namespace {

QPoint pointInWindow(const QWidget *widget, QPoint at)
{
    const QPoint local = at == QPoint(-1, -1) ? widget->rect().center() : at;
    return widget->mapTo(widget->window(), local);
}

} // namespace

void clickInWindow(const QWidget *widget, QPoint at, Qt::MouseButton button)
{
    if (widget == nullptr)
        return;
    QWidget *window = widget->window();
    QWindow *handle = window->windowHandle();
    if (handle == nullptr)
        return;
    const QPoint point = pointInWindow(widget, at);
    // Through the window system's queue, as a pointer's press arrives: the application picks
    // the receiver from the point.
    QTest::mousePress(handle, button, {}, point);
    QTest::mouseRelease(handle, button, {}, point);
}

QWidget *widgetUnderPointer(const QWidget *widget, QPoint at)
{
    if (widget == nullptr)
        return nullptr;
    QWidget *window = widget->window();
    QWidget *under = window->childAt(pointInWindow(widget, at));
    return under != nullptr ? under : window;
}

} // namespace testsupport
