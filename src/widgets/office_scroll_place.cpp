#include "widgets/office_scroll_place.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>

namespace {

const char *const kOfficePageScrollName = "officePageScroll";

} // namespace

OfficeScrollPlace::~OfficeScrollPlace()
{
    disconnectWaits();
}

QScrollArea *OfficeScrollPlace::pageScroll(QWidget *page)
{
    if (page == nullptr)
        return nullptr;
    const QString name = QString::fromLatin1(kOfficePageScrollName);
    if (auto *inside = page->findChild<QScrollArea *>(name))
        return inside;
    for (QWidget *up = page->parentWidget(); up != nullptr; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up); area && area->objectName() == name)
            return area;
    }
    return nullptr;
}

void OfficeScrollPlace::remember(QWidget *page, const QString &anchorName)
{
    disconnectWaits();
    m_area = pageScroll(page);
    m_value.reset();
    m_anchorName.clear();
    if (!m_area || !m_area->widget() || m_area->verticalScrollBar()->value() <= 0)
        return;
    const int value = m_area->verticalScrollBar()->value();
    m_value = value;
    QWidget *anchor
        = anchorName.isEmpty() ? nullptr : m_area->widget()->findChild<QWidget *>(anchorName);
    if (anchor && anchor->isVisible()) {
        const int inView = anchor->mapTo(m_area->widget(), QPoint(0, 0)).y() - value;
        if (inView >= 0 && inView < m_area->viewport()->height()) {
            m_anchorName = anchorName;
            m_anchorInView = inView;
        }
    }
}

void OfficeScrollPlace::forget()
{
    disconnectWaits();
    m_value.reset();
}

void OfficeScrollPlace::disconnectWaits()
{
    QObject::disconnect(m_range);
    QObject::disconnect(m_moved);
}

void OfficeScrollPlace::restore(QWidget *page)
{
    disconnectWaits();
    QScrollArea *area = pageScroll(page);
    if (!m_value || !area || area != m_area) {
        m_value.reset();
        return;
    }
    const int plain = *m_value;
    QScrollBar *bar = area->verticalScrollBar();
    const QPointer<QScrollArea> held = area;
    // The new content is laid out on later turns of the loop, and may grow in steps (a table
    // fitted to its rows, pictures, a block that loads on its own): the place is put back as soon
    // as the range holds it, and an anchored place again with every step.
    const auto settle = [this, bar, held, plain] {
        QWidget *anchor = !m_anchorName.isEmpty() && held && held->widget()
            ? held->widget()->findChild<QWidget *>(m_anchorName)
            : nullptr;
        const int wanted
            = anchor ? anchor->mapTo(held->widget(), QPoint(0, 0)).y() - m_anchorInView : plain;
        if (bar->maximum() < wanted) {
            bar->setValue(bar->maximum());
            return;
        }
        if (!anchor) {
            disconnectWaits();
            m_value.reset();
        }
        bar->setValue(std::max(0, wanted));
    };
    m_range = QObject::connect(bar, &QScrollBar::rangeChanged, bar, settle);
    // A scroll of the user's own (not one made here) ends the wait.
    m_moved = QObject::connect(bar, &QScrollBar::actionTriggered, bar, [this] {
        disconnectWaits();
        m_value.reset();
    });
    settle();
}
