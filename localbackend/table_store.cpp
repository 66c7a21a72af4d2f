/*
 * Serves PostgREST-style requests on tables whose rows are kept in memory as JSON objects, and
 * gives the backend direct calls to insert, update, remove, snapshot and restore them. A request
 * is parsed into a ReadShape, its filters are compiled against the table's schema and its select
 * is planned into a Projection before a row is touched. Reads then filter, sort, page and write
 * JSON; writes change the table and answer through the same Projection. The unique indexes hold
 * row positions, so code that swaps a table's row list has to call reindex() afterwards. Refusals
 * are thrown as HttpFailure, and a request's write that fails late puts the earlier rows back
 * before rethrowing.
 */
#include "localbackend/table_store.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "localbackend/column_values.h"
#include "localbackend/json_text.h"
#include "localbackend/postgrest_query.h"

namespace localbackend {

namespace {

// wantsObject() looks for this text anywhere in the Accept header, so a charset or a second media
// type beside it makes no difference.
constexpr auto kObjectMediaType = "application/vnd.pgrst.object+json";

// SQL's three-valued logic. Comparing with null gives Unknown, and matchesAll() keeps a row only
// on True, so a row with a null is selected neither by eq.x nor by not.eq.x.
enum class Truth { False, True, Unknown };

Truth truthOf(bool value)
{
    return value ? Truth::True : Truth::False;
}

// Unknown has no opposite and stays Unknown; turning it into True would make a negated filter
// select rows whose column is null.
Truth negate(Truth t)
{
    if (t == Truth::Unknown)
        return t;
    return t == Truth::True ? Truth::False : Truth::True;
}

// Being [[noreturn]], it lets callers test a column pointer for null once and dereference it
// afterwards without an else branch.
[[noreturn]] void unknownColumn(const TableSchema &table, const QString &column)
{
    // 42703 is PostgreSQL's code for an undefined column. Both names go into one arg() call, which
    // fills the places in a single pass, so a "%2" inside a table name is not taken for a
    // placeholder.
    throw restFailure(400, QStringLiteral("42703"),
                      QStringLiteral("column %1.%2 does not exist").arg(table.name, column));
}

// Whether the caller reaches the row for the command under the table's rules; no caller means
// the backend itself, and a table without rules has row security off.
bool reachesRow(const TableSchema &table, const PolicyCaller *caller, RowCommand command,
                const Json &row)
{
    // The order of the tests matters: the caller and the policy are dereferenced only once both
    // are known to be there.
    return !caller || !table.policy || caller->allows(*table.policy, command, row);
}

// PostgreSQL's refusal of a row a write may not leave behind (or, for an upsert, take over);
// PostgREST answers it as it answers any missing privilege.
[[noreturn]] void rowPolicyViolation(const TableSchema &table, const PolicyCaller &caller,
                                     bool usingExpression = false)
{
    // 42501 is PostgreSQL's insufficient privilege. Someone who has not signed in gets 401, as
    // signing in might help; someone who has gets 403.
    throw restFailure(
        caller.isAuthenticated() ? 403 : 401, QStringLiteral("42501"),
        QStringLiteral("new row violates row-level security policy %1for table \"%2\"")
            .arg(usingExpression ? QStringLiteral("(USING expression) ") : QString(), table.name));
}

// Refuses a written row the caller could not read back, as PostgreSQL does for RETURNING.
void requireReadable(const TableSchema &table, const PolicyCaller *caller, const QList<Json> &rows)
{
    // Dereferencing the caller below is sound because reachesRow() can only be false when there is
    // a caller. An empty list passes.
    for (const Json &row : rows) {
        if (!reachesRow(table, caller, RowCommand::Select, row))
            rowPolicyViolation(table, *caller);
    }
}

// Never returns, which lets parseRowsBody() and asObjectList() end on a call to it without a
// return value of their own.
[[noreturn]] void invalidBody(const QString &details = {})
{
    throw restFailure(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"),
                      details);
}

// A filter's operator, read once per request rather than compared as text for every row.
enum class FilterOp { Eq, Neq, Gt, Gte, Lt, Lte, Like, In, Is, Contains, ContainedBy, Overlaps };

// What "is" tests for.
enum class IsTest { Null, NotNull, Unknown, True, False };

// Throws for an operator it does not know, so compile() refuses the request before any row is
// tested. "like" and "ilike" share one kind because the difference in case lives in the compiled
// pattern.
FilterOp filterOpOf(const QString &op)
{
    static const QHash<QString, FilterOp> ops = {
        {QStringLiteral("eq"), FilterOp::Eq},       {QStringLiteral("neq"), FilterOp::Neq},
        {QStringLiteral("gt"), FilterOp::Gt},       {QStringLiteral("gte"), FilterOp::Gte},
        {QStringLiteral("lt"), FilterOp::Lt},       {QStringLiteral("lte"), FilterOp::Lte},
        {QStringLiteral("like"), FilterOp::Like},   {QStringLiteral("ilike"), FilterOp::Like},
        {QStringLiteral("in"), FilterOp::In},       {QStringLiteral("is"), FilterOp::Is},
        {QStringLiteral("cs"), FilterOp::Contains}, {QStringLiteral("cd"), FilterOp::ContainedBy},
        {QStringLiteral("ov"), FilterOp::Overlaps},
    };
    const auto found = ops.constFind(op);
    if (found == ops.constEnd())
        throw restFailure(400, QStringLiteral("PGRST100"),
                          QStringLiteral("\"failed to parse filter (%1)\"").arg(op),
                          QStringLiteral("unknown operator \"%1\"").arg(op));
    return *found;
}

// Tests four words in turn and takes whatever is left as False, which is how "false" itself is
// read.
IsTest isTestOf(const Json &operand)
{
    const QString which = operand.is_string() ? operand.get<QString>() : QString();
    if (which == QLatin1String("null"))
        return IsTest::Null;
    if (which == QLatin1String("not_null"))
        return IsTest::NotNull;
    if (which == QLatin1String("unknown"))
        return IsTest::Unknown;
    return which == QLatin1String("true") ? IsTest::True : IsTest::False;
}

// A filter tree with its columns found and its operands converted once per request.
struct CompiledFilter
{
    // And and Or nodes use only the kind, the negation and the children. The remaining fields are
    // filled for a Condition, whose children stay empty.
    FilterNode::Kind kind = FilterNode::Kind::Condition;
    bool negated = false;
    QString column;
    // The column as the rows' keys spell it, made once rather than for every row tested, and
    // where stored rows, made column by column in the table's order, usually hold it.
    std::string columnKey;
    // Only a hint: storedValueAt() compares the key found there before it uses the value, and
    // searches the row when they differ.
    std::size_t columnPosition = 0;
    ColumnType type = ColumnType::Text;
    // Kept as text for pinnedColumns(), which looks for "eq"; evaluate() goes by opKind instead.
    QString op;
    FilterOp opKind = FilterOp::Eq;
    IsTest isTest = IsTest::Null;
    // What the row's value is compared with, as filterValue() converted it for the column; for
    // "is" it stays the word from the request.
    Json operand;
    // The candidates of an "in" filter, each converted separately.
    QList<Json> operands;
    // Set for like and ilike only, so that the expression is built once for a scan and not once
    // per row.
    QRegularExpression pattern;
    QList<CompiledFilter> children;
};

// Translates a LIKE pattern character by character into a regular expression: "ab%_c" becomes
// "^ab.*.c$". The ^ and $ are there because LIKE tests a text from its start to its end, so "ab"
// must not match inside "cab".
QRegularExpression likePattern(const QString &pattern, bool caseInsensitive)
{
    QString regex = QStringLiteral("^");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A backslash makes the next character literal, and ++i consumes that character so it is
        // not read again as a wildcard. A backslash at the very end has nothing to escape and
        // falls through to the last branch, matching itself.
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            regex += QRegularExpression::escape(QString(pattern[++i]));
        } else if (c == QLatin1Char('%') || c == QLatin1Char('*')) {
            // PostgREST accepts * as another spelling of %, since % would have to be
            // percent-encoded in a URL.
            regex += QStringLiteral(".*");
        } else if (c == QLatin1Char('_')) {
            regex += QLatin1Char('.');
        } else {
            regex += QRegularExpression::escape(QString(c));
        }
    }
    regex += QLatin1Char('$');
    // Without this option a dot stops at a line break, and "%" would fail to span texts of several
    // lines as it does in SQL.
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(regex, options);
}

// Walks the filter tree recursively, resolving columns and converting operands. Everything that
// can be refused about a filter (unknown column, unknown operator, operator unfit for the type) is
// thrown here, so a bad filter fails even on a table without rows.
CompiledFilter compile(const TableSchema &table, const FilterNode &node)
{
    CompiledFilter compiled;
    compiled.kind = node.kind;
    compiled.negated = node.negated;
    if (node.kind != FilterNode::Kind::Condition) {
        for (const FilterNode &child : node.children)
            compiled.children.append(compile(table, child));
        return compiled;
    }
    const Condition &condition = node.condition;
    const Column *column = table.column(condition.column);
    if (!column)
        unknownColumn(table, condition.column);
    compiled.column = column->name;
    compiled.columnKey = column->name.toStdString();
    // The distance from the start of the column list is the column's index, which works because
    // column() hands back a pointer into that same list.
    compiled.columnPosition = std::size_t(column - table.columns.constData());
    compiled.type = column->type;
    compiled.op = condition.op;
    // Called before the branches below, so an unknown operator has already thrown when they run.
    // The last branch therefore sees only eq, neq, gt, gte, lt and lte.
    compiled.opKind = filterOpOf(condition.op);
    const QString &op = condition.op;
    if (op == QLatin1String("is")) {
        // The operand is a keyword such as null or true and not a value of the column, so it must
        // not go through filterValue().
        compiled.operand = condition.value;
        compiled.isTest = isTestOf(compiled.operand);
    } else if (op == QLatin1String("in")) {
        for (const QString &value : condition.values)
            compiled.operands.append(filterValue(*column, value));
    } else if (op == QLatin1String("like") || op == QLatin1String("ilike")) {
        // PostgreSQL has no LIKE for these types and reports 42883, an undefined function or
        // operator, which PostgREST answers with 404.
        if (column->type == ColumnType::Integer || column->type == ColumnType::Numeric
            || column->type == ColumnType::Boolean || column->type == ColumnType::Jsonb
            || column->type == ColumnType::TextArray)
            throw restFailure(
                404, QStringLiteral("42883"),
                QStringLiteral("operator does not exist: %1 ~~ unknown").arg(column->name));
        compiled.pattern = likePattern(condition.value, op == QLatin1String("ilike"));
    } else if (op == QLatin1String("cs") || op == QLatin1String("cd")
               || op == QLatin1String("ov")) {
        // Containment and overlap compare structures, so a column of any type but a text array or
        // jsonb is refused before its operand is converted.
        if (column->type != ColumnType::TextArray && column->type != ColumnType::Jsonb)
            throw restFailure(
                404, QStringLiteral("42883"),
                QStringLiteral("operator does not exist: %1 @> unknown").arg(column->name));
        compiled.operand = filterValue(*column, condition.value);
    } else {
        compiled.operand = filterValue(*column, condition.value);
    }
    return compiled;
}

// Follows PostgreSQL's @> by recursion. {"a":1,"b":[1,2]} contains {"b":[2]}: the key b is
// present, and among its items 2 equals the wanted 2; the extra key a does not matter. An empty
// object or array is contained in every value of its own kind.
bool jsonContains(const Json &container, const Json &contained)
{
    if (container.is_object() && contained.is_object()) {
        for (const auto &[key, value] : contained.items()) {
            if (!container.contains(key) || !jsonContains(container.at(key), value))
                return false;
        }
        return true;
    }
    if (container.is_array() && contained.is_array()) {
        // Each wanted item needs some item that contains it, and one item may serve several times,
        // so order and repeats are ignored: [1,2] contains [2,2,1].
        for (const Json &wanted : contained) {
            bool found = false;
            for (const Json &item : container) {
                if (jsonContains(item, wanted)) {
                    found = true;
                    break;
                }
            }
            if (!found)
                return false;
        }
        return true;
    }
    // An array also contains a bare value equal to one of its items: ["a","b"] contains "b".
    if (container.is_array() && !contained.is_structured()) {
        return std::find(container.begin(), container.end(), contained) != container.end();
    }
    // Reached for two scalars, or for kinds that do not fit together; an object and an array are
    // simply unequal.
    return container == contained;
}

// The row's value of a column, looked for first where the table's order puts it; null when the
// row has none.
const Json &storedValueAt(const Json &row, const std::string &key, std::size_t position)
{
    // Static, because the function returns a reference and a local null would be gone when the
    // caller reads it. EmbedIndex, sorting and writing all rely on getting a null here instead of
    // a failure.
    static const Json absent;
    const auto *object = row.get_ptr<const Json::object_t *>();
    if (!object)
        return absent;
    const auto &fields = *object;
    // The position is tried first and believed only if the key there is the one wanted. A row of
    // two fields asked for position 2 fails the size test and is searched by key instead, so a row
    // in another order costs time but gives the same value.
    if (position < fields.size() && (fields.begin() + qptrdiff(position))->first == key)
        return (fields.begin() + qptrdiff(position))->second;
    const auto found = fields.find(key);
    return found == fields.end() ? absent : found->second;
}

// Works out a filter for one row in three-valued logic. Each way out applies the node's own
// negation exactly once, after its result is known, so a nested "not" composes with its parent.
Truth evaluate(const CompiledFilter &filter, const Json &row)
{
    if (filter.kind != FilterNode::Kind::Condition) {
        const bool isAnd = filter.kind == FilterNode::Kind::And;
        // The starting value is also the answer for a node without children: True for And, False
        // for Or.
        Truth result = isAnd ? Truth::True : Truth::False;
        for (const CompiledFilter &child : filter.children) {
            // One False settles an And and one True settles an Or, even after an Unknown from an
            // earlier child, so both leave at once.
            const Truth t = evaluate(child, row);
            if (isAnd && t == Truth::False)
                return filter.negated ? Truth::True : Truth::False;
            if (!isAnd && t == Truth::True)
                return filter.negated ? Truth::False : Truth::True;
            // Remembered but not final: And of True and Unknown ends Unknown, while a later False
            // would still make it False.
            if (t == Truth::Unknown)
                result = Truth::Unknown;
        }
        return filter.negated ? negate(result) : result;
    }
    // A reference to the stored value, never a copy: this runs for every row of a scan.
    const Json &value = storedValueAt(row, filter.columnKey, filter.columnPosition);
    Truth result = Truth::Unknown;
    // Handled before the null test below because "is" answers True or False even for a null. For a
    // null value is.true gives False, and so not.is.true gives True, unlike a negated comparison.
    if (filter.opKind == FilterOp::Is) {
        switch (filter.isTest) {
        case IsTest::Null:
        case IsTest::Unknown:
            result = truthOf(value.is_null());
            break;
        case IsTest::NotNull:
            result = truthOf(!value.is_null());
            break;
        case IsTest::True:
        case IsTest::False:
            result = truthOf(value.is_boolean()
                             && value.get<bool>() == (filter.isTest == IsTest::True));
            break;
        }
        return filter.negated ? negate(result) : result;
    }
    // The result is still Unknown here and negation keeps it so: a null value satisfies no
    // comparison and no negated one.
    if (value.is_null())
        return filter.negated ? negate(result) : result;
    switch (filter.opKind) {
    case FilterOp::In:
        // Starts False, so an empty list matches nothing, and its negation matches each value that
        // is not null.
        result = Truth::False;
        for (const Json &candidate : filter.operands) {
            if (!candidate.is_null()
                && compareStored(filter.type, value, candidate) == std::weak_ordering::equivalent) {
                result = Truth::True;
                break;
            }
        }
        break;
    case FilterOp::Like: {
        // Text is matched as it is stored; a value of another kind is matched by its JSON text.
        const QString text
            = value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump());
        result = truthOf(filter.pattern.match(text).hasMatch());
        break;
    }
    case FilterOp::Contains:
        result = truthOf(jsonContains(value, filter.operand));
        break;
    case FilterOp::ContainedBy:
        // "Contained by" is "contains" with the two sides exchanged.
        result = truthOf(jsonContains(filter.operand, value));
        break;
    case FilterOp::Overlaps: {
        bool overlap = false;
        if (value.is_array() && filter.operand.is_array()) {
            // True as soon as the arrays have one item in common, compared whole. If either side
            // is not an array the answer stays False.
            for (const Json &item : value) {
                if (std::find(filter.operand.begin(), filter.operand.end(), item)
                    != filter.operand.end())
                    overlap = true;
            }
        }
        result = truthOf(overlap);
        break;
    }
    default:
        // Jsonb values are compared by JSON equality and do not go through compareStored(), which
        // handles the other column types.
        if (filter.type == ColumnType::Jsonb) {
            const bool equal = value == filter.operand;
            if (filter.opKind == FilterOp::Eq)
                result = truthOf(equal);
            else if (filter.opKind == FilterOp::Neq)
                result = truthOf(!equal);
            else
                result = truthOf(false);
            break;
        }
        // One comparison serves the six operators. Since its outcome is exactly one of less,
        // equivalent and greater, gte can be tested as "not less" and lte as "not greater".
        const auto c = compareStored(filter.type, value, filter.operand);
        switch (filter.opKind) {
        case FilterOp::Eq:
            result = truthOf(c == std::weak_ordering::equivalent);
            break;
        case FilterOp::Neq:
            result = truthOf(c != std::weak_ordering::equivalent);
            break;
        case FilterOp::Gt:
            result = truthOf(c == std::weak_ordering::greater);
            break;
        case FilterOp::Gte:
            result = truthOf(c != std::weak_ordering::less);
            break;
        case FilterOp::Lt:
            result = truthOf(c == std::weak_ordering::less);
            break;
        case FilterOp::Lte:
            result = truthOf(c != std::weak_ordering::greater);
            break;
        default:
            break;
        }
        break;
    }
    return filter.negated ? negate(result) : result;
}

// The key text of a row's values in some columns; nullopt when any is null (NULLs never
// collide in a unique key).
std::vector<std::string> columnKeys(const QStringList &columns)
{
    // Only converts the names to the spelling used by the rows' keys. Code that visits many rows
    // does this once up front and passes the result on.
    std::vector<std::string> keys;
    keys.reserve(std::size_t(columns.size()));
    for (const QString &column : columns)
        keys.push_back(column.toStdString());
    return keys;
}

// The row's values of the columns as one text (a JSON array), or nullopt when one is null.
std::optional<std::string> keyOf(const Json &row, const std::vector<std::string> &columns)
{
    // Each value is dumped as JSON, so types and borders stay distinct: the number 1 gives [1] and
    // the text "1" gives ["1"], and the pair "a", "b" cannot be confused with the single text
    // "a,b".
    std::string text = "[";
    for (const std::string &column : columns) {
        const auto found = row.find(column);
        // A column the row lacks counts as null. One null is enough to leave the whole key out,
        // even when the other columns have values.
        if (found == row.end() || found->is_null())
            return std::nullopt;
        if (text.size() > 1)
            text += ',';
        text += found->dump();
    }
    return text + ']';
}

// Converts the column names on every call, for callers that hold them as a QStringList.
std::optional<std::string> keyOf(const Json &row, const QStringList &columns)
{
    return keyOf(row, columnKeys(columns));
}

// Builds PostgreSQL's detail line for a duplicate; a key on the columns a and b starts with "Key
// (a, b)=(". A missing value is passed on as null.
QString keyDetail(const Json &row, const QStringList &columns)
{
    QStringList values;
    for (const QString &column : columns)
        values.append(detailText(row.value(column.toStdString(), Json())));
    return QStringLiteral("Key (%1)=(%2) already exists.")
        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

// Checks a complete list of rows, for the updates that build their new rows before storing them.
// Only the final state counts: rows with the keys 1 and 2 may become 2 and 3 in one update,
// although 2 is briefly held by both. Inserts are checked row by row in appendRow() instead.
void checkUnique(const TableSchema &table, const QList<Json> &rows)
{
    for (const UniqueKey &key : table.uniqueKeys) {
        QSet<std::string> seen;
        for (const Json &row : rows) {
            const auto text = keyOf(row, key.columns);
            // A key with a null in it cannot collide, so several such rows may stand side by side.
            if (!text)
                continue;
            if (seen.contains(*text)) {
                throw restFailure(
                    409, QStringLiteral("23505"),
                    QStringLiteral("duplicate key value violates unique constraint \"%1\"")
                        .arg(key.name),
                    keyDetail(row, key.columns));
            }
            seen.insert(*text);
        }
    }
}

// How an embedded resource joins its parent: which parent columns meet which child columns,
// and whether the parent gets one object or a list.
struct Relationship
{
    // Points into the schema and owns nothing, so the schema has to stay unchanged for as long as
    // the relationship is used.
    const TableSchema *target = nullptr;
    // Paired by position with remoteColumns: the first local column meets the first remote one,
    // and so on. The join key text depends on that order.
    QStringList localColumns;
    QStringList remoteColumns;
    // True gives the parent a list, possibly empty; false gives it one object or null.
    bool toMany = false;
    // The foreign key's name, offered to the client when it has to choose between several.
    QString constraint;
};

// Searches in both directions: the table's own foreign keys, which lead to one row, and the
// target's keys that point back, which lead to many. If vehicles reference companies, embedding
// companies in a vehicle gives an object, and embedding vehicles in a company gives a list.
// Exactly one candidate may remain: none is refused with PGRST200, several with PGRST201.
Relationship resolveRelationship(const Schema &schema, const TableSchema &table,
                                 const SelectItem &item)
{
    const TableSchema *target = schema.table(item.name);
    // Built in a lambda because it is thrown in two places: for an unknown table, and for a known
    // one without a fitting key.
    auto noRelationship = [&] {
        return restFailure(
            400, QStringLiteral("PGRST200"),
            QStringLiteral(
                "Could not find a relationship between '%1' and '%2' in the schema cache")
                .arg(table.name, item.name),
            QStringLiteral("Searched for a foreign key relationship between '%1' and '%2' in the "
                           "schema 'public', but no matches were found.")
                .arg(table.name, item.name));
    };
    if (!target)
        throw noRelationship();
    QList<Relationship> candidates;
    auto hintMatches = [&](const ForeignKey &key) {
        // A hint may be the constraint's name or any column of the key; without a hint every key
        // fits.
        return item.hint.isEmpty() || item.hint == key.name || key.columns.contains(item.hint);
    };
    for (const ForeignKey &key : table.foreignKeys) {
        if (key.referencedTable == target->name && hintMatches(key))
            candidates.append({target, key.columns, key.referencedColumns, false, key.name});
    }
    // Keys pointing the other way. The parent is now the referenced side, so the two column lists
    // change places when the candidate is added.
    for (const ForeignKey &key : target->foreignKeys) {
        if (key.referencedTable != table.name || !hintMatches(key))
            continue;
        // When the referencing columns are themselves a unique key of the target, at most one row
        // can point back, and the parent gets an object instead of a list. The columns are
        // compared as sets, so their order in the two declarations does not matter.
        bool unique = false;
        for (const UniqueKey &uniqueKey : target->uniqueKeys) {
            if (QSet<QString>(uniqueKey.columns.begin(), uniqueKey.columns.end())
                == QSet<QString>(key.columns.begin(), key.columns.end()))
                unique = true;
        }
        // A self-reference is already listed as the many-to-one side.
        if (target == &table && candidates.size() == 1 && candidates.first().constraint == key.name
            && item.hint.isEmpty())
            continue;
        candidates.append({target, key.referencedColumns, key.columns, !unique, key.name});
    }
    if (candidates.isEmpty())
        throw noRelationship();
    // Each option is listed as table!constraint, a form the client can put into its select as the
    // hint.
    if (candidates.size() > 1) {
        QStringList options;
        for (const Relationship &candidate : candidates)
            options.append(QStringLiteral("'%1!%2'").arg(item.name, candidate.constraint));
        throw restFailure(300, QStringLiteral("PGRST201"),
                          QStringLiteral("Could not embed because more than one relationship was "
                                         "found for '%1' and '%2'")
                              .arg(table.name, item.name),
                          {},
                          QStringLiteral("Try changing '%1' to one of the following: %2. Find the "
                                         "desired relationship in the 'details' key.")
                              .arg(item.name, options.join(QStringLiteral(", "))));
    }
    return candidates.first();
}

// Rebuilds a table's unique-key indexes from its rows.
void reindex(const TableSchema &schema, StoredTable &table)
{
    // Indexes are kept in the order of the schema's unique keys, and appendRow() and replaceRow()
    // pair the two by number. Each entry holds a position in the row list, so removing or
    // reordering rows makes the indexes stale until this runs again.
    table.uniqueIndexes.clear();
    for (const UniqueKey &key : schema.uniqueKeys) {
        QHash<std::string, qsizetype> index;
        index.reserve(table.rows.size());
        for (qsizetype i = 0; i < table.rows.size(); ++i) {
            const auto text = keyOf(table.rows[i], key.columns);
            // Rows with a null in the key are left out of the index and can therefore never be
            // found as a conflict.
            if (text)
                index.insert(*text, i);
        }
        table.uniqueIndexes.append(std::move(index));
    }
}

struct Preferences
{
    // Without a return preference a write answers with a status and headers only.
    QString returnKind = QStringLiteral("minimal");
    // Empty means a plain insert, where a duplicate key is an error. "ignore-duplicates" keeps the
    // stored row; insertInto() merges for any other value.
    QString resolution;
    // Whether the total goes into Content-Range; without it the total is written as *.
    bool countExact = false;
    bool missingDefault = false;
};

// Reads the comma-separated Prefer header: "return=representation, count=exact" sets returnKind to
// "representation" and countExact to true. Tokens it does not know are passed over, and a repeated
// preference takes its last value.
Preferences preferencesOf(const HttpRequest &request)
{
    Preferences preferences;
    const QString prefer = QString::fromUtf8(request.header("Prefer"));
    for (const QString &rawToken : prefer.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString token = rawToken.trimmed();
        // The numbers 7 and 11 are the lengths of "return=" and "resolution=". Planned and
        // estimated counts are answered with the exact one, since the rows are counted during the
        // read in any case.
        if (token.startsWith(QLatin1String("return=")))
            preferences.returnKind = token.mid(7);
        else if (token.startsWith(QLatin1String("resolution=")))
            preferences.resolution = token.mid(11);
        else if (token == QLatin1String("count=exact") || token == QLatin1String("count=planned")
                 || token == QLatin1String("count=estimated"))
            preferences.countExact = true;
        else if (token == QLatin1String("missing=default"))
            preferences.missingDefault = true;
    }
    return preferences;
}

bool wantsObject(const HttpRequest &request)
{
    return request.header("Accept").contains(kObjectMediaType);
}

// What a request asks of an embedded resource: "vehicles.status=eq.x", "vehicles.order=...",
// "vehicles.limit=2", "vehicles.or=(...)".
struct EmbedShape
{
    QStringList path; // names or aliases, outermost first
    QList<FilterNode> filters;
    QList<OrderTerm> order;
    // Unset means no limit, which differs from 0, an always empty list. Both limit and offset
    // apply to each parent row separately.
    std::optional<qint64> limit;
    qint64 offset = 0;
};

// What the query string and the Range header ask for, parsed but not yet held against the schema;
// compileAll() and planRequest() do that.
struct ReadShape
{
    QList<SelectItem> select;
    QList<FilterNode> filters;
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    qint64 offset = 0;
    // Empty when the request names no columns; insertInto() then falls back on the primary key.
    QStringList onConflict;
    // Optional, so that a missing parameter can be told from one that lists nothing. When it is
    // given, the keys of the written objects need not agree.
    std::optional<QStringList> columns;
    QList<EmbedShape> embeds;

    // Finds the shape for a path or adds one, so that "vehicles.order" and "vehicles.limit" end up
    // in the same shape. The reference holds only until the next call, because adding a shape may
    // move the list's contents.
    EmbedShape &embed(const QStringList &path)
    {
        for (EmbedShape &shape : embeds) {
            if (shape.path == path)
                return shape;
        }
        embeds.append(EmbedShape{path, {}, {}, std::nullopt, 0});
        return embeds.last();
    }
};

// A negative number, text that is no number and a value beyond 64 bits all end in the same 400, so
// the paging code can count on offsets and limits of at least 0.
qint64 nonNegative(const QString &key, const QString &value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!ok || number < 0)
        throw restFailure(
            400, QStringLiteral("PGRST100"),
            QStringLiteral("\"failed to parse %1 parameter (%2)\"").arg(key, value),
            QStringLiteral("unexpected \"%1\" expecting a non-negative integer").arg(value));
    return number;
}

// Accepts letters and digits of any script and underscores. Through it addEmbedParameter() refuses
// an odd dotted key as unparsable instead of looking for an embedding of that name.
bool isPathSegment(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

// Reads a dotted key that names an embedded resource ("vehicles.status", "vehicles.not.or",
// "vehicles.defects.order"); false when the key is a top-level one.
bool addEmbedParameter(ReadShape &shape, const QString &key, const QString &value)
{
    QStringList segments = key.split(QLatin1Char('.'));
    // Splitting gives at least one part even for an empty key, so there is something to take. What
    // remains in front of the last part is the path.
    QString last = segments.takeLast();
    bool negatedLogic = false;
    if ((last == QLatin1String("or") || last == QLatin1String("and")) && !segments.isEmpty()
        && segments.last() == QLatin1String("not")) {
        // "vehicles.not.or" splits into the path vehicles, not and the last part or. Dropping
        // "not" leaves the path vehicles, and the filter is parsed further down under the key
        // "not.or".
        segments.removeLast();
        negatedLogic = true;
    }
    // Also reached for a top-level "not.or", whose only leading part was just dropped. Only local
    // copies were changed, so the caller still has the whole key to parse as a filter of its own.
    if (segments.isEmpty())
        return false;
    for (const QString &segment : segments) {
        if (!isPathSegment(segment))
            throw restFailure(400, QStringLiteral("PGRST100"),
                              QStringLiteral("\"failed to parse filter (%1=%2)\"").arg(key, value),
                              QStringLiteral("unexpected \"%1\"").arg(segment));
    }
    // The shape is recorded whether or not the select embeds such a resource; planRequest()
    // refuses those that found no place.
    EmbedShape &embed = shape.embed(segments);
    // A repeated order, limit or offset replaces the earlier one, while filters add up and must
    // all hold.
    if (last == QLatin1String("order"))
        embed.order = parseOrder(value);
    else if (last == QLatin1String("limit"))
        embed.limit = nonNegative(key, value);
    else if (last == QLatin1String("offset"))
        embed.offset = nonNegative(key, value);
    else
        embed.filters.append(
            parseFilter(negatedLogic ? QStringLiteral("not.") + last : last, value));
    return true;
}

// Sorts the query parameters into a ReadShape. A key that is neither a reserved word nor a dotted
// path is taken as a column filter, so a misspelt parameter surfaces as a filter that does not
// parse or a column that does not exist.
ReadShape shapeOf(const HttpRequest &request, const QList<QPair<QString, QString>> &query)
{
    ReadShape shape;
    bool selected = false;
    for (const auto &[key, value] : query) {
        if (key == QLatin1String("select")) {
            shape.select = parseSelect(value);
            selected = true;
        } else if (key == QLatin1String("order")) {
            shape.order = parseOrder(value);
        } else if (key == QLatin1String("limit")) {
            shape.limit = nonNegative(key, value);
        } else if (key == QLatin1String("offset")) {
            shape.offset = nonNegative(key, value);
        } else if (key == QLatin1String("on_conflict")) {
            shape.onConflict = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString &column : shape.onConflict)
                column = column.trimmed();
        } else if (key == QLatin1String("columns")) {
            QStringList columns = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            // Names may be quoted in this parameter, so "id","name" is read as id and name.
            for (QString &column : columns)
                column = column.trimmed().remove(QLatin1Char('"'));
            shape.columns = columns;
        } else if (!addEmbedParameter(shape, key, value)) {
            shape.filters.append(parseFilter(key, value));
        }
    }
    // PostgREST answers all columns when the request does not select any.
    if (!selected)
        shape.select = parseSelect(QStringLiteral("*"));
    const QByteArray range = request.header("Range").trimmed();
    // A Range header pages reads only; on other methods it is ignored.
    if (!range.isEmpty() && (request.method == "GET" || request.method == "HEAD")) {
        // Accepts "0-9", "items=0-9" and the open "10-", which asks for everything from row 10 on.
        static const QRegularExpression pattern(QStringLiteral("^(?:items=)?(\\d+)-(\\d*)$"));
        const auto match = pattern.match(QString::fromLatin1(range));
        if (!match.hasMatch())
            throw restFailure(416, QStringLiteral("PGRST103"),
                              QStringLiteral("Requested range not satisfiable"));
        // The pattern lets through digits of any length, so these flags catch numbers that do not
        // fit into 64 bits. For an open range toRead stays true and the -1 is never used as a
        // bound.
        bool fromRead = false;
        bool toRead = true;
        const qint64 from = match.captured(1).toLongLong(&fromRead);
        const bool open = match.captured(2).isEmpty();
        const qint64 to = open ? -1 : match.captured(2).toLongLong(&toRead);
        // A bound past the largest row number PostgreSQL counts is no range it can read.
        if (!fromRead || !toRead || (!open && to < from))
            throw restFailure(416, QStringLiteral("PGRST103"),
                              QStringLiteral("Requested range not satisfiable"));
        // An offset above 0 in the query string takes precedence over the start of the range.
        if (shape.offset == 0)
            shape.offset = from;
        // 0-9223372036854775807 holds one row more than a count can: it is every row.
        if (!open && to - from < std::numeric_limits<qint64>::max()) {
            // Both ends are included, so 10-19 is 20 - 10 = 10 rows. With limit=5 in the query as
            // well, the smaller number, 5, holds.
            const qint64 count = to - from + 1;
            shape.limit = shape.limit ? std::min(*shape.limit, count) : count;
        }
    }
    return shape;
}

QList<CompiledFilter> compileAll(const TableSchema &table, const QList<FilterNode> &filters)
{
    QList<CompiledFilter> compiled;
    for (const FilterNode &filter : filters)
        compiled.append(compile(table, filter));
    return compiled;
}

// The columns the top-level filters ask to equal one text value each.
QHash<std::string, std::string> pinnedColumns(const QList<CompiledFilter> &filters)
{
    // handle() gives these to the PolicyCaller before a read. Only plain, not negated conditions
    // at the top level qualify: a row that passes the filters is then certain to hold that value,
    // which a condition inside an Or would not guarantee.
    QHash<std::string, std::string> pinned;
    for (const CompiledFilter &filter : filters) {
        if (filter.kind == FilterNode::Kind::Condition && !filter.negated
            && filter.op == QLatin1String("eq") && filter.operand.is_string())
            pinned.insert(filter.column.toStdString(), filter.operand.get<std::string>());
    }
    return pinned;
}

// Unknown drops the row just as False does, as in a WHERE clause. Without filters every row
// passes.
bool matchesAll(const QList<CompiledFilter> &filters, const Json &row)
{
    for (const CompiledFilter &filter : filters) {
        if (evaluate(filter, row) != Truth::True)
            return false;
    }
    return true;
}

void sortRows(const TableSchema &table, const QList<OrderTerm> &order, QList<const Json *> &rows)
{
    // Without an order the rows stay as they are stored, which is the order they were appended in
    // until something rearranges them.
    if (order.isEmpty())
        return;
    // The three lists run parallel, one entry per order term, so that the comparison needs no
    // lookup by column name.
    QList<std::pair<std::string, OrderTerm>> terms;
    QList<ColumnType> types;
    QList<std::size_t> positions;
    for (const OrderTerm &term : order) {
        const Column *column = table.column(term.column);
        if (!column)
            unknownColumn(table, term.column);
        terms.append({term.column.toStdString(), term});
        types.append(column->type);
        positions.append(std::size_t(column - table.columns.constData()));
    }
    // Each row's ordering values are found once, not in every comparison (value() would also
    // copy them), and laid out row after row; the sort moves row numbers, not rows.
    const qsizetype width = terms.size();
    // A flat table of pointers: with two order terms, row 3 has its values at 6 and 7. They point
    // into the stored rows, which must not change while the sort runs.
    std::vector<const Json *> keys;
    keys.reserve(std::size_t(rows.size() * width));
    for (const Json *row : rows) {
        for (qsizetype i = 0; i < width; ++i)
            keys.push_back(&storedValueAt(*row, terms[i].first, positions[i]));
    }
    std::vector<qsizetype> sorted(std::size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        sorted[std::size_t(i)] = i;
    // Stable, so rows that agree in every term keep their stored order and successive pages of an
    // unchanged table neither repeat nor lose a row.
    std::stable_sort(sorted.begin(), sorted.end(), [&](qsizetype a, qsizetype b) {
        const Json *const *left = keys.data() + a * width;
        const Json *const *right = keys.data() + b * width;
        for (qsizetype i = 0; i < width; ++i) {
            const OrderTerm &term = terms[i].second;
            const Json &x = *left[i];
            const Json &y = *right[i];
            // The default follows PostgreSQL: nulls come last in ascending order and first in
            // descending order, unless the request says otherwise.
            const bool nullsFirst = term.nullsFirst.value_or(term.descending);
            if (x.is_null() || y.is_null()) {
                if (x.is_null() && y.is_null())
                    continue;
                // Exactly one of the two is null here. With nullsFirst false and x the null one,
                // true == false gives false, so x does not go before y.
                return x.is_null() == nullsFirst;
            }
            // Texts, the usual ordering values, compared here: compareStored() would order
            // them the same way.
            const auto *xText = x.get_ptr<const std::string *>();
            const auto *yText = y.get_ptr<const std::string *>();
            std::weak_ordering c = std::weak_ordering::equivalent;
            if (xText && yText) {
                const int order = xText->compare(*yText);
                if (order != 0)
                    c = order < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
            } else {
                c = compareStored(types[i], x, y);
            }
            if (c == std::weak_ordering::equivalent)
                continue;
            // Equivalent values were passed over above, so this is a strict comparison, as
            // std::stable_sort requires. Returning true for equal rows would break its contract.
            return term.descending ? c == std::weak_ordering::greater
                                   : c == std::weak_ordering::less;
        }
        return false;
    });
    // The old order has to be kept apart because rows is overwritten during the loop. If sorted is
    // 2, 0, 1, the first place takes old row 2 while old row 0 is still needed for the second.
    const QList<const Json *> unsorted = rows;
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i] = unsorted[sorted[std::size_t(i)]];
}

// Where stored rows, made column by column in the table's order, hold each of the columns.
std::vector<std::size_t> columnPositions(const TableSchema &table, const QStringList &columns)
{
    std::vector<std::size_t> positions;
    positions.reserve(std::size_t(columns.size()));
    for (const QString &name : columns) {
        const Column *column = table.column(name);
        positions.push_back(column ? std::size_t(column - table.columns.constData()) : 0);
    }
    return positions;
}

// The JSON text keyOf() makes of a row's values in some columns, written into a buffer that a
// read reuses for every row; false when one of them is null.
bool writeJoinKey(JsonText &key, const Json &row, const std::vector<std::string> &columns,
                  const std::vector<std::size_t> &positions)
{
    // Both sides of a join are written by this function, so equal values give equal text, whereas
    // the number 7 and the text "7" do not meet. After a false result the buffer holds only part
    // of a key and must not be looked up.
    key.clear();
    key.append('[');
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Json &value = storedValueAt(row, columns[i], positions[i]);
        // A null reference joins nothing, not even another null.
        if (value.is_null())
            return false;
        if (i > 0)
            key.append(',');
        key.appendValue(value);
    }
    key.append(']');
    return true;
}

// The rows of an embedded table by the columns it joins on, built the first time a row asks, so
// that an answer after a write sees the written rows.
class EmbedIndex
{
public:
    // Keeps pointers to the tables, the schema's table and the caller, all of which have to
    // outlive the index. Nothing is read yet; handle() plans before it writes, and the rows must
    // be those after the write.
    EmbedIndex(const QHash<QString, StoredTable> *tables, const TableSchema *table,
               QStringList columns, const PolicyCaller *caller)
        : m_tables(tables)
        , m_table(table)
        , m_columns(columnKeys(columns))
        , m_positions(columnPositions(*table, columns))
        , m_caller(caller)
    { }

    // The rows whose join key is the text given.
    const QList<const Json *> *find(const char *key, qsizetype size)
    {
        // Set before the rows are read, so that a table nobody has written to is looked for once
        // and then counts as empty. The row pointers collected here are valid only until that
        // table's rows change, so an index serves a single request.
        if (!m_built) {
            m_built = true;
            const auto stored = m_tables->constFind(m_table->name);
            if (stored != m_tables->constEnd()) {
                JsonText rowKey;
                for (const Json &row : stored->rows) {
                    // An embedded table keeps its own rules: what the caller may not select is
                    // not there to embed.
                    if (!reachesRow(*m_table, m_caller, RowCommand::Select, row))
                        continue;
                    // The key is copied into a QByteArray of its own because the next row
                    // overwrites the buffer.
                    if (writeJoinKey(rowKey, row, m_columns, m_positions))
                        m_rows[QByteArray(rowKey.data(), rowKey.size())].append(&row);
                }
            }
        }
        // Wraps the caller's buffer without copying it. That is enough for a lookup, which does
        // not keep the key.
        const auto found = m_rows.constFind(QByteArray::fromRawData(key, size));
        return found == m_rows.constEnd() ? nullptr : &*found;
    }

private:
    // The whole map is kept and not one table's entry, so that the lookup can wait until the rows
    // are asked for; a write may create the entry in between.
    const QHash<QString, StoredTable> *m_tables;
    const TableSchema *m_table;
    std::vector<std::string> m_columns;
    std::vector<std::size_t> m_positions;
    const PolicyCaller *m_caller;
    bool m_built = false;
    QHash<QByteArray, QList<const Json *>> m_rows;
};

// What to put in each answered row, resolved once per request.
struct Projection
{
    // One item of the select, in one of three forms: the star, a single column, or an embedded
    // resource. The column fields serve the second form, and everything from the relationship on
    // serves the third.
    struct Field
    {
        bool star = false;
        QString outputName;
        QString column;
        // The names above and the join's own columns as the rows' keys spell them, made once
        // per request rather than once per row.
        std::string outputKey;
        std::string columnKey;
        // Where stored rows, made column by column in the table's order, hold the column.
        std::size_t columnPosition = 0;
        // The output name as the answer writes it: ,"name":
        std::string quotedKey;
        // The parent's side of the join, with each name's usual position; together they make the
        // text looked up in the index.
        std::vector<std::string> localKeys;
        std::vector<std::size_t> localPositions;
        ColumnType columnType = ColumnType::Text;
        // Set only when the select asks for a cast; otherwise the value is answered as it is
        // stored.
        std::optional<ColumnType> cast;
        bool embedded = false;
        // Makes the embedding a condition: a parent row for which it finds nothing is left out of
        // the answer.
        bool inner = false;
        Relationship relationship;
        // A pointer, since a Projection cannot contain itself by value. It is shared because
        // fields are copied into the projection's list.
        std::shared_ptr<Projection> child;
        // Shared between copies of the field, so the index is built at most once per request for
        // each embedding.
        std::shared_ptr<EmbedIndex> index;
        QList<CompiledFilter> filters;
        QList<OrderTerm> order;
        // Counted anew for each parent row, not over the whole answer.
        std::optional<qint64> limit;
        qint64 offset = 0;
    };
    const TableSchema *table = nullptr;
    QList<Field> fields;
    // For "*": each of the table's columns by name and as the answer writes its key.
    std::vector<std::pair<std::string, std::string>> quotedColumns;
};

// The embedded-resource parameters of a request, matched against the select tree as it is
// planned: a path's segment names an embedding by its table or its alias.
struct EmbedMatching
{
    const QList<EmbedShape> *shapes = nullptr;
    // Both lists run parallel to the shapes and are addressed by the shape's number. An entry
    // turns true once an embedding has taken the shape's parameters.
    QList<bool> used;
    QStringList missing; // for each shape, the segment last looked for
};

// Plans one level of the select and calls itself for each embedding. The pending numbers are the
// shapes whose path has matched down to this depth. For "vehicles.defects.order", depth 0 matches
// vehicles and passes the shape on; depth 1 matches defects, the last segment, and takes the
// order.
Projection plan(const Schema &schema, const TableSchema &table, const QList<SelectItem> &items,
                const QHash<QString, StoredTable> &tables, EmbedMatching &matching,
                const QList<qsizetype> &pending, qsizetype depth, const PolicyCaller *caller)
{
    Projection projection;
    projection.table = &table;
    for (const Column &column : table.columns) {
        const std::string name = column.name.toStdString();
        // Prepared even when no star was selected, so that writeColumns() can rely on one entry
        // per table column, in the table's order.
        projection.quotedColumns.emplace_back(name, quotedJsonKey(name));
    }
    // Noted before the search, so a shape that finds no place is reported with the segment that
    // failed: for "vehicles.defcts.order" the message names defcts and not vehicles.
    for (qsizetype p : pending)
        matching.missing[p] = matching.shapes->at(p).path.at(depth);
    for (const SelectItem &item : items) {
        Projection::Field field;
        if (item.star) {
            field.star = true;
        } else if (!item.embedded) {
            const Column *column = table.column(item.name);
            if (!column)
                unknownColumn(table, item.name);
            field.column = item.name;
            field.columnKey = item.name.toStdString();
            field.columnPosition = std::size_t(column - table.columns.constData());
            field.columnType = column->type;
            field.outputName = item.outputName();
            field.outputKey = field.outputName.toStdString();
            field.quotedKey = quotedJsonKey(field.outputKey);
            if (!item.cast.isEmpty())
                field.cast = castTarget(item.cast);
        } else {
            field.embedded = true;
            field.inner = item.inner;
            field.outputName = item.outputName();
            field.outputKey = field.outputName.toStdString();
            field.quotedKey = quotedJsonKey(field.outputKey);
            field.relationship = resolveRelationship(schema, table, item);
            field.localKeys = columnKeys(field.relationship.localColumns);
            field.localPositions = columnPositions(table, field.relationship.localColumns);
            const TableSchema &target = *field.relationship.target;
            QList<qsizetype> deeper;
            for (qsizetype p : pending) {
                const EmbedShape &shape = matching.shapes->at(p);
                const QString &segment = shape.path.at(depth);
                // Either name will do. When a table is embedded twice under different aliases, a
                // path with the table's name applies to both, and a path with an alias to one.
                if (segment != item.name && segment != item.alias)
                    continue;
                // The path goes on below this embedding, so the shape is left for the child's plan
                // and is not yet marked as used.
                if (shape.path.size() > depth + 1) {
                    deeper.append(p);
                    continue;
                }
                matching.used[p] = true;
                // Compiled against the embedded table, whose columns these are. The filters are
                // added to those already there, since one embedding may be addressed by its name
                // and by its alias.
                field.filters += compileAll(target, shape.filters);
                // Checked here because sortRows() would notice a bad column only while a row is
                // being answered, and not at all for an embedding of a single object.
                for (const OrderTerm &term : shape.order) {
                    if (!target.column(term.column))
                        unknownColumn(target, term.column);
                }
                // Each part is taken over only when it was given, so a second shape with just a
                // limit leaves an order from the first in place.
                if (!shape.order.isEmpty())
                    field.order = shape.order;
                if (shape.limit)
                    field.limit = shape.limit;
                if (shape.offset)
                    field.offset = shape.offset;
            }
            // Planned recursively with the shapes that reach further down. A select item that
            // fails at any depth therefore refuses the request before a write begins.
            field.child = std::make_shared<Projection>(
                plan(schema, target, item.children, tables, matching, deeper, depth + 1, caller));
            // Indexed by the remote columns, whose order matches the local ones that make up the
            // key looked for.
            field.index = std::make_shared<EmbedIndex>(&tables, &target,
                                                       field.relationship.remoteColumns, caller);
        }
        projection.fields.append(field);
    }
    return projection;
}

// The projection a request's select asks for, its embedded filters, ordering and ranges placed;
// refuses a parameter whose path names no embedding (PGRST108).
Projection planRequest(const Schema &schema, const TableSchema &table, const ReadShape &shape,
                       const QHash<QString, StoredTable> &tables, const PolicyCaller *caller)
{
    EmbedMatching matching;
    matching.shapes = &shape.embeds;
    // At the top every shape is still pending; each level below narrows the list to those whose
    // path fits.
    QList<qsizetype> all;
    for (qsizetype i = 0; i < shape.embeds.size(); ++i) {
        all.append(i);
        matching.used.append(false);
        matching.missing.append(QString());
    }
    Projection projection = plan(schema, table, shape.select, tables, matching, all, 0, caller);
    for (qsizetype i = 0; i < shape.embeds.size(); ++i) {
        // A shape no embedding took would otherwise be dropped silently, and the client would
        // believe its filter had been applied.
        if (!matching.used[i])
            throw restFailure(
                400, QStringLiteral("PGRST108"),
                QStringLiteral("'%1' is not an embedded resource in this request")
                    .arg(matching.missing[i]),
                {},
                QStringLiteral("Verify that '%1' is included in the 'select' query parameter.")
                    .arg(matching.missing[i]));
    }
    return projection;
}

// The rows an embedding finds for a row: joined, filtered and, for a list, ordered.
QList<const Json *> embeddedMatches(const Projection::Field &field, const Json &row)
{
    // The key has a buffer of its own here, so nested calls cannot disturb it. A parent with a
    // null in its join columns skips the lookup and finds nothing.
    JsonText key;
    QList<const Json *> matches;
    if (writeJoinKey(key, row, field.localKeys, field.localPositions)) {
        if (const QList<const Json *> *found = field.index->find(key.data(), key.size())) {
            for (const Json *match : *found) {
                if (matchesAll(field.filters, *match))
                    matches.append(match);
            }
        }
    }
    // An embedding of one object takes the first match, so ordering would gain nothing there.
    if (field.relationship.toMany)
        sortRows(*field.relationship.target, field.order, matches);
    return matches;
}

// The one row a to-one embedding finds, or null; the key is written into the buffer given.
const Json *embeddedMatch(const Projection::Field &field, const Json &row, JsonText &key)
{
    if (!writeJoinKey(key, row, field.localKeys, field.localPositions))
        return nullptr;
    // Stops at the first row that passes the filters, which saves building a list for each parent.
    if (const QList<const Json *> *found = field.index->find(key.data(), key.size())) {
        for (const Json *match : *found) {
            if (matchesAll(field.filters, *match))
                return match;
        }
    }
    return nullptr;
}

// The answered row, or nullopt when an inner embedding finds nothing.
std::optional<Json> project(const Projection &projection, const Json &row)
{
    Json out = Json::object();
    for (const Projection::Field &field : projection.fields) {
        if (field.star && out.empty()) {
            // The usual "*" first: the row whole, in one copy, instead of key by key (each
            // insertion into an ordered object searches the keys before it).
            out = row;
        } else if (field.star) {
            for (const auto &[key, value] : row.items())
                out[key] = value;
        } else if (!field.embedded) {
            const Json value = row.value(field.column.toStdString(), Json());
            // Assigning to a key that already exists replaces the value in its place, so a later
            // field of the same name wins. The text writer cannot do that, which is why handle()
            // asks projectsEachKeyOnce() first.
            out[field.outputName.toStdString()]
                = field.cast ? castValue(field.columnType, *field.cast, value) : value;
        } else {
            const QList<const Json *> matches = embeddedMatches(field, row);
            if (field.relationship.toMany) {
                Json list = Json::array();
                qint64 skipped = 0;
                for (const Json *match : matches) {
                    // Tested before a child is added, so limit=0 gives an empty list.
                    if (field.limit && qint64(list.size()) >= *field.limit)
                        break;
                    // A child whose own inner embedding finds nothing is passed over and counts
                    // neither towards the offset nor towards the limit. With offset 1 and limit 2
                    // over A, B, C, D, where B is dropped, A is skipped and C and D are answered.
                    auto child = project(*field.child, *match);
                    if (!child)
                        continue;
                    if (skipped < field.offset) {
                        ++skipped;
                        continue;
                    }
                    list.push_back(std::move(*child));
                }
                // Decided after the offset and the limit, so a parent whose rows all fall outside
                // that window is left out as well.
                if (field.inner && list.empty())
                    return std::nullopt;
                out[field.outputName.toStdString()] = std::move(list);
            } else {
                std::optional<Json> child;
                if (!matches.isEmpty())
                    child = project(*field.child, *matches.first());
                // The child is missing either because no row matched or because the matching row
                // was itself dropped by an inner embedding further down. Without "inner" both
                // cases are answered with null.
                if (field.inner && !child)
                    return std::nullopt;
                out[field.outputName.toStdString()] = child ? std::move(*child) : Json();
            }
        }
    }
    return out;
}

// Writes projected rows as JSON text straight from the stored rows, byte for byte what dumping
// project()'s copies would give, without making those copies: a read of many wide rows spent
// most of its time copying them only to serialize and free them. Embedded rows are written in
// place, into the same text.
class ProjectedRowWriter
{
public:
    explicit ProjectedRowWriter(JsonText &out)
        : m_out(out)
    { }

    // Appends the row; false, with nothing appended, when an inner embedding finds nothing.
    // The row's "*" may be given as the text writeColumns() made of it before.
    bool write(const Projection &projection, const Json &row,
               const std::string *columnsText = nullptr)
    {
        // The length before this row. Embedded rows go into the same buffer, so cutting back to it
        // also removes whatever they have written.
        const qsizetype mark = m_out.size();
        m_out.append('{');
        bool first = true;
        for (const Projection::Field &field : projection.fields) {
            if (field.star && columnsText) {
                // A row without columns adds nothing, and the comma has to stay away with it.
                if (columnsText->empty())
                    continue;
                if (!first)
                    m_out.append(',');
                m_out.append(*columnsText);
                first = false;
            } else if (field.star) {
                writeColumns(projection, row, first);
            } else if (!field.embedded) {
                // Found where the table's order puts it rather than by a search of the row's
                // keys, which for wide rows was much of a read's time.
                const Json &value = storedValueAt(row, field.columnKey, field.columnPosition);
                key(field.quotedKey, first);
                if (field.cast)
                    m_out.appendValue(castValue(field.columnType, *field.cast, value));
                else
                    m_out.appendValue(value);
            } else if (!writeEmbedding(field, row, first)) {
                // The key of the failed embedding and all fields before it are already in the
                // text; cutting them off restores the buffer for the next row.
                m_out.truncate(mark);
                return false;
            }
        }
        m_out.append('}');
        return true;
    }

    // "*": the row's own keys in its order, which is the table's for the rows it stores.
    void writeColumns(const Projection &projection, const Json &row, bool &first)
    {
        if (!row.is_object())
            return;
        const auto &columns = projection.quotedColumns;
        // Moves along with the row's keys. As long as both are in the table's order, the key text
        // made beforehand is used; a key that differs from its place is quoted on the spot, so the
        // output is the same and only slower.
        std::size_t position = 0;
        for (const auto &[name, value] : row.get_ref<const Json::object_t &>()) {
            if (position < columns.size() && columns[position].first == name) {
                key(columns[position].second, first);
            } else {
                if (!first)
                    m_out.append(',');
                first = false;
                m_out.appendKey(name);
            }
            m_out.appendValue(value);
            ++position;
        }
    }

private:
    // The key's text made beforehand, with its comma left off before the first.
    void key(const std::string &quoted, bool &first)
    {
        // The prepared text begins with a comma: for the first field ,"id": is written from its
        // second character on, as "id":.
        if (first)
            m_out.append(quoted.data() + 1, qsizetype(quoted.size()) - 1);
        else
            m_out.append(quoted);
        first = false;
    }

    bool writeEmbedding(const Projection::Field &field, const Json &row, bool &first)
    {
        // An inner embedding that finds nothing drops the whole row, which write() takes back,
        // so the key may go first.
        key(field.quotedKey, first);
        if (!field.relationship.toMany) {
            // The buffer is needed only until the match is found. The nested write() below may
            // fill it again for an embedding of its own.
            const Json *match = embeddedMatch(field, row, m_key);
            // A write() that fails leaves nothing behind, so null can follow the key directly. For
            // an inner embedding false is passed up, and the parent row is dropped.
            if (match && write(*field.child, *match))
                return true;
            if (field.inner)
                return false;
            m_out.append("null", 4);
            return true;
        }
        // Uses the variant that filters into a list because the rows may still have to be ordered
        // before any is written.
        const QList<const Json *> matches = embeddedMatches(field, row);
        m_out.append('[');
        qint64 written = 0;
        qint64 skipped = 0;
        for (const Json *match : matches) {
            if (field.limit && written >= *field.limit)
                break;
            // Taken before the comma, so that a child that is dropped or skipped takes its comma
            // along.
            const qsizetype mark = m_out.size();
            if (written > 0)
                m_out.append(',');
            if (!write(*field.child, *match)) {
                m_out.truncate(mark);
                continue;
            }
            // A child within the offset is written and then cut off again, because only writing it
            // shows whether its inner embeddings find anything. Children that do not count must
            // not use up the offset.
            if (skipped < field.offset) {
                m_out.truncate(mark);
                ++skipped;
                continue;
            }
            ++written;
        }
        // The opening bracket is still in the text at this point; the write() that called removes
        // it along with the row.
        if (field.inner && written == 0)
            return false;
        m_out.append(']');
        return true;
    }

    JsonText &m_out;
    // The join key of the row being written, in a buffer kept for the whole answer.
    JsonText m_key;
};

// Whether every key of the projection's rows is written once, so that text written field by
// field is what an object built field by field would hold (a later field of the same name
// would replace the earlier one in place).
bool projectsEachKeyOnce(const Projection &projection)
{
    // handle() uses this to choose between the text writer and project(). A false answer costs
    // only speed, whereas a wrong true would put the same key twice into one object.
    QSet<QString> names;
    bool star = false;
    for (const Projection::Field &field : projection.fields) {
        if (field.star) {
            if (star)
                return false;
            star = true;
            continue;
        }
        if (names.contains(field.outputName))
            return false;
        names.insert(field.outputName);
        // Embedded rows are written by the same writer, so their projections have to meet the same
        // condition.
        if (field.embedded && !projectsEachKeyOnce(*field.child))
            return false;
    }
    // The star brings in every column of the table, so a field with a column's name repeats it:
    // "*,id" is refused here, while "*,x:id" passes unless the table has a column x.
    if (star && projection.table) {
        for (const Column &column : projection.table->columns) {
            if (names.contains(column.name))
                return false;
        }
    } else if (star) {
        return false;
    }
    return true;
}

// Looks at every depth, so it may also be true when the inner embedding sits below one that is not
// inner and cannot drop the top row. In that case rows beyond the page are written once for
// counting, and the count is the same.
bool hasInnerEmbedding(const Projection &projection)
{
    for (const Projection::Field &field : projection.fields) {
        if (field.embedded && (field.inner || hasInnerEmbedding(*field.child)))
            return true;
    }
    return false;
}

QByteArray contentRange(qint64 offset, qint64 count, std::optional<qint64> total)
{
    const QByteArray totalText = total ? QByteArray::number(*total) : QByteArray("*");
    if (count == 0)
        return "*/" + totalText;
    return QByteArray::number(offset) + '-' + QByteArray::number(offset + count - 1) + '/'
        + totalText;
}

// The answer for rows a read or a write hands back, as a list or as the single object asked
// for (PGRST116 when there is not exactly one).
HttpResponse rowsResponse(const HttpRequest &request, int status, const Json &rows)
{
    // Both no row and several rows are refused. After a write this throws when the rows have
    // already changed, so handle() calls it inside the blocks that put them back.
    if (wantsObject(request)) {
        if (rows.size() != 1) {
            throw restFailure(406, QStringLiteral("PGRST116"),
                              QStringLiteral("Cannot coerce the result to a single JSON object"),
                              QStringLiteral("The result contains %1 rows").arg(rows.size()));
        }
        HttpResponse response = HttpResponse::json(status, rows.at(0));
        response.setHeader("Content-Type", "application/vnd.pgrst.object+json; charset=utf-8");
        return response;
    }
    return HttpResponse::json(status, rows);
}

Json parseRowsBody(const HttpRequest &request)
{
    // A body of blanks is caught first and refused without details; malformed JSON is refused
    // below with the parser's message.
    if (request.body.trimmed().isEmpty())
        invalidBody();
    try {
        return Json::parse(request.body.toStdString());
    } catch (const std::exception &e) {
        invalidBody(QString::fromUtf8(e.what()));
    }
}

} // namespace

namespace {
// A full row from a written object: given columns converted, the rest defaulted.
Json newRow(const TableSchema &table, const Json &input, const QStringList &columns,
            qint64 nowMicros)
{
    Json row = Json::object();
    // Goes through the table's columns and not through the input, which gives stored rows the
    // table's order. The position hints in storedValueAt() and writeColumns() hit because of this.
    for (const Column &column : table.columns) {
        const std::string key = column.name.toStdString();
        const auto found = input.find(key);
        // A key outside the given columns is ignored and the column gets its default. A null that
        // was given explicitly counts as a value and does not bring in the default.
        if (found != input.end() && columns.contains(column.name))
            row[key] = storedValue(table, column, *found);
        else
            row[key] = storedValue(table, column, defaultValue(column, nowMicros));
    }
    return row;
}

// The platform names the first column it does not know and writes nothing.
void requireKnownColumns(const TableSchema &table, const QStringList &columns)
{
    // Stops at the first unknown name, in the order given.
    for (const QString &column : columns) {
        if (!table.column(column)) {
            throw restFailure(
                400, QStringLiteral("PGRST204"),
                QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                    .arg(column, table.name));
        }
    }
}

// The keys of one object, in its own order, each a column of the table.
QStringList knownColumns(const TableSchema &table, const Json &object)
{
    QStringList columns;
    for (const auto &[key, value] : object.items())
        columns.append(QString::fromStdString(key));
    requireKnownColumns(table, columns);
    return columns;
}

// Settles which columns an insert writes: those of the "columns" parameter, or else the keys of
// the first object, which all the others must then share.
QStringList payloadColumns(const TableSchema &table, const Json &objects,
                           const std::optional<QStringList> &declared)
{
    QStringList columns;
    if (declared) {
        columns = *declared;
    } else {
        // Needs at least one object; insertInto() returns before this call when there is none.
        for (const auto &[key, value] : objects.at(0).items())
            columns.append(QString::fromStdString(key));
        // The first object names the columns; only the others can differ from it, and a single
        // row (every seeded row, most writes) has nothing to compare.
        const QSet<QString> first
            = objects.size() > 1 ? QSet<QString>(columns.begin(), columns.end()) : QSet<QString>();
        for (auto object = std::next(objects.begin()); object != objects.end(); ++object) {
            // Compared as sets, so the objects may list their keys in different orders, but one
            // key too many or too few refuses the request.
            QSet<QString> keys;
            for (const auto &[key, value] : object->items())
                keys.insert(QString::fromStdString(key));
            if (keys != first)
                invalidBody(QStringLiteral("All object keys must match"));
        }
    }
    requireKnownColumns(table, columns);
    return columns;
}

// Brings both accepted forms of a body to one, so the code after it deals with arrays only. An
// empty array is allowed and inserts nothing, while an array holding anything but objects is
// refused whole.
Json asObjectList(const Json &body)
{
    if (body.is_object())
        return Json::array({body});
    if (body.is_array()) {
        if (body.empty())
            return body;
        for (const Json &item : body) {
            if (!item.is_object())
                invalidBody(QStringLiteral("Every row must be a JSON object"));
        }
        return body;
    }
    invalidBody(QStringLiteral("The body must be a JSON object or an array of objects"));
}

// Gives the same 23505 answer as checkUnique(), for the writes that check each row against the
// indexes.
[[noreturn]] void duplicateKey(const UniqueKey &key, const Json &row)
{
    throw restFailure(
        409, QStringLiteral("23505"),
        QStringLiteral("duplicate key value violates unique constraint \"%1\"").arg(key.name),
        keyDetail(row, key.columns));
}

// What a write changed in a table, so that a failure can put it back: the rows it replaced and
// the size before the rows it appended.
struct WriteJournal
{
    // Rows at this position and beyond were appended by the write.
    qsizetype originalSize = 0;
    // Position and former content, in the order of the replacements; undo() depends on that order.
    QList<std::pair<qsizetype, Json>> replaced;
};

void undo(const TableSchema &schema, StoredTable &table, const WriteJournal &journal)
{
    // Goes backwards because one row may be replaced twice. If row 4 went from A to B to C, the
    // journal holds A and then B; writing B first and A last restores A, whereas going forwards
    // would leave B.
    for (auto it = journal.replaced.crbegin(); it != journal.replaced.crend(); ++it)
        table.rows[it->first] = it->second;
    // Comes after the restoring: a row appended and then replaced by the same write is in the
    // journal too, and its position must still exist when it is put back.
    table.rows.remove(journal.originalSize, table.rows.size() - journal.originalSize);
    reindex(schema, table);
}

// Appends a row after checking each unique key against the index, as PostgreSQL checks a
// unique constraint row by row.
void appendRow(const TableSchema &schema, StoredTable &table, Json row)
{
    // All keys are checked before any index is touched, so a duplicate in the second key leaves no
    // entry behind for the first.
    QList<std::optional<std::string>> keys;
    for (qsizetype i = 0; i < schema.uniqueKeys.size(); ++i) {
        keys.append(keyOf(row, schema.uniqueKeys[i].columns));
        if (keys.last() && table.uniqueIndexes[i].contains(*keys.last()))
            duplicateKey(schema.uniqueKeys[i], row);
    }
    // The place the row is about to take. The indexes are filled before the row is appended, so
    // the size has to be read here.
    const qsizetype position = table.rows.size();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (keys[i])
            table.uniqueIndexes[i].insert(*keys[i], position);
    }
    table.rows.append(std::move(row));
}

void replaceRow(const TableSchema &schema, StoredTable &table, qsizetype position, Json row,
                WriteJournal &journal)
{
    // As in appendRow(), all keys are checked before anything changes, so a refusal leaves the
    // row, the indexes and the journal alone.
    QList<std::optional<std::string>> keys;
    for (qsizetype i = 0; i < schema.uniqueKeys.size(); ++i) {
        keys.append(keyOf(row, schema.uniqueKeys[i].columns));
        if (!keys.last())
            continue;
        const auto holder = table.uniqueIndexes[i].constFind(*keys.last());
        // Finding the key at the row's own position is no conflict; it merely means the
        // replacement keeps its key.
        if (holder != table.uniqueIndexes[i].constEnd() && *holder != position)
            duplicateKey(schema.uniqueKeys[i], row);
    }
    for (qsizetype i = 0; i < keys.size(); ++i) {
        auto &index = table.uniqueIndexes[i];
        // Read from the row still in place, so this loop has to run before the row is overwritten.
        // The old entry goes before the new one is set; in the other order an unchanged key would
        // be removed again.
        const auto old = keyOf(table.rows[position], schema.uniqueKeys[i].columns);
        if (old && index.value(*old, -1) == position)
            index.remove(*old);
        if (keys[i])
            index.insert(*keys[i], position);
    }
    // The former row is recorded before it is lost; undo() has no other source for it.
    journal.replaced.append(std::make_pair(position, table.rows[position]));
    table.rows[position] = std::move(row);
}

// Inserts (or upserts) the objects into the table in place, recording what changed in the
// journal; returns the rows written. Throws HttpFailure, leaving the undoing to the caller.
QList<Json> insertInto(const TableSchema &schema, StoredTable &table, const Json &objects,
                       const std::optional<QStringList> &declaredColumns, const QString &resolution,
                       const QStringList &onConflict, qint64 nowMicros, WriteJournal &journal,
                       const PolicyCaller *caller)
{
    QList<Json> affected;
    // Returns before the columns are worked out, since payloadColumns() reads the first object.
    if (objects.empty())
        return affected;
    const QStringList columns = payloadColumns(schema, objects, declaredColumns);
    // Stays -1 for a plain insert, which then goes straight to appendRow() and fails on any
    // duplicate.
    qsizetype conflictKey = -1;
    if (!resolution.isEmpty()) {
        const QStringList conflict = onConflict.isEmpty() ? schema.primaryKey : onConflict;
        // The conflict columns have to be exactly the columns of one unique key, in any order;
        // part of a key is not enough.
        for (qsizetype i = 0; i < schema.uniqueKeys.size(); ++i) {
            const QStringList &keyColumns = schema.uniqueKeys[i].columns;
            if (QSet<QString>(keyColumns.begin(), keyColumns.end())
                == QSet<QString>(conflict.begin(), conflict.end()))
                conflictKey = i;
        }
        if (conflictKey < 0)
            throw restFailure(400, QStringLiteral("42P10"),
                              QStringLiteral("there is no unique or exclusion constraint matching "
                                             "the ON CONFLICT columns"));
    }
    for (const Json &object : objects) {
        Json row = newRow(schema, object, columns, nowMicros);
        // The proposed row is checked before any conflict, as PostgreSQL checks it.
        if (!reachesRow(schema, caller, RowCommand::Insert, row))
            rowPolicyViolation(schema, *caller);
        if (conflictKey >= 0) {
            // Looked up in the key's own column order, which the index was built in.
            const auto key = keyOf(row, schema.uniqueKeys[conflictKey].columns);
            const auto &index = table.uniqueIndexes[conflictKey];
            const auto existing = key ? index.constFind(*key) : index.constEnd();
            if (existing != index.constEnd()) {
                // The skipped row is not added to the result either, so it is neither returned nor
                // counted.
                if (resolution == QLatin1String("ignore-duplicates"))
                    continue;
                const qsizetype position = *existing;
                // Taking over a row needs the right to update it: an upsert onto a row the
                // caller may not change is refused, never silently skipped.
                if (!reachesRow(schema, caller, RowCommand::Select, table.rows[position])
                    || !reachesRow(schema, caller, RowCommand::Update, table.rows[position]))
                    rowPolicyViolation(schema, *caller, true);
                // Starts from the stored row and takes over only the columns the request wrote, so
                // defaults in the proposed row do not overwrite anything. Writing id 1 and name
                // "b" onto id 1, name "a", note "x" keeps the note.
                Json merged = table.rows[position];
                for (const QString &column : columns) {
                    const std::string name = column.toStdString();
                    merged[name] = row[name];
                }
                // The merged row is a new state that neither the insert rule nor the checks on the
                // old row have seen, so it needs a check of its own.
                if (caller && schema.policy
                    && !caller->satisfies(schema.policy->updateCheck, merged))
                    rowPolicyViolation(schema, *caller);
                replaceRow(schema, table, position, std::move(merged), journal);
                affected.append(table.rows[position]);
                continue;
            }
        }
        appendRow(schema, table, std::move(row));
        affected.append(table.rows.last());
    }
    return affected;
}
} // namespace

// Returned and not thrown, which leaves it to the caller when to throw it.
HttpFailure unknownTable(const QString &name)
{
    return restFailure(
        404, QStringLiteral("PGRST205"),
        QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(name));
}

TableStore::TableStore(Schema schema)
    : m_schema(std::move(schema))
{ }

// Declares a table. Rows already stored under the name stay as they are, but the unique keys and
// columns may be different now, so the cached texts are dropped and the indexes rebuilt.
void TableStore::addTable(TableSchema table)
{
    // Copied first, because the table is moved away in the next statement.
    const QString name = table.name;
    m_schema.addTable(std::move(table));
    const auto stored = m_tables.find(name);
    if (stored != m_tables.end()) {
        stored->columnTexts.clear();
        reindex(*m_schema.table(name), *stored);
    }
}

// Throws the 404 for an unknown table, so callers can use the reference without a test.
const TableSchema &TableStore::requireTable(const QString &name) const
{
    const TableSchema *table = m_schema.table(name);
    if (!table)
        throw unknownTable(name);
    return *table;
}

// Gives access for writing and creates the table's entry on first use. The reference holds only
// until another table gets an entry, since the hash may then move its contents; code that writes
// several tables fetches each one anew.
StoredTable &TableStore::storedTable(const TableSchema &table)
{
    StoredTable &stored = m_tables[table.name];
    // Every write reaches the rows through here: the texts read before it may no longer hold.
    stored.columnTexts.clear();
    // Catches an entry that was just created and has no indexes yet. It compares only their
    // number, so code that exchanges the rows still has to call reindex().
    if (stored.uniqueIndexes.size() != table.uniqueKeys.size())
        reindex(table, stored);
    return stored;
}

// Shares the list's data with the store; a later write detaches and leaves the returned rows as
// they were. The const result keeps a range-for over it from making a deep copy.
const QList<Json> TableStore::rows(const QString &table) const
{
    const auto stored = m_tables.constFind(table);
    return stored == m_tables.constEnd() ? QList<Json>() : stored->rows;
}

// Works for the backend itself, without row rules. All changes are made on a copy of the rows,
// which replaces the stored list only after every check has passed, so a refusal leaves the table
// as it was.
QList<Json> TableStore::update(const QString &table, const RowMatch &match, const RowEdit &change,
                               qint64 nowMicros)
{
    const TableSchema &schema = requireTable(table);
    const auto current = m_tables.constFind(schema.name);
    if (current == m_tables.constEnd())
        return {};
    QList<Json> updated = current->rows;
    QList<Json> affected;
    for (qsizetype i = 0; i < updated.size(); ++i) {
        // Read through std::as_const because the plain operator[] would detach the shared list,
        // copying every row even if none matches.
        if (!match(std::as_const(updated)[i]))
            continue;
        Json row = std::as_const(updated)[i];
        change(row);
        // Looks at the keys after the change, so an edit that adds a key the table does not have
        // is refused.
        const QStringList columns = knownColumns(schema, row);
        // A column the change took away is written as an insert would write it.
        updated[i] = newRow(schema, row, columns, nowMicros);
        affected.append(std::as_const(updated)[i]);
    }
    // Nothing matched, so the indexes and the cached texts remain valid and are kept.
    if (affected.isEmpty())
        return affected;
    checkUnique(schema, updated);
    StoredTable &stored = storedTable(schema);
    stored.rows = std::move(updated);
    reindex(schema, stored);
    return affected;
}

// Deletes without row rules but with the foreign keys' consequences, which may reach other tables.
// Returns only the rows matched here, not those removed along with them.
QList<Json> TableStore::remove(const QString &table, const RowMatch &match)
{
    const TableSchema &schema = requireTable(table);
    QList<Json> kept;
    QList<Json> removed;
    for (const Json &row : rows(schema.name)) {
        if (match(row))
            removed.append(row);
        else
            kept.append(row);
    }
    if (removed.isEmpty())
        return removed;
    // Worked out whole before anything is written, so a refusal leaves every table as it was.
    const QHash<QString, QList<Json>> after = rowsAfterDelete(schema, removed, kept);
    // The table itself is among the entries, with the rows it keeps. Each table is fetched again
    // inside the loop because a fetched reference may not outlast the next one.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const TableSchema &reached = it.key() == schema.name ? schema : requireTable(it.key());
        StoredTable &written = storedTable(reached);
        written.rows = it.value();
        reindex(reached, written);
    }
    return removed;
}

// Drops the rows without looking at foreign keys, so rows elsewhere that refer to them stay.
void TableStore::clear(const QString &table)
{
    m_tables.remove(table);
}

void TableStore::clearAll()
{
    m_tables.clear();
}

// Inserts for the backend itself: without a caller no row rule applies, and without a resolution a
// duplicate key is an error. It is all or nothing.
Json TableStore::insert(const QString &table, const Json &rows, qint64 nowMicros)
{
    const TableSchema &schema = requireTable(table);
    const Json objects = asObjectList(rows);
    StoredTable &stored = storedTable(schema);
    // One journal for all objects, so a failure at the third also takes back the first two.
    WriteJournal journal{stored.rows.size(), {}};
    Json written = Json::array();
    try {
        // Seeded rows may leave out different columns from one another.
        for (const Json &object : objects) {
            for (Json &row : insertInto(schema, stored, Json::array({object}), std::nullopt, {}, {},
                                        nowMicros, journal, nullptr))
                written.push_back(std::move(row));
        }
    } catch (...) {
        undo(schema, stored, journal);
        throw;
    }
    return written;
}

// Refusals come in a fixed order: unknown table, unreadable parameters, bad filters, a select that
// cannot be planned. All of that happens before the method is looked at, so a request refused for
// any of them has changed nothing.
HttpResponse TableStore::handle(const QString &tableName, const HttpRequest &request,
                                const QList<QPair<QString, QString>> &query, qint64 nowMicros,
                                const PolicyCaller *caller)
{
    const TableSchema &table = requireTable(tableName);
    const ReadShape shape = shapeOf(request, query);
    const QList<CompiledFilter> filters = compileAll(table, shape.filters);
    const Preferences preferences = preferencesOf(request);
    const QByteArray &method = request.method;
    // Planned before anything is written, so that a select it cannot answer changes nothing.
    const Projection projection = planRequest(m_schema, table, shape, m_tables, caller);
    const bool returnsRows = preferences.returnKind == QLatin1String("representation");
    // Gives the total only if the request prefers a count; contentRange() writes a star otherwise.
    auto counted = [&](qint64 count) {
        return preferences.countExact ? std::optional<qint64>(count) : std::nullopt;
    };

    // Shared by the three kinds of write. It runs after the rows have changed, so the embeddings
    // show the new state, and it throws when a single object was asked for and the number of rows
    // is not one. Each caller therefore has to be able to undo.
    auto represent = [&](int status, const QList<Json> &rows, int minimalStatus) {
        if (preferences.returnKind != QLatin1String("representation"))
            return HttpResponse::empty(minimalStatus);
        Json out = Json::array();
        for (const Json &row : rows) {
            auto projected = project(projection, row);
            if (projected)
                out.push_back(std::move(*projected));
        }
        return rowsResponse(request, status, out);
    };

    if (method == "GET" || method == "HEAD") {
        // A copy, because the pinned values belong to this read alone and the caller's object is
        // const. It lives outside the if block since caller points to it until the read ends. The
        // embeddings were planned before and keep the caller without pins, which concern this
        // table's columns only.
        std::optional<PolicyCaller> pinning;
        if (caller && table.policy) {
            pinning = *caller;
            pinning->setPinnedColumns(pinnedColumns(filters));
            caller = &*pinning;
        }
        const auto stored = m_tables.constFind(tableName);
        // Pointers into the stored list; a read changes no rows, so they stay valid until the
        // answer is written.
        QList<const Json *> matching;
        if (stored != m_tables.constEnd()) {
            for (const Json &row : stored->rows) {
                // The filters come first, so the rules are asked only about rows that do hold the
                // pinned values.
                if (matchesAll(filters, row) && reachesRow(table, caller, RowCommand::Select, row))
                    matching.append(&row);
            }
        }
        sortRows(table, shape.order, matching);
        // Takes the number of rows counted before this one. With offset 2 and limit 3, the rows
        // met at totals 2, 3 and 4 are answered; after that answered is 3 and the window stays
        // shut.
        const auto inWindow = [&](qint64 total, qint64 answered) {
            return total >= shape.offset && (!shape.limit || answered < *shape.limit);
        };
        Json out = Json::array();
        qint64 total = 0;
        qint64 answered = 0;
        std::optional<QByteArray> text;
        // The fast way writes text straight from the stored rows. A single object has to be
        // counted before it can be answered, and repeated keys need an object that replaces them,
        // so both of these go through project().
        if (!wantsObject(request) && projectsEachKeyOnce(projection)) {
            // Rows beyond the page only count, and without an inner embedding every row does.
            const bool everyRowCounts = !hasInnerEmbedding(projection);
            JsonText written;
            written.append('[');
            // Takes rows that are written only to learn whether they count; it is emptied for each
            // one and never sent.
            JsonText scratch;
            ProjectedRowWriter writer(written);
            ProjectedRowWriter counter(scratch);
            // The rows' own text for "*", kept with the table between reads.
            const StoredTable *rows = stored != m_tables.constEnd() ? &*stored : nullptr;
            const bool star = rows
                && std::any_of(projection.fields.cbegin(), projection.fields.cend(),
                               [](const Projection::Field &field) { return field.star; });
            // storedTable() empties this cache on each write, so a size that differs from the
            // number of rows means that it has to be laid out again. The texts are filled in one
            // by one as rows are answered.
            if (star && rows->columnTexts.size() != std::size_t(rows->rows.size()))
                rows->columnTexts.assign(std::size_t(rows->rows.size()), std::nullopt);
            JsonText columns;
            ProjectedRowWriter columnWriter(columns);
            const auto columnsTextOf = [&](const Json &row) -> const std::string * {
                if (!star)
                    return nullptr;
                // The distance from the start of the list is the row's number. This works only for
                // references into the stored list itself, which is what matching holds; a copy of
                // a row would give a meaningless number.
                auto &text = rows->columnTexts[std::size_t(&row - rows->rows.constData())];
                if (!text) {
                    columns.clear();
                    // Starting as the first field leaves off the leading comma; write() puts one
                    // in when other fields stand before the star.
                    bool first = true;
                    columnWriter.writeColumns(projection, row, first);
                    text.emplace(columns.data(), std::size_t(columns.size()));
                }
                return &*text;
            };
            for (const Json *row : matching) {
                if (!inWindow(total, answered)) {
                    scratch.clear();
                    // The total has to include rows outside the page too, but not those an inner
                    // embedding drops.
                    if (everyRowCounts || counter.write(projection, *row))
                        ++total;
                    continue;
                }
                // Taken before the comma, so a dropped row leaves no stray one behind.
                const qsizetype mark = written.size();
                if (answered > 0)
                    written.append(',');
                if (!writer.write(projection, *row, columnsTextOf(*row))) {
                    written.truncate(mark);
                    continue;
                }
                ++answered;
                ++total;
                // Sized once from the first row rather than grown, and copied, a dozen times.
                if (answered == 1) {
                    // Estimates the rest from the first row with an eighth to spare. If the text
                    // holds 401 bytes after it and 100 rows are due, 401 * 100 * 9 / 8 + 2
                    // reserves 45114 bytes. A short first row only means that the buffer grows
                    // later.
                    const qint64 page = shape.limit
                        ? std::min<qint64>(*shape.limit, matching.size())
                        : qint64(matching.size());
                    written.reserve(written.size() * page * 9 / 8 + 2);
                }
            }
            written.append(']');
            text = written.take();
        } else {
            for (const Json *row : matching) {
                // Rows outside the page are projected as well, because only the result tells
                // whether an inner embedding lets them count.
                auto projected = project(projection, *row);
                if (!projected)
                    continue;
                if (inWindow(total, qint64(out.size())))
                    out.push_back(std::move(*projected));
                ++total;
            }
            answered = qint64(out.size());
        }
        const std::optional<qint64> tableTotal = counted(total);
        // With a count, a page short of the whole is partial content, and an offset beyond the
        // last row is a range that cannot be satisfied.
        int status = 200;
        // With a total of 95, offset 96 gives 416, a page of 10 gives 206 and all 95 rows give
        // 200. Without a count the total is not known to the client, and the answer stays 200.
        if (tableTotal && shape.offset > *tableTotal)
            status = 416;
        else if (tableTotal && answered < *tableTotal)
            status = 206;
        HttpResponse response;
        if (text) {
            // The 416 is put aside for the moment; the block below replaces the whole response
            // with the error body.
            response.status = status == 416 ? 200 : status;
            response.body = std::move(*text);
            response.setHeader("Content-Type", "application/json; charset=utf-8");
        } else {
            response = rowsResponse(request, status == 416 ? 200 : status, out);
        }
        if (status == 416) {
            const HttpFailure failure = restFailure(
                416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                QStringLiteral("An offset of %1 was requested, but there are only %2 rows.")
                    .arg(shape.offset)
                    .arg(total));
            response = HttpResponse::json(416, failure.body());
        }
        response.setHeader("Content-Range", contentRange(shape.offset, answered, tableTotal));
        // The read is carried out in full for HEAD, so its status and Content-Range are those GET
        // would give.
        if (method == "HEAD")
            response.body.clear();
        return response;
    }

    if (method == "POST") {
        // Parsed before storedTable() is called, so an unreadable body does not even cost the
        // cached texts.
        const Json objects = asObjectList(parseRowsBody(request));
        StoredTable &stored = storedTable(table);
        WriteJournal journal{stored.rows.size(), {}};
        try {
            const QList<Json> affected
                = insertInto(table, stored, objects, shape.columns, preferences.resolution,
                             shape.onConflict, nowMicros, journal, caller);
            // Reading back is a right of its own: a caller who may insert but not select can still
            // write, as long as it does not ask for the rows.
            if (returnsRows)
                requireReadable(table, caller, affected);
            HttpResponse response = represent(201, affected, 201);
            response.setHeader("Content-Range", contentRange(0, 0, counted(affected.size())));
            return response;
        } catch (...) {
            // Covers every failure after the first row: a duplicate, a row rule, a row that cannot
            // be read back, and an answer that is not one object.
            undo(table, stored, journal);
            throw;
        }
    }

    if (method == "PATCH") {
        const Json body = parseRowsBody(request);
        if (!body.is_object())
            invalidBody(QStringLiteral("An update takes one JSON object"));
        // Only names the table has get past this, so column() in the loop below cannot return
        // null.
        const QStringList columns = knownColumns(table, body);
        StoredTable &stored = storedTable(table);
        // Shares the stored list until the loop first touches it, then becomes a copy. The checks
        // below may throw at any point and the stored rows are still unchanged.
        QList<Json> updated = stored.rows;
        QList<Json> affected;
        for (Json &row : updated) {
            // Rows the caller may not see or change are left alone without a word.
            if (!reachesRow(table, caller, RowCommand::Select, row)
                || !reachesRow(table, caller, RowCommand::Update, row) || !matchesAll(filters, row))
                continue;
            for (const QString &column : columns) {
                const std::string key = column.toStdString();
                row[key] = storedValue(table, *table.column(column), body.at(key));
            }
            // The rule for the row as it was decided whether it may be touched; this one decides
            // whether the result may stay. One row that breaks it refuses the whole update.
            if (caller && table.policy && !caller->satisfies(table.policy->updateCheck, row))
                rowPolicyViolation(table, *caller);
            affected.append(row);
        }
        if (returnsRows)
            requireReadable(table, caller, affected);
        // Runs over all rows after all changes, so two rows may exchange their unique values in
        // one request.
        checkUnique(table, updated);
        // The old list is kept until the answer exists, because building that can still fail.
        QList<Json> previous = std::exchange(stored.rows, std::move(updated));
        reindex(table, stored);
        try {
            HttpResponse response = represent(200, affected, 204);
            response.setHeader("Content-Range",
                               contentRange(0, affected.size(), counted(affected.size())));
            return response;
        } catch (...) {
            // Putting the rows back is not enough by itself: the indexes describe the new rows and
            // have to be rebuilt.
            stored.rows = std::move(previous);
            reindex(table, stored);
            throw;
        }
    }

    if (method == "DELETE") {
        StoredTable &stored = storedTable(table);
        QList<Json> kept;
        QList<Json> removed;
        // Read as const so that the loop does not detach the list. A row the caller may not see or
        // delete counts as kept, without an error.
        for (const Json &row : std::as_const(stored.rows)) {
            if (reachesRow(table, caller, RowCommand::Select, row)
                && reachesRow(table, caller, RowCommand::Delete, row) && matchesAll(filters, row))
                removed.append(row);
            else
                kept.append(row);
        }
        // Every table the delete reaches is written together, and put back together.
        const QHash<QString, QList<Json>> after = rowsAfterDelete(table, removed, kept);
        // For each table written, the rows it had before, so that a cascade into several tables
        // can be taken back as one.
        QList<std::pair<const TableSchema *, QList<Json>>> previous;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const TableSchema &reached = it.key() == table.name ? table : requireTable(it.key());
            StoredTable &written = storedTable(reached);
            // The table's old rows move into the journal in the same step that puts the new ones
            // in.
            previous.append({&reached, std::exchange(written.rows, it.value())});
            reindex(reached, written);
        }
        try {
            // Built after all tables are written, so an embedding in the returned rows no longer
            // shows rows that were deleted with them.
            HttpResponse response = represent(200, removed, 204);
            response.setHeader("Content-Range", contentRange(0, 0, counted(removed.size())));
            return response;
        } catch (...) {
            // Each table is fetched again through storedTable(), which also drops any text cached
            // for the rows now being replaced.
            for (auto &[reached, rows] : previous) {
                StoredTable &written = storedTable(*reached);
                written.rows = std::move(rows);
                reindex(*reached, written);
            }
            throw;
        }
    }

    throw restFailure(
        405, QStringLiteral("PGRST117"),
        QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(method)));
}

// As a database with foreign keys does: a row that another row still references is not
// deleted and nothing of the request is, unless the reference is declared to go with it or to be
// cleared. A workplace and an account are referenced by nearly every row; only the operator
// removes them, taking what is theirs along in the same stroke, so their references are not held
// against that removal.
QHash<QString, QList<Json>> TableStore::rowsAfterDelete(const TableSchema &table,
                                                        const QList<Json> &removed,
                                                        const QList<Json> &kept) const
{
    // Maps each table that would change to its complete list of rows afterwards. Nothing is
    // written here: the callers store the result, and a throw simply discards it.
    QHash<QString, QList<Json>> after;
    after.insert(table.name, kept);
    if (table.name == QLatin1String("companies") || table.name == QLatin1String("profiles"))
        return after;
    // Deleted rows whose references are still to be followed. A cascade adds the rows it removes,
    // so deletions spread from table to table until nothing refers to them any more.
    QList<std::pair<QString, QList<Json>>> pending{{table.name, removed}};
    while (!pending.isEmpty()) {
        const auto [name, gone] = pending.takeFirst();
        for (const TableSchema &other : m_schema.tables()) {
            for (const ForeignKey &key : other.foreignKeys) {
                if (key.referencedTable != name)
                    continue;
                const std::vector<std::string> referenced = columnKeys(key.referencedColumns);
                const std::vector<std::string> referencing = columnKeys(key.columns);
                // The deleted rows' keys as text, gathered once so that each referencing row needs
                // one lookup. A deleted row with a null in the referenced columns cannot be
                // referenced and is left out.
                std::unordered_set<std::string> goneKeys;
                for (const Json &row : gone) {
                    if (const auto text = keyOf(row, referenced))
                        goneKeys.insert(*text);
                }
                if (goneKeys.empty())
                    continue;
                // Continues from the list an earlier step has left, if there is one, so that
                // changes through several keys add up. For a table that refers to itself this also
                // means that rows deleted in the same request no longer hold on to each other.
                const QList<Json> current
                    = after.contains(other.name) ? after.value(other.name) : rows(other.name);
                QList<Json> next;
                QList<Json> cascaded;
                bool changed = false;
                for (const Json &row : current) {
                    const auto text = keyOf(row, referencing);
                    // A reference with a null in it points at nothing and never holds a deletion
                    // up.
                    if (!text || !goneKeys.count(*text)) {
                        next.append(row);
                        continue;
                    }
                    changed = true;
                    if (key.onDelete == OnDelete::Cascade) {
                        cascaded.append(row);
                        continue;
                    }
                    // The row stays with all referencing columns emptied. It changes in place in
                    // the list, so the order of the rows is kept.
                    if (key.onDelete == OnDelete::SetNull) {
                        Json cleared = row;
                        for (const std::string &column : referencing)
                            cleared[column] = nullptr;
                        next.append(std::move(cleared));
                        continue;
                    }
                    // Neither cascade nor clearing was declared, so the reference holds the row
                    // and the request is refused with 23503, PostgreSQL's foreign key violation.
                    // The detail shows the values of the row that still refers to it.
                    QStringList values;
                    for (const std::string &column : referencing)
                        values.append(detailText(row.value(column, Json())));
                    throw restFailure(
                        409, QStringLiteral("23503"),
                        QStringLiteral("update or delete on table \"%1\" violates foreign key "
                                       "constraint \"%2\" on table \"%3\"")
                            .arg(name, key.name, other.name),
                        QStringLiteral("Key (%1)=(%2) is still referenced from table \"%3\".")
                            .arg(key.referencedColumns.join(QStringLiteral(", ")),
                                 values.join(QStringLiteral(", ")), other.name));
                }
                // Tables that keep all their rows unchanged stay out of the result, so the callers
                // do not rewrite or reindex them.
                if (!changed)
                    continue;
                after.insert(other.name, next);
                // Stored in the result before it is queued: the cascaded rows are already missing
                // from the list, so none is queued twice and a cycle of references comes to an
                // end.
                if (!cascaded.isEmpty())
                    pending.append({other.name, cascaded});
            }
        }
    }
    return after;
}

// Gives one array of rows per table, keyed by the table's name, in the form restore() reads.
Json TableStore::snapshot() const
{
    Json tables = Json::object();
    for (const TableSchema &table : m_schema.tables()) {
        const auto found = m_tables.constFind(table.name);
        // Tables without rows are left out; after a restore they have no entry, which reads the
        // same as an empty table.
        if (found == m_tables.constEnd() || found->rows.isEmpty())
            continue;
        Json rows = Json::array();
        for (const Json &row : found->rows)
            rows.push_back(row);
        tables[table.name.toStdString()] = std::move(rows);
    }
    return tables;
}

// Replaces a table's rows with those given, neither converting nor checking them; rows in the
// table's column order are the ones found fastest later. A name the schema does not have is
// ignored.
void TableStore::setRows(const QString &table, QList<Json> rows)
{
    const TableSchema *declared = m_schema.table(table);
    if (!declared)
        return;
    StoredTable stored;
    stored.rows = std::move(rows);
    // Done before the table is stored, so its indexes fit its rows from the start.
    reindex(*declared, stored);
    m_tables.insert(declared->name, std::move(stored));
}

// Replaces everything: a table the snapshot does not mention ends up empty, and a snapshot that is
// not an object leaves no rows at all.
void TableStore::restore(const Json &snapshot)
{
    m_tables.clear();
    if (!snapshot.is_object())
        return;
    for (const auto &[name, rows] : snapshot.items()) {
        const TableSchema *table = m_schema.table(QString::fromStdString(name));
        // Entries the current schema has no table for are passed over, so a snapshot taken under a
        // different schema can still be read.
        if (!table || !rows.is_array())
            continue;
        StoredTable restored;
        for (const Json &row : rows) {
            if (!row.is_object())
                continue;
            // Rebuilt column by column in the table's present order: a column the snapshot lacks
            // becomes null, not its default, and a key the table no longer has is dropped.
            Json clean = Json::object();
            for (const Column &column : table->columns)
                clean[column.name.toStdString()] = row.value(column.name.toStdString(), Json());
            restored.rows.append(std::move(clean));
        }
        // Indexes are not part of the snapshot and are made again from the rows.
        reindex(*table, restored);
        m_tables.insert(table->name, std::move(restored));
    }
}

} // namespace localbackend
