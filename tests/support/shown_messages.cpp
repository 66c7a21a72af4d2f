/*
 * Follows a window with two layers of event filters: the one on the window puts a filter on each
 * child added later, and that one records the first label's text when a snack bar gets its Show
 * event. A null window records nothing.
 */
#include "support/shown_messages.h"

#include <QChildEvent>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QWidget>

namespace testsupport {

ShownMessages::ShownMessages(QWidget *window)
    : m_window(window)
{
    if (window == nullptr)
        return;
    window->installEventFilter(this);
}

ShownMessages::~ShownMessages()
{
    // The QPointer is null once the window has been destroyed, so its children are not walked.
    if (m_window == nullptr)
        return;
    m_window->removeEventFilter(this);
    for (QObject *child : m_window->children())
        child->removeEventFilter(this);
}

bool ShownMessages::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window.data()) {
        // The bar is only being built when it is added: its name and text come before it shows.
        if (event->type() == QEvent::ChildAdded)
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        return false;
    }
    if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("snackBar")) {
        if (const QLabel *label = watched->findChild<QLabel *>())
            m_texts.append(label->text());
    }
    return false;
}

} // namespace testsupport
