#pragma once

#include <QPoint>
#include <QRect>
#include <QStyledItemDelegate>
#include <optional>

class QEvent;
class QPainter;

// The on/off switch a list table draws in a row's actions cell (the row's active flag), and how
// that cell takes the mouse, so that every list's switch looks and answers the same.
namespace OfficeTableSwitch {

// Where the switch lies inside its cell.
QRect rect(const QRect &cell);
void paint(QPainter *painter, const QRect &cell, bool on);

} // namespace OfficeTableSwitch

// A list table's delegate whose actions cell holds controls (the switch, an edit button): the
// cell keeps every press, so that the row under it opens nothing, and a release on it is handed
// to the page's delegate with where it fell.
class OfficeActionsCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeActionsCellDelegate)

public:
    ~OfficeActionsCellDelegate() override;

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) final;

protected:
    OfficeActionsCellDelegate(int actionsColumn, QObject *parent);

    virtual void actionsReleased(const QModelIndex &index, const QRect &cell, QPoint at) = 0;

private:
    int m_actionsColumn;
};
