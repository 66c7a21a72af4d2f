/*
 * Turns a JSON description of tables and storage buckets into the Schema that the backend looks
 * tables up in. Each column spec is taken apart by tableFromDeclaration, which lifts out the
 * phrases that contain spaces first and then reads the rest word by word. Schema::fromDeclaration
 * collects the tables, and only then checks policies and foreign keys, because a table may refer
 * to one that comes later. Schema::standard merges the row policies into the built-in declaration,
 * sends it down the same path once and shares the result. A spec that cannot be read ends in
 * std::invalid_argument naming the table and column.
 */
#include "localbackend/schema.h"

#include <QRegularExpression>
#include <stdexcept>

namespace localbackend {

namespace {
// Matches the whole name exactly, case included, so "UUID" or "varchar" gives nullopt, which the
// caller turns into an error. Several names share one type: "int", "integer" and "bigint" are all
// Integer, and "uuid[]" is held as TextArray just as "text[]" is.
std::optional<ColumnType> typeNamed(const QString &name)
{
    static const QList<QPair<QString, ColumnType>> names = {
        {QStringLiteral("text"), ColumnType::Text},
        {QStringLiteral("uuid"), ColumnType::Uuid},
        {QStringLiteral("int"), ColumnType::Integer},
        {QStringLiteral("integer"), ColumnType::Integer},
        {QStringLiteral("bigint"), ColumnType::Integer},
        {QStringLiteral("numeric"), ColumnType::Numeric},
        {QStringLiteral("double"), ColumnType::Numeric},
        {QStringLiteral("bool"), ColumnType::Boolean},
        {QStringLiteral("boolean"), ColumnType::Boolean},
        {QStringLiteral("timestamptz"), ColumnType::Timestamptz},
        {QStringLiteral("date"), ColumnType::Date},
        {QStringLiteral("time"), ColumnType::Time},
        {QStringLiteral("jsonb"), ColumnType::Jsonb},
        {QStringLiteral("json"), ColumnType::Jsonb},
        {QStringLiteral("text[]"), ColumnType::TextArray},
        {QStringLiteral("uuid[]"), ColumnType::TextArray},
    };
    for (const auto &[key, type] : names) {
        if (key == name)
            return type;
    }
    return std::nullopt;
}

// Being noreturn lets callers use a pointer or optional straight after a failed check without an
// else branch. An empty column is accepted for faults of the table as a whole and leaves nothing
// after the dot, as in "schema: depots.: no primary key".
[[noreturn]] void fail(const QString &table, const QString &column, const QString &why)
{
    throw std::invalid_argument(
        QStringLiteral("schema: %1.%2: %3").arg(table, column, why).toStdString());
}

// Gives a default its JSON form. "int default=5" becomes the number 5, "bool default=true" a
// boolean and "uuid[] default=[]" an empty array. The value is not compared with the column's type
// here.
Json literalDefault(ColumnType type, const QString &text)
{
    // Text must skip the parser, or a text default such as 10 or true would turn into a number or
    // a boolean instead of a string.
    if (type == ColumnType::Text)
        return text;
    try {
        return Json::parse(text.toStdString());
    } catch (const std::exception &) {
        // A bare word is not valid JSON, so a default such as 2024-01-01 on a date column lands
        // here and is kept as a string.
        return text;
    }
}

// Builds one table from its declaration. Keys and policy are added after the column loop because
// they need the complete column list. Whether a foreign key's target exists is left to
// Schema::fromDeclaration, since the other tables may not have been read yet.
TableSchema tableFromDeclaration(const QString &name, const Json &declaration)
{
    TableSchema table;
    table.name = name;
    // Captures the table, the column and, if present, the delete action. An action other than
    // cascade or set null stays outside the match, so its words remain in the spec and are refused
    // below as unknown.
    static const QRegularExpression references(
        QStringLiteral(R"(references\s+([a-z_0-9]+)\s*\(\s*([a-z_0-9]+)\s*\))"
                       R"((?:\s+on\s+delete\s+(cascade|set\s+null))?)"));
    // Holds the keys from "unique" words and from the table's "unique" list alike, so that both
    // are checked and named in one place once the primary key has been added.
    QList<QStringList> singleUniques;
    for (const auto &[columnName, specJson] : declaration.at("columns").items()) {
        Column column;
        column.name = QString::fromStdString(columnName);
        QString spec = QString::fromStdString(specJson.get<std::string>()).trimmed();
        const auto reference = references.match(spec);
        // The clause has to be cut out before the spec is split at spaces, as its words would
        // otherwise be rejected. "uuid references depots(id) on delete set null" on
        // profiles.home_depot_id yields the key profiles_home_depot_id_fkey with SetNull and
        // leaves just "uuid" and a space.
        if (reference.hasMatch()) {
            const QString action = reference.captured(3);
            const OnDelete onDelete = action.isEmpty() ? OnDelete::Refuse
                : action == QLatin1String("cascade")   ? OnDelete::Cascade
                                                       : OnDelete::SetNull;
            table.foreignKeys.append({QStringLiteral("%1_%2_fkey").arg(name, column.name),
                                      {column.name},
                                      reference.captured(1),
                                      {reference.captured(2)},
                                      onDelete});
            spec.remove(reference.capturedStart(), reference.capturedLength());
        }
        // This phrase also contains a space, so it is removed before the split. That allows it
        // anywhere after the type, as in "text unique not null".
        if (spec.contains(QLatin1String("not null"))) {
            column.notNull = true;
            spec.remove(QLatin1String("not null"));
        }
        // Splitting at spaces means a default literal cannot contain one: the part after the space
        // would be read as a separate, unknown word. Skipping empty parts absorbs the gaps left by
        // the removals above.
        const QStringList words = spec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            fail(name, column.name, QStringLiteral("no type"));
        const auto type = typeNamed(words.first());
        if (!type)
            fail(name, column.name, QStringLiteral("unknown type ") + words.first());
        // Set before the remaining words are read, because literalDefault depends on the type.
        column.type = *type;
        for (const QString &word : words.mid(1)) {
            if (word == QLatin1String("primary")) {
                // Appending lets several columns form one composite key, in the order they are
                // read.
                table.primaryKey.append(column.name);
            } else if (word == QLatin1String("nonblank")) {
                column.nonBlank = true;
            } else if (word == QLatin1String("unique")) {
                singleUniques.append({column.name});
            } else if (word == QLatin1String("default=uuid")) {
                column.defaultKind = DefaultKind::NewUuid;
            } else if (word == QLatin1String("default=now")) {
                column.defaultKind = DefaultKind::Now;
            } else if (word.startsWith(QLatin1String("default="))) {
                column.defaultKind = DefaultKind::Literal;
                // The prefix "default=" is 8 characters long, so "default=Europe/London" leaves
                // "Europe/London".
                column.defaultValue = literalDefault(column.type, word.mid(8));
            } else {
                fail(name, column.name, QStringLiteral("unknown word ") + word);
            }
        }
        table.columns.append(column);
    }
    if (table.primaryKey.isEmpty())
        fail(name, {}, QStringLiteral("no primary key"));
    // The primary key is also a unique key, named like companies_pkey, so code that walks
    // uniqueKeys covers it too.
    table.uniqueKeys.append({name + QStringLiteral("_pkey"), table.primaryKey});
    if (declaration.contains("unique")) {
        for (const Json &columns : declaration.at("unique")) {
            QStringList list;
            for (const Json &column : columns)
                list.append(column.get<QString>());
            singleUniques.append(list);
        }
    }
    // Names follow the table and its columns: company_id and user_id on company_memberships give
    // company_memberships_company_id_user_id_key. A misspelt column in the "unique" list is caught
    // here.
    for (const QStringList &columns : singleUniques) {
        for (const QString &column : columns) {
            if (!table.column(column))
                fail(name, column, QStringLiteral("unique key on an unknown column"));
        }
        table.uniqueKeys.append(
            {name + QLatin1Char('_') + columns.join(QLatin1Char('_')) + QStringLiteral("_key"),
             columns});
    }
    // The rules are held through a pointer to const, so copies of the table share one policy
    // object. Without the entry the pointer stays null.
    if (declaration.contains("policies"))
        table.policy = std::make_shared<const RowPolicy>(
            RowPolicy::fromDeclaration(declaration.at("policies")));
    return table;
}

// Applies the rule that a policy reads its own table's columns, so a misspelt column stops the
// schema from loading instead of surfacing when a row is judged. A table without a policy passes.
void checkPolicyColumns(const TableSchema &table)
{
    if (!table.policy)
        return;
    for (const PolicyExpression *expression :
         {&table.policy->select, &table.policy->insert, &table.policy->update,
          &table.policy->updateCheck, &table.policy->remove}) {
        for (const QString &column : expression->columns()) {
            if (!table.column(column))
                fail(table.name, column, QStringLiteral("a row policy reads an unknown column"));
        }
    }
}
} // namespace

// The pointer refers into this table's column list and holds only while that list is unchanged. An
// unknown name gives null.
const Column *TableSchema::column(const QString &columnName) const
{
    for (const Column &candidate : columns) {
        if (candidate.name == columnName)
            return &candidate;
    }
    return nullptr;
}

// Gives the zero-based position in the column list, or -1 when no column has that name.
int TableSchema::columnIndex(const QString &columnName) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name == columnName)
            return i;
    }
    return -1;
}

Schema Schema::standard()
{
    // Read once: every backend a process starts (a test starts one per case) shares the
    // parsed tables, whose lists are copied on write and whose rules are immutable.
    static const Schema standard = [] {
        // A copy, since the policies are written into it while the shared declaration stays as it
        // was.
        Json declaration = standardSchemaDeclaration();
        for (const auto &[name, policies] : standardRowPolicyDeclaration().items()) {
            // Checked first because indexing a JSON object with an absent key would create an
            // entry, and a misspelt table name would then become a table of its own.
            if (!declaration["tables"].contains(name))
                throw std::invalid_argument("row policies for an unknown table " + name);
            declaration["tables"][name]["policies"] = policies;
        }
        return fromDeclaration(declaration);
    }();
    return standard;
}

// Works in two passes: all tables are read first and then checked against each other, so the order
// of the declaration does not matter and tables may refer to one another.
Schema Schema::fromDeclaration(const Json &declaration)
{
    Schema schema;
    try {
        for (const auto &[name, table] : declaration.at("tables").items())
            schema.addTable(tableFromDeclaration(QString::fromStdString(name), table));
        if (declaration.contains("buckets")) {
            for (const Json &bucket : declaration.at("buckets"))
                schema.addBucket(bucket.get<QString>());
        }
    } catch (const nlohmann::json::exception &e) {
        // Missing keys and values of the wrong JSON type are reported by the JSON library with its
        // own exceptions. Converting them leaves callers one exception type to catch; those raised
        // by fail are not JSON exceptions and pass through unchanged.
        throw std::invalid_argument(std::string("schema: ") + e.what());
    }
    for (const TableSchema &table : schema.m_tables) {
        checkPolicyColumns(table);
        for (const ForeignKey &key : table.foreignKeys) {
            const TableSchema *target = schema.table(key.referencedTable);
            // Looking at the first column is enough, because the parser gives each foreign key
            // exactly one column on either side.
            if (!target || !target->column(key.referencedColumns.first()))
                fail(table.name, key.columns.first(),
                     QStringLiteral("references an unknown table or column"));
        }
    }
    return schema;
}

// The pointer refers into the schema's own list, so do not keep it across addTable, which may
// replace the entry or move the list. An unknown name gives null.
const TableSchema *Schema::table(const QString &name) const
{
    for (const TableSchema &candidate : m_tables) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

// A replacement keeps the old table's position in the list. References and policy columns are not
// checked here, as fromDeclaration does that after its last table.
void Schema::addTable(TableSchema table)
{
    for (TableSchema &existing : m_tables) {
        if (existing.name == table.name) {
            existing = std::move(table);
            return;
        }
    }
    m_tables.append(std::move(table));
}

// A name already present is left alone, so buckets stay unique and in the order they were first
// added.
void Schema::addBucket(const QString &name)
{
    if (!m_buckets.contains(name))
        m_buckets.append(name);
}

} // namespace localbackend
