#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "localbackend/row_policies.h"
#include "platform/json/json.h"

namespace localbackend {

enum class ColumnType {
    Text,
    Uuid,
    Integer,
    Numeric,
    Boolean,
    Timestamptz,
    Date,
    Time,
    Jsonb,
    TextArray
};

enum class DefaultKind { None, Literal, NewUuid, Now };

struct Column
{
    QString name;
    ColumnType type = ColumnType::Text;
    bool notNull = false;
    // A text that must hold more than blanks when given ("nonblank"): a check constraint of
    // its own, which a null passes.
    bool nonBlank = false;
    DefaultKind defaultKind = DefaultKind::None;
    Json defaultValue; // for DefaultKind::Literal
};

struct UniqueKey
{
    QString name; // constraint name, as PostgreSQL would make it
    QStringList columns;
};

// What deleting a referenced row does to the rows that reference it: the delete is refused
// (PostgreSQL's default), or they go with it, or their reference is cleared.
enum class OnDelete { Refuse, Cascade, SetNull };

struct ForeignKey
{
    QString name;
    QStringList columns;
    QString referencedTable;
    QStringList referencedColumns;
    OnDelete onDelete = OnDelete::Refuse;
};

struct TableSchema
{
    QString name;
    QList<Column> columns;
    QStringList primaryKey;
    QList<UniqueKey> uniqueKeys; // the primary key first
    QList<ForeignKey> foreignKeys;
    // Row-level rules; none: the table has row security off and every caller reaches every row.
    std::shared_ptr<const RowPolicy> policy;

    const Column *column(const QString &name) const;
    int columnIndex(const QString &name) const;
};

// The tables and storage buckets the backend serves.
class Schema
{
public:
    // The application's tables and buckets.
    static Schema standard();

    // Reads a declaration: {"tables": {name: {"columns": {column: spec}, "unique": [[...]]}},
    // "buckets": [...]}. A column spec is a type followed by any of "primary", "unique",
    // "not null", "default=uuid", "default=now", "default=<literal>" and
    // "references <table>(<column>)". A table's "policies" are its row-level rules (see
    // RowPolicy::fromDeclaration). Throws std::invalid_argument on a bad declaration.
    static Schema fromDeclaration(const Json &declaration);

    const TableSchema *table(const QString &name) const;
    const QList<TableSchema> &tables() const { return m_tables; }
    const QStringList &buckets() const { return m_buckets; }

    // Adds a table or a bucket (replacing one of the same name).
    void addTable(TableSchema table);
    void addBucket(const QString &name);

private:
    QList<TableSchema> m_tables;
    QStringList m_buckets;
};

// The declaration the standard schema is read from.
const Json &standardSchemaDeclaration();

} // namespace localbackend
