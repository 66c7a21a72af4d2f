#pragma once

#include <QAbstractTableModel>
#include <QStringList>

// The model behind a list page's wide table: a row per entry the page shows, the columns under
// the titles the page gives. A page's model says what its cells hold and how many rows it has;
// the counting and the header are the same for every list.
class OfficeListTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeListTableModel)

public:
    ~OfficeListTableModel() override;

    int rowCount(const QModelIndex &parent = {}) const final;
    int columnCount(const QModelIndex &parent = {}) const final;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const final;

protected:
    OfficeListTableModel(QStringList titles, QObject *parent);

    // The entries shown, one row each.
    virtual qsizetype entryCount() const = 0;

private:
    QStringList m_titles;
};
