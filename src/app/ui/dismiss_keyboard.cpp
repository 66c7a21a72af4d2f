/*
 * Clears the focus of a typing widget when a mouse press lands outside its rectangle, by filtering
 * the events of the whole application. The constructor and the destructor both go through qApp, so
 * the application object must exist at both moments. The filter returns false on every path, so it
 * swallows no event.
 */
#include "app/ui/dismiss_keyboard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// A spin box is listed because it holds the focus itself on behalf of its inner line edit.
bool takesTyping(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) != nullptr
        || qobject_cast<const QTextEdit *>(widget) != nullptr
        || qobject_cast<const QPlainTextEdit *>(widget) != nullptr
        || qobject_cast<const QAbstractSpinBox *>(widget) != nullptr;
}

} // namespace

DismissKeyboard::DismissKeyboard(QObject *parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

DismissKeyboard::~DismissKeyboard()
{
    qApp->removeEventFilter(this);
}

bool DismissKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    // The widget check also makes the later cast of watched to QWidget valid, since the filter
    // sees events of plain objects and windows too.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
        return false;
    QWidget *focused = QApplication::focusWidget();
    if (focused == nullptr || !focused->hasFocus() || !takesTyping(focused))
        return false;
    auto *target = static_cast<QWidget *>(watched);
    // A press in another window (a popup, a dialog) leaves this window's field alone.
    if (target->window() != focused->window())
        return false;
    const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
    const QRect field(focused->mapToGlobal(QPoint(0, 0)), focused->size());
    // Both sides are in global coordinates: a 300 by 40 field at (100, 200) covers x 100 to 399,
    // so a press at (400, 210) clears the focus.
    if (!field.contains(global))
        focused->clearFocus();
    return false;
}
