#pragma once

#include <QList>
#include <QRect>
#include <QStyledItemDelegate>

#include "screens/office/fleet/office_vehicles_rules.h"
#include "widgets/office_list_table_model.h"
#include "widgets/office_table_switch.h"

// The vehicle list's rows: one vehicle each, in the order given, with their texts worked out
// once per change so that painting and scrolling do no rule work.
class OfficeVehiclesTableModel final : public OfficeListTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehiclesTableModel)

public:
    enum Column {
        vehicleColumn,
        typeColumn,
        statusColumn,
        activityColumn,
        indicatorsColumn,
        equipmentColumn,
        checklistColumn,
        actionsColumn,
        columnCount_
    };
    // On the status column: the operational status as an int. On the actions column: the active
    // flag. On the indicators column: whether the vehicle has open defects.
    static constexpr int flagRole = Qt::UserRole + 1;
    static constexpr int actionsWidth = 120;

    explicit OfficeVehiclesTableModel(QObject *parent = nullptr);
    ~OfficeVehiclesTableModel() override;

    void setRows(const QList<Vehicle> &vehicles, const VehiclesBoardData &data);
    const QList<Vehicle> &vehicles() const { return m_vehicles; }
    // Relative widths of the columns but the last, which is fixed.
    static int columnWeight(int column);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    qsizetype entryCount() const override { return m_vehicles.size(); }
    struct Texts
    {
        QString vehicle;
        QString type;
        QString status;
        QString activity;
        QString indicators;
        QString equipment;
        QString checklist;
        bool hasDefects = false;
    };
    QList<Vehicle> m_vehicles;
    QList<Texts> m_texts;
};

// Draws the status pill and the actions cell (the active switch and the edit button), and turns
// clicks on those two into signals; a click elsewhere on a row is the view's own.
class OfficeVehiclesDelegate final : public OfficeActionsCellDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeVehiclesDelegate)

public:
    explicit OfficeVehiclesDelegate(QObject *parent = nullptr);
    ~OfficeVehiclesDelegate() override;

    // Where, inside an actions cell, the switch and the edit button lie.
    static QRect switchRect(const QRect &cell) { return OfficeTableSwitch::rect(cell); }
    static QRect editRect(const QRect &cell);

    // Where the status pill and, for an inactive vehicle, the word "Inactive" stand in a status
    // cell: side by side where the cell has room for both, else the word under the pill; the
    // pill's text steps down a size where the cell is narrower than the pill.
    struct StatusPlacement
    {
        QRect pill;
        int pillTextSize = 12;
        QRect inactiveWord;
    };
    static StatusPlacement statusPlacement(const QRect &cell, const QString &label, bool inactive);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

Q_SIGNALS:
    void activeToggled(int row, bool active);
    void editRequested(int row);

protected:
    void actionsReleased(const QModelIndex &index, const QRect &cell, QPoint at) override;
};
