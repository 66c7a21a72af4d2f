#include "widgets/office_table_switch.h"

#include <QMouseEvent>
#include <QPainter>

#include "widgets/office_style.h"

QRect OfficeTableSwitch::rect(const QRect &cell)
{
    return QRect(cell.left() + 12, cell.center().y() - 12, 44, 24);
}

void OfficeTableSwitch::paint(QPainter *painter, const QRect &cell, bool on)
{
    const QRect track = rect(cell);
    painter->setPen(Qt::NoPen);
    painter->setBrush(on ? OfficePalette::brandBlue : OfficePalette::grey);
    painter->drawRoundedRect(track, 12, 12);
    painter->setBrush(OfficePalette::white);
    const int knob = track.height() - 6;
    const int x = on ? track.right() - knob - 3 : track.left() + 3;
    painter->drawEllipse(QRect(x, track.top() + 3, knob, knob));
}

bool OfficeTableSwitch::isPress(const QEvent *event)
{
    return event->type() == QEvent::MouseButtonPress
        || event->type() == QEvent::MouseButtonDblClick;
}

std::optional<QPoint> OfficeTableSwitch::releasedAt(QEvent *event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return std::nullopt;
    return static_cast<QMouseEvent *>(event)->position().toPoint();
}
