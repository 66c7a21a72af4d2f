#pragma once

#include <QColor>
#include <QList>
#include <QRect>
#include <QStyledItemDelegate>
#include <optional>

#include "pages/office/office_drivers_list_data.h"
#include "widgets/office_list_table_model.h"
#include "widgets/office_table_switch.h"
#include "widgets/office_weighted_table.h"

// The directory's rows: one driver each, in the filter's order, with what the rows show worked
// out once per change so that painting and scrolling do no rule work.
class OfficeDriversTableModel final : public OfficeListTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriversTableModel)

public:
    enum Column {
        driverColumn,
        contactColumn,
        accountColumn,
        shiftStatusColumn,
        activityColumn,
        actionsColumn,
        columnCount_
    };
    // Driver column: the initials. Account and actions columns: the active flag. Shift status
    // column: the status as an int, or invalid for none.
    static constexpr int detailRole = Qt::UserRole + 1;
    // Shift status column: whether today's shift is a standby one.
    static constexpr int standbyRole = Qt::UserRole + 2;
    static constexpr int actionsWidth = 88;
    static constexpr int minimumTableWidth = 1100;

    explicit OfficeDriversTableModel(QObject *parent = nullptr);
    ~OfficeDriversTableModel() override;

    // The table's columns, with their relative widths.
    static const QList<OfficeTableColumn> &columns();
    // The row tint as a colour; invalid for none.
    static QColor tintColor(const std::optional<OfficeDriverRowTint> &tint);

    void setRows(const QList<AppUser> &drivers, const OfficeDriversListData &data);
    const QList<AppUser> &drivers() const { return m_drivers; }
    const OfficeDriverRowContent &content(int row) const { return m_contents.at(row); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    qsizetype entryCount() const override { return m_drivers.size(); }
    QList<AppUser> m_drivers;
    QList<OfficeDriverRowContent> m_contents;
    QList<QColor> m_tints;
};

// Draws the avatar, the account word, the status badge, the two-line activity and the account
// switch, and turns a click on the switch into a signal; a click elsewhere on a row is the
// view's own.
class OfficeDriversDelegate final : public OfficeActionsCellDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDriversDelegate)

public:
    explicit OfficeDriversDelegate(QObject *parent = nullptr);
    ~OfficeDriversDelegate() override;

    // Where, inside an actions cell, the switch lies.
    static QRect switchRect(const QRect &cell) { return OfficeTableSwitch::rect(cell); }

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void activeToggled(int row, bool active);

protected:
    void actionsReleased(const QModelIndex &index, const QRect &cell, QPoint at) override;
};
