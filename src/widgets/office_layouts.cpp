/*
 * Builds box layouts without margins on a holder widget, and empties a layout so that its part can
 * be filled again.
 */
#include "widgets/office_layouts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/ui/retire_widget.h"

namespace {

template <typename Layout> Layout *officeFlushLayout(QWidget *holder, int spacing)
{
    auto *layout = new Layout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        layout->setSpacing(spacing);
    return layout;
}

} // namespace

QVBoxLayout *OfficeLayouts::column(QWidget *holder, int spacing)
{
    return officeFlushLayout<QVBoxLayout>(holder, spacing);
}

QHBoxLayout *OfficeLayouts::row(QWidget *holder, int spacing)
{
    return officeFlushLayout<QHBoxLayout>(holder, spacing);
}

void OfficeLayouts::clear(QLayout *layout)
{
    // Taking item 0 hands it over and moves the rest up, so the loop ends once the layout is
    // empty, and each item must be deleted here.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            platform::ui::retireWidget(widget);
        delete item;
    }
}
