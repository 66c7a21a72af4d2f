/*
 * Answers a view's size and header requests from the stored titles and from entryCount(), which a
 * derived model supplies.
 */
#include "widgets/office_list_table_model.h"

OfficeListTableModel::OfficeListTableModel(QStringList titles, QObject *parent)
    : QAbstractTableModel(parent)
    , m_titles(std::move(titles))
{ }

OfficeListTableModel::~OfficeListTableModel() = default;

int OfficeListTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children in a flat table, so the count beneath
    // one is 0.
    return parent.isValid() ? 0 : int(entryCount());
}

int OfficeListTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant OfficeListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0
        || section >= m_titles.size())
        return {};
    return m_titles.at(section);
}
