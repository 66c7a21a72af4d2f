#include "widgets/pull_to_refresh.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

PullToRefreshGesture::PullToRefreshGesture(QScrollArea *area)
    : QObject(area)
    , m_area(area)
    , m_viewport(area->viewport())
{
    area->viewport()->installEventFilter(this);
}

PullToRefreshGesture::~PullToRefreshGesture() = default;

bool PullToRefreshGesture::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport's own pointer: its last events come while the scroll area is torn down,
    // when the area can no longer be asked for it.
    if (watched != m_viewport)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only from the top: lower down the same drag scrolls the page back up.
        if (m_area->verticalScrollBar()->value() == 0)
            m_startY = int(mouse->position().y());
    } else if (event->type() == QEvent::MouseButtonRelease && m_startY) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int travelled = int(mouse->position().y()) - *m_startY;
        m_startY.reset();
        if (travelled >= pullDistance)
            emit pulled();
    }
    return QObject::eventFilter(watched, event);
}
