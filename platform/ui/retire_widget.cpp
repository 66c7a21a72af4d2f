/*
 * Hides and unparents a widget now, leaving its deletion to the event loop.
 */
#include "platform/ui/retire_widget.h"

#include <QWidget>

namespace platform::ui {

void retireWidget(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace platform::ui
