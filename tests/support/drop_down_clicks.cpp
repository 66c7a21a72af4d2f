#include "support/drop_down_clicks.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

#include "support/await_task.h"

namespace testsupport {

bool pickFromDropDown(QComboBox *combo, const QString &text)
{
    if (combo == nullptr)
        return false;
    const int index = combo->findText(text);
    if (index < 0)
        return false;
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView *list = combo->view();
    if (!pumpUntil([list] { return list->isVisible(); }))
        return false;
    // In the open list the arrows move to the entry and Return takes it, as a user may do; a
    // click on an entry is not delivered reliably to a list that has only just opened.
    int at = list->currentIndex().isValid() ? list->currentIndex().row() : combo->currentIndex();
    while (at < index) {
        QTest::keyClick(list, Qt::Key_Down);
        ++at;
    }
    while (at > index) {
        QTest::keyClick(list, Qt::Key_Up);
        --at;
    }
    QTest::keyClick(list, Qt::Key_Return);
    return pumpUntil([list] { return !list->isVisible(); }) && combo->currentIndex() == index;
}

} // namespace testsupport
