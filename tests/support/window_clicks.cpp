/*
 * Drives widgets through their top-level window, so that the point alone decides what receives a
 * press. Clicks and hit tests share one mapping from widget to window coordinates. Choosing in a
 * drop-down takes two such clicks, one to open the list and one on the entry, with a wait between
 * them for whichever form of list appears.
 */
#include "support/window_clicks.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "platform/ui/picker_sheet.h"
#include "support/await_task.h"
#include "support/manual_time.h"

namespace testsupport {

namespace {

// QPoint(-1, -1) stands for the centre: in a widget of 100 by 40 that is (49, 19).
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
    // A window without a native handle, or not exposed in time, gets no click and no report; a
    // caller notices only that the effect is missing.
    if (handle == nullptr || !QTest::qWaitForWindowExposed(handle))
        return;
    // What the user sees has settled: a page still laying itself out, or drawing what it just
    // loaded, would move the widget from under the press.
    drainEvents();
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
    // childAt() gives null where no child covers the point; the window itself is the answer then.
    QWidget *under = window->childAt(pointInWindow(widget, at));
    return under != nullptr ? under : window;
}

bool chooseInDropDown(QComboBox *field, const QString &entry)
{
    if (field == nullptr)
        return false;
    // Scrolled into view first, as the user would.
    for (QWidget *up = field->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(up))
            scroll->ensureWidgetVisible(field);
    }
    clickInWindow(field);
    QWidget *window = field->window();
    platform::ui::PickerSheet *sheet = nullptr;
    // sheet stays null when the field's own view opened, and that selects the branch below.
    const bool opened = pumpUntil([&] {
        if (field->view()->isVisible())
            return true;
        for (platform::ui::PickerSheet *shown :
             window->findChildren<platform::ui::PickerSheet *>()) {
            if (shown->isVisible())
                sheet = shown;
        }
        return sheet != nullptr;
    });
    if (!opened)
        return false;
    if (sheet == nullptr) {
        const int index = field->findText(entry);
        if (index < 0) {
            // Closed again, so that a failed choice leaves no pop-up over the window.
            field->hidePopup();
            return false;
        }
        QAbstractItemView *list = field->view();
        const QModelIndex at
            = field->model()->index(index, field->modelColumn(), field->rootModelIndex());
        // visualRect() depends on the scroll position, so the list is scrolled before the entry's
        // place is read.
        list->scrollTo(at);
        clickInWindow(list->viewport(), list->visualRect(at).center());
    } else {
        QPushButton *row = nullptr;
        for (QPushButton *option :
             sheet->findChildren<QPushButton *>(QStringLiteral("pickerSheetOption"))) {
            if (option->accessibleName() == entry)
                row = option;
        }
        if (row == nullptr) {
            QTest::keyClick(sheet, Qt::Key_Escape);
            return false;
        }
        if (auto *scroll = sheet->findChild<QScrollArea *>())
            scroll->ensureWidgetVisible(row, 0, 0);
        clickInWindow(row);
    }
    return pumpUntil([&] { return field->currentText() == entry; });
}

} // namespace testsupport
