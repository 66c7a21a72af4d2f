#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "localbackend/http_exchange.h"
#include "localbackend/row_policies.h"
#include "localbackend/schema.h"
#include "platform/json/json.h"

namespace localbackend {

// One table's rows in insertion order, and for each of its unique keys (in the schema's order)
// the key text of every row that has one with that row's position, so that an insert finds a
// clash without reading the table.
struct StoredTable
{
    QList<Json> rows;
    QList<QHash<std::string, qsizetype>> uniqueIndexes;
    // Each row's columns as "*" answers them ("name":value,...), by position: written the first
    // time a read answers the row and all dropped when the table is next written, so that
    // reading the same rows again copies their text instead of writing it value by value.
    mutable std::vector<std::optional<std::string>> columnTexts;
};

// The tables' rows in memory and the PostgREST dialect over them: reads with filters, embedding,
// ordering and ranges; inserts, upserts, updates and deletes. Every write is all or nothing.
class TableStore
{
public:
    explicit TableStore(Schema schema);

    const Schema &schema() const { return m_schema; }
    void addTable(TableSchema table);

    // Inserts one row (an object) or several (an array) as a client's insert would, defaults
    // and checks included; returns the stored rows. Throws HttpFailure.
    Json insert(const QString &table, const Json &rows, qint64 nowMicros);
    // The stored rows of a table, in insertion order (an empty list for an unknown table); const
    // so that a loop over the answer reads the shared rows instead of detaching a copy first.
    const QList<Json> rows(const QString &table) const;
    // Which stored rows a change or removal is for, and what a change does to one.
    using RowMatch = std::function<bool(const Json &row)>;
    using RowEdit = std::function<void(Json &row)>;
    // Changes the rows the match picks as an UPDATE does: each keeps its place in the table, its
    // columns are converted and checked as a written row's are (a column the table lacks is
    // refused), and the unique keys are checked over the table as it would stand. Returns the
    // picked rows as stored. All or nothing; throws HttpFailure.
    QList<Json> update(const QString &table, const RowMatch &match, const RowEdit &change,
                       qint64 nowMicros);
    // Removes the rows the match picks as a DELETE does: the references to them are cascaded,
    // cleared or refuse the removal (23503) as declared. Returns the removed rows. All or nothing
    // over every table it reaches; throws HttpFailure.
    QList<Json> remove(const QString &table, const RowMatch &match);
    void clear(const QString &table);
    void clearAll();

    // Answers /rest/v1/<table>; the query is decoded already. With a caller, each table's
    // row-level rules decide what the request reads and writes; without one, nothing is
    // hidden. Throws HttpFailure.
    HttpResponse handle(const QString &table, const HttpRequest &request,
                        const QList<QPair<QString, QString>> &query, qint64 nowMicros,
                        const PolicyCaller *caller = nullptr);

    // All rows of all tables, and back; unknown tables and columns in a snapshot are dropped.
    Json snapshot() const;
    void restore(const Json &snapshot);
    // Puts the rows in place of the table's as they stand, as a replay of saved changes does: no
    // defaults, checks or rules. An unknown table is left alone.
    void setRows(const QString &table, QList<Json> rows);

private:
    const TableSchema &requireTable(const QString &name) const;
    StoredTable &storedTable(const TableSchema &table);
    // Every table's rows as the delete leaves them (the table's own: those kept), with the
    // references to the removed rows cascaded or cleared as declared; throws the foreign-key
    // violation (23503) when one refuses the delete.
    QHash<QString, QList<Json>> rowsAfterDelete(const TableSchema &table,
                                                const QList<Json> &removed,
                                                const QList<Json> &kept) const;

    Schema m_schema;
    QHash<QString, StoredTable> m_tables;
};

// The table's failure for an unknown name (PGRST205, 404).
HttpFailure unknownTable(const QString &name);

} // namespace localbackend
