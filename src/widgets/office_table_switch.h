#pragma once

#include <QPoint>
#include <QRect>
#include <optional>

class QEvent;
class QPainter;

// The on/off switch a list table draws in a row's actions cell (the row's active flag), and how
// that cell takes the mouse, so that every list's switch looks and answers the same.
namespace OfficeTableSwitch {

// Where the switch lies inside its cell.
QRect rect(const QRect &cell);
void paint(QPainter *painter, const QRect &cell, bool on);
// A press or a double click on the cell: the cell keeps it, so the row under it opens nothing.
bool isPress(const QEvent *event);
// Where a release on the cell fell; none for any other event.
std::optional<QPoint> releasedAt(QEvent *event);

} // namespace OfficeTableSwitch
