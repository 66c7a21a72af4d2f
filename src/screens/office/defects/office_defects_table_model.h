#pragma once

#include <QList>
#include <QStyledItemDelegate>

#include "checks/defect.h"
#include "widgets/office_list_table_model.h"

// The register's rows: one defect each, in the order given, with the row tint of the defect
// page and the chips' texts and colours.
class OfficeDefectsTableModel final : public OfficeListTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDefectsTableModel)

public:
    enum Column {
        vehicleColumn,
        descriptionColumn,
        categoryColumn,
        reportedColumn,
        reporterColumn,
        severityColumn,
        statusColumn,
        vehicleStatusColumn,
        columnCount_
    };
    // The colour a chip column draws its pill in.
    static constexpr int chipColorRole = Qt::UserRole + 1;

    explicit OfficeDefectsTableModel(QObject *parent = nullptr);
    ~OfficeDefectsTableModel() override;

    void setDefects(QList<Defect> defects);
    const QList<Defect> &defects() const { return m_defects; }
    // Relative widths of the columns.
    static int columnWeight(int column);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    qsizetype entryCount() const override { return m_defects.size(); }
    QList<Defect> m_defects;
};

// Draws the severity and status cells as pills in their colour.
class OfficeDefectChipDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDefectChipDelegate)

public:
    explicit OfficeDefectChipDelegate(QObject *parent = nullptr);
    ~OfficeDefectChipDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
