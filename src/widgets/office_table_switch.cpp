/*
 * Places and paints the switch of a list table's actions cell, and steers that cell's mouse events
 * past the default delegate handling to actionsReleased.
 */
#include "widgets/office_table_switch.h"

#include <QMouseEvent>
#include <QPainter>

#include "widgets/office_style.h"

QRect OfficeTableSwitch::rect(const QRect &cell)
{
    // A cell 48 high with its top at 0 has its centre at 23, so the track starts at 11.
    return QRect(cell.left() + 12, cell.center().y() - 12, 44, 24);
}

void OfficeTableSwitch::paint(QPainter *painter, const QRect &cell, bool on)
{
    const QRect track = rect(cell);
    painter->setPen(Qt::NoPen);
    painter->setBrush(on ? AppPalette::brandBlue : AppPalette::grey);
    painter->drawRoundedRect(track, 12, 12);
    painter->setBrush(AppPalette::white);
    const int knob = track.height() - 6;
    // With the cell's left at 0 the track spans 12 to 55, and the knob of 18 starts at 34 when on,
    // 15 when off.
    const int x = on ? track.right() - knob - 3 : track.left() + 3;
    painter->drawEllipse(QRect(x, track.top() + 3, knob, knob));
}

OfficeActionsCellDelegate::OfficeActionsCellDelegate(int actionsColumn, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_actionsColumn(actionsColumn)
{ }

OfficeActionsCellDelegate::~OfficeActionsCellDelegate() = default;

bool OfficeActionsCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option,
                                            const QModelIndex &index)
{
    if (index.column() != m_actionsColumn)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        return true;
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Point and cell share the viewport's coordinates, so
    // OfficeTableSwitch::rect(cell).contains(at) tells whether the switch was hit.
    actionsReleased(index, option.rect, static_cast<QMouseEvent *>(event)->position().toPoint());
    return true;
}
