#include "localbackend/table_store.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>

#include "localbackend/column_values.h"
#include "localbackend/postgrest_query.h"

namespace localbackend {

namespace {

constexpr auto kObjectMediaType = "application/vnd.pgrst.object+json";

enum class Truth { False, True, Unknown };

Truth truthOf(bool value)
{
    return value ? Truth::True : Truth::False;
}

Truth negate(Truth t)
{
    if (t == Truth::Unknown)
        return t;
    return t == Truth::True ? Truth::False : Truth::True;
}

[[noreturn]] void unknownColumn(const TableSchema &table, const QString &column)
{
    throw restFailure(400, QStringLiteral("42703"),
                      QStringLiteral("column %1.%2 does not exist").arg(table.name, column));
}

[[noreturn]] void invalidBody(const QString &details = {})
{
    throw restFailure(400, QStringLiteral("PGRST102"), QStringLiteral("Empty or invalid json"),
                      details);
}

// A filter tree with its columns found and its operands converted once per request.
struct CompiledFilter
{
    FilterNode::Kind kind = FilterNode::Kind::Condition;
    bool negated = false;
    QString column;
    ColumnType type = ColumnType::Text;
    QString op;
    Json operand;
    QList<Json> operands;
    QRegularExpression pattern;
    QList<CompiledFilter> children;
};

QRegularExpression likePattern(const QString &pattern, bool caseInsensitive)
{
    QString regex = QStringLiteral("^");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            regex += QRegularExpression::escape(QString(pattern[++i]));
        } else if (c == QLatin1Char('%') || c == QLatin1Char('*')) {
            regex += QStringLiteral(".*");
        } else if (c == QLatin1Char('_')) {
            regex += QLatin1Char('.');
        } else {
            regex += QRegularExpression::escape(QString(c));
        }
    }
    regex += QLatin1Char('$');
    QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
    if (caseInsensitive)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(regex, options);
}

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
    compiled.type = column->type;
    compiled.op = condition.op;
    const QString &op = condition.op;
    if (op == QLatin1String("is")) {
        compiled.operand = condition.value;
    } else if (op == QLatin1String("in")) {
        for (const QString &value : condition.values)
            compiled.operands.append(filterValue(*column, value));
    } else if (op == QLatin1String("like") || op == QLatin1String("ilike")) {
        if (column->type == ColumnType::Integer || column->type == ColumnType::Numeric
            || column->type == ColumnType::Boolean || column->type == ColumnType::Jsonb
            || column->type == ColumnType::TextArray)
            throw restFailure(
                404, QStringLiteral("42883"),
                QStringLiteral("operator does not exist: %1 ~~ unknown").arg(column->name));
        compiled.pattern = likePattern(condition.value, op == QLatin1String("ilike"));
    } else if (op == QLatin1String("cs") || op == QLatin1String("cd")
               || op == QLatin1String("ov")) {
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
    if (container.is_array() && !contained.is_structured()) {
        return std::find(container.begin(), container.end(), contained) != container.end();
    }
    return container == contained;
}

Truth evaluate(const CompiledFilter &filter, const Json &row)
{
    if (filter.kind != FilterNode::Kind::Condition) {
        const bool isAnd = filter.kind == FilterNode::Kind::And;
        Truth result = isAnd ? Truth::True : Truth::False;
        for (const CompiledFilter &child : filter.children) {
            const Truth t = evaluate(child, row);
            if (isAnd && t == Truth::False)
                return filter.negated ? Truth::True : Truth::False;
            if (!isAnd && t == Truth::True)
                return filter.negated ? Truth::False : Truth::True;
            if (t == Truth::Unknown)
                result = Truth::Unknown;
        }
        return filter.negated ? negate(result) : result;
    }
    const auto found = row.find(filter.column.toStdString());
    const Json &value = found == row.end() ? Json() : *found;
    Truth result = Truth::Unknown;
    const QString &op = filter.op;
    if (op == QLatin1String("is")) {
        const QString which = filter.operand.get<QString>();
        if (which == QLatin1String("null"))
            result = truthOf(value.is_null());
        else if (which == QLatin1String("not_null"))
            result = truthOf(!value.is_null());
        else if (which == QLatin1String("unknown"))
            result = truthOf(value.is_null());
        else
            result = truthOf(value.is_boolean()
                             && value.get<bool>() == (which == QLatin1String("true")));
    } else if (value.is_null()) {
        result = Truth::Unknown;
    } else if (op == QLatin1String("in")) {
        result = Truth::False;
        for (const Json &candidate : filter.operands) {
            if (!candidate.is_null()
                && compareStored(filter.type, value, candidate) == std::weak_ordering::equivalent) {
                result = Truth::True;
                break;
            }
        }
    } else if (op == QLatin1String("like") || op == QLatin1String("ilike")) {
        const QString text
            = value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump());
        result = truthOf(filter.pattern.match(text).hasMatch());
    } else if (op == QLatin1String("cs")) {
        result = truthOf(jsonContains(value, filter.operand));
    } else if (op == QLatin1String("cd")) {
        result = truthOf(jsonContains(filter.operand, value));
    } else if (op == QLatin1String("ov")) {
        bool overlap = false;
        if (value.is_array() && filter.operand.is_array()) {
            for (const Json &item : value) {
                if (std::find(filter.operand.begin(), filter.operand.end(), item)
                    != filter.operand.end())
                    overlap = true;
            }
        }
        result = truthOf(overlap);
    } else {
        if (filter.type == ColumnType::Jsonb) {
            const bool equal = value == filter.operand;
            if (op == QLatin1String("eq"))
                result = truthOf(equal);
            else if (op == QLatin1String("neq"))
                result = truthOf(!equal);
            else
                result = truthOf(false);
        } else {
            const auto c = compareStored(filter.type, value, filter.operand);
            if (op == QLatin1String("eq"))
                result = truthOf(c == std::weak_ordering::equivalent);
            else if (op == QLatin1String("neq"))
                result = truthOf(c != std::weak_ordering::equivalent);
            else if (op == QLatin1String("gt"))
                result = truthOf(c == std::weak_ordering::greater);
            else if (op == QLatin1String("gte"))
                result = truthOf(c != std::weak_ordering::less);
            else if (op == QLatin1String("lt"))
                result = truthOf(c == std::weak_ordering::less);
            else if (op == QLatin1String("lte"))
                result = truthOf(c != std::weak_ordering::greater);
        }
    }
    return filter.negated ? negate(result) : result;
}

// The key text of a row's values in some columns; nullopt when any is null (NULLs never
// collide in a unique key).
std::optional<std::string> keyOf(const Json &row, const QStringList &columns)
{
    Json values = Json::array();
    for (const QString &column : columns) {
        const auto found = row.find(column.toStdString());
        if (found == row.end() || found->is_null())
            return std::nullopt;
        values.push_back(*found);
    }
    return values.dump();
}

QString keyDetail(const Json &row, const QStringList &columns)
{
    QStringList values;
    for (const QString &column : columns)
        values.append(detailText(row.value(column.toStdString(), Json())));
    return QStringLiteral("Key (%1)=(%2) already exists.")
        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

void checkUnique(const TableSchema &table, const QList<Json> &rows)
{
    for (const UniqueKey &key : table.uniqueKeys) {
        QSet<std::string> seen;
        for (const Json &row : rows) {
            const auto text = keyOf(row, key.columns);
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
    const TableSchema *target = nullptr;
    QStringList localColumns;
    QStringList remoteColumns;
    bool toMany = false;
    QString constraint;
};

Relationship resolveRelationship(const Schema &schema, const TableSchema &table,
                                 const SelectItem &item)
{
    const TableSchema *target = schema.table(item.name);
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
        return item.hint.isEmpty() || item.hint == key.name || key.columns.contains(item.hint);
    };
    for (const ForeignKey &key : table.foreignKeys) {
        if (key.referencedTable == target->name && hintMatches(key))
            candidates.append({target, key.columns, key.referencedColumns, false, key.name});
    }
    for (const ForeignKey &key : target->foreignKeys) {
        if (key.referencedTable != table.name || !hintMatches(key))
            continue;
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

// What to put in each answered row, resolved once per request.
struct Projection
{
    struct Field
    {
        bool star = false;
        QString outputName;
        QString column;
        bool embedded = false;
        bool inner = false;
        Relationship relationship;
        std::shared_ptr<Projection> child;
        std::shared_ptr<QHash<std::string, QList<const Json *>>> index;
    };
    const TableSchema *table = nullptr;
    QList<Field> fields;
};

Projection plan(const Schema &schema, const TableSchema &table, const QList<SelectItem> &items,
                const QHash<QString, QList<Json>> &rows)
{
    Projection projection;
    projection.table = &table;
    for (const SelectItem &item : items) {
        Projection::Field field;
        if (item.star) {
            field.star = true;
        } else if (!item.embedded) {
            if (!table.column(item.name))
                unknownColumn(table, item.name);
            field.column = item.name;
            field.outputName = item.outputName();
        } else {
            field.embedded = true;
            field.inner = item.inner;
            field.outputName = item.outputName();
            field.relationship = resolveRelationship(schema, table, item);
            field.child = std::make_shared<Projection>(
                plan(schema, *field.relationship.target, item.children, rows));
            field.index = std::make_shared<QHash<std::string, QList<const Json *>>>();
            const auto targetRows = rows.constFind(field.relationship.target->name);
            if (targetRows != rows.constEnd()) {
                for (const Json &target : *targetRows) {
                    const auto key = keyOf(target, field.relationship.remoteColumns);
                    if (key)
                        (*field.index)[*key].append(&target);
                }
            }
        }
        projection.fields.append(field);
    }
    return projection;
}

// The answered row, or nullopt when an inner embedding finds nothing.
std::optional<Json> project(const Projection &projection, const Json &row)
{
    Json out = Json::object();
    for (const Projection::Field &field : projection.fields) {
        if (field.star) {
            for (const auto &[key, value] : row.items())
                out[key] = value;
        } else if (!field.embedded) {
            out[field.outputName.toStdString()] = row.value(field.column.toStdString(), Json());
        } else {
            const auto key = keyOf(row, field.relationship.localColumns);
            const QList<const Json *> *matches = nullptr;
            if (key) {
                const auto found = field.index->constFind(*key);
                if (found != field.index->constEnd())
                    matches = &*found;
            }
            if (field.relationship.toMany) {
                Json list = Json::array();
                if (matches) {
                    for (const Json *match : *matches) {
                        auto child = project(*field.child, *match);
                        if (child)
                            list.push_back(std::move(*child));
                    }
                }
                if (field.inner && list.empty())
                    return std::nullopt;
                out[field.outputName.toStdString()] = std::move(list);
            } else {
                std::optional<Json> child;
                if (matches && !matches->isEmpty())
                    child = project(*field.child, *matches->first());
                if (field.inner && !child)
                    return std::nullopt;
                out[field.outputName.toStdString()] = child ? std::move(*child) : Json();
            }
        }
    }
    return out;
}

struct Preferences
{
    QString returnKind = QStringLiteral("minimal");
    QString resolution;
    bool countExact = false;
    bool missingDefault = false;
};

Preferences preferencesOf(const HttpRequest &request)
{
    Preferences preferences;
    const QString prefer = QString::fromUtf8(request.header("Prefer"));
    for (const QString &rawToken : prefer.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString token = rawToken.trimmed();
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

struct ReadShape
{
    QList<SelectItem> select;
    QList<FilterNode> filters;
    QList<OrderTerm> order;
    std::optional<qint64> limit;
    qint64 offset = 0;
    QStringList onConflict;
    std::optional<QStringList> columns;
};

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
            for (QString &column : columns)
                column = column.trimmed().remove(QLatin1Char('"'));
            shape.columns = columns;
        } else {
            shape.filters.append(parseFilter(key, value));
        }
    }
    if (!selected)
        shape.select = parseSelect(QStringLiteral("*"));
    const QByteArray range = request.header("Range").trimmed();
    if (!range.isEmpty() && (request.method == "GET" || request.method == "HEAD")) {
        static const QRegularExpression pattern(QStringLiteral("^(?:items=)?(\\d+)-(\\d*)$"));
        const auto match = pattern.match(QString::fromLatin1(range));
        if (!match.hasMatch())
            throw restFailure(416, QStringLiteral("PGRST103"),
                              QStringLiteral("Requested range not satisfiable"));
        const qint64 from = match.captured(1).toLongLong();
        const bool open = match.captured(2).isEmpty();
        const qint64 to = open ? -1 : match.captured(2).toLongLong();
        if (!open && to < from)
            throw restFailure(416, QStringLiteral("PGRST103"),
                              QStringLiteral("Requested range not satisfiable"));
        if (shape.offset == 0)
            shape.offset = from;
        if (!open) {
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
    if (order.isEmpty())
        return;
    QList<std::pair<std::string, OrderTerm>> terms;
    QList<ColumnType> types;
    for (const OrderTerm &term : order) {
        const Column *column = table.column(term.column);
        if (!column)
            unknownColumn(table, term.column);
        terms.append({term.column.toStdString(), term});
        types.append(column->type);
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const Json *a, const Json *b) {
        for (qsizetype i = 0; i < terms.size(); ++i) {
            const auto &[name, term] = terms[i];
            const Json &x = a->value(name, Json());
            const Json &y = b->value(name, Json());
            const bool nullsFirst = term.nullsFirst.value_or(term.descending);
            if (x.is_null() || y.is_null()) {
                if (x.is_null() && y.is_null())
                    continue;
                return x.is_null() == nullsFirst;
            }
            auto c = compareStored(types[i], x, y);
            if (c == std::weak_ordering::equivalent)
                continue;
            return term.descending ? c == std::weak_ordering::greater
                                   : c == std::weak_ordering::less;
        }
        return false;
    });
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

Json parseBody(const HttpRequest &request)
{
    if (request.body.trimmed().isEmpty())
        invalidBody();
    try {
        return Json::parse(request.body.toStdString());
    } catch (const std::exception &e) {
        invalidBody(QString::fromUtf8(e.what()));
    }
}

} // namespace

HttpFailure unknownTable(const QString &name)
{
    return restFailure(
        404, QStringLiteral("PGRST205"),
        QStringLiteral("Could not find the table 'public.%1' in the schema cache").arg(name));
}

TableStore::TableStore(Schema schema)
    : m_schema(std::move(schema))
{ }

void TableStore::addTable(TableSchema table)
{
    m_schema.addTable(std::move(table));
}

const TableSchema &TableStore::requireTable(const QString &name) const
{
    const TableSchema *table = m_schema.table(name);
    if (!table)
        throw unknownTable(name);
    return *table;
}

QList<Json> TableStore::rows(const QString &table) const
{
    return m_rows.value(table);
}

void TableStore::clear(const QString &table)
{
    m_rows.remove(table);
}

void TableStore::clearAll()
{
    m_rows.clear();
}

namespace {
// A full row from a written object: given columns converted, the rest defaulted.
Json newRow(const TableSchema &table, const Json &input, const QStringList &columns,
            qint64 nowMicros)
{
    Json row = Json::object();
    for (const Column &column : table.columns) {
        const std::string key = column.name.toStdString();
        const auto found = input.find(key);
        if (found != input.end() && columns.contains(column.name))
            row[key] = storedValue(table, column, *found);
        else
            row[key] = storedValue(table, column, defaultValue(column, nowMicros));
    }
    return row;
}

QStringList payloadColumns(const TableSchema &table, const Json &objects,
                           const std::optional<QStringList> &declared)
{
    QStringList columns;
    if (declared) {
        columns = *declared;
    } else {
        for (const auto &[key, value] : objects.at(0).items())
            columns.append(QString::fromStdString(key));
        const QSet<QString> first(columns.begin(), columns.end());
        for (const Json &object : objects) {
            QSet<QString> keys;
            for (const auto &[key, value] : object.items())
                keys.insert(QString::fromStdString(key));
            if (keys != first)
                invalidBody(QStringLiteral("All object keys must match"));
        }
    }
    for (const QString &column : columns) {
        if (!table.column(column)) {
            throw restFailure(
                400, QStringLiteral("PGRST204"),
                QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                    .arg(column, table.name));
        }
    }
    return columns;
}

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

struct WriteOutcome
{
    QList<Json> table;
    QList<Json> affected;
};

WriteOutcome insertInto(const TableSchema &schema, const QList<Json> &current, const Json &objects,
                        const std::optional<QStringList> &declaredColumns,
                        const QString &resolution, const QStringList &onConflict, qint64 nowMicros)
{
    WriteOutcome outcome{current, {}};
    if (objects.empty())
        return outcome;
    const QStringList columns = payloadColumns(schema, objects, declaredColumns);
    QStringList conflict = onConflict.isEmpty() ? schema.primaryKey : onConflict;
    const bool upsert = !resolution.isEmpty();
    if (upsert) {
        bool matchesKey = false;
        for (const UniqueKey &key : schema.uniqueKeys) {
            if (QSet<QString>(key.columns.begin(), key.columns.end())
                == QSet<QString>(conflict.begin(), conflict.end()))
                matchesKey = true;
        }
        if (!matchesKey)
            throw restFailure(400, QStringLiteral("42P10"),
                              QStringLiteral("there is no unique or exclusion constraint matching "
                                             "the ON CONFLICT columns"));
    }
    QHash<std::string, qsizetype> byConflictKey;
    if (upsert) {
        for (qsizetype i = 0; i < outcome.table.size(); ++i) {
            const auto key = keyOf(outcome.table[i], conflict);
            if (key)
                byConflictKey.insert(*key, i);
        }
    }
    for (const Json &object : objects) {
        Json row = newRow(schema, object, columns, nowMicros);
        if (upsert) {
            const auto key = keyOf(row, conflict);
            const auto existing = key ? byConflictKey.constFind(*key) : byConflictKey.constEnd();
            if (existing != byConflictKey.constEnd()) {
                if (resolution == QLatin1String("ignore-duplicates"))
                    continue;
                Json &stored = outcome.table[*existing];
                for (const QString &column : columns) {
                    const std::string name = column.toStdString();
                    stored[name] = row[name];
                }
                outcome.affected.append(stored);
                continue;
            }
            if (key)
                byConflictKey.insert(*key, outcome.table.size());
        }
        outcome.table.append(row);
        outcome.affected.append(row);
    }
    checkUnique(schema, outcome.table);
    return outcome;
}
} // namespace

Json TableStore::insert(const QString &table, const Json &rows, qint64 nowMicros)
{
    const TableSchema &schema = requireTable(table);
    const Json objects = asObjectList(rows);
    // Seeded rows may leave out different columns from one another.
    QList<Json> current = m_rows.value(table);
    Json stored = Json::array();
    for (const Json &object : objects) {
        auto outcome
            = insertInto(schema, current, Json::array({object}), std::nullopt, {}, {}, nowMicros);
        current = std::move(outcome.table);
        for (const Json &row : outcome.affected)
            stored.push_back(row);
    }
    m_rows.insert(table, current);
    return stored;
}

HttpResponse TableStore::handle(const QString &tableName, const HttpRequest &request,
                                const QList<QPair<QString, QString>> &query, qint64 nowMicros)
{
    const TableSchema &table = requireTable(tableName);
    const ReadShape shape = shapeOf(request, query);
    const QList<CompiledFilter> filters = compileAll(table, shape.filters);
    const Preferences preferences = preferencesOf(request);
    const QByteArray &method = request.method;
    const QList<Json> current = m_rows.value(tableName);

    auto represent = [&](int status, const QList<Json> &rows, int minimalStatus) {
        if (preferences.returnKind != QLatin1String("representation"))
            return HttpResponse::empty(minimalStatus);
        const Projection projection = plan(m_schema, table, shape.select, m_rows);
        Json out = Json::array();
        for (const Json &row : rows) {
            auto projected = project(projection, row);
            if (projected)
                out.push_back(std::move(*projected));
        }
        return rowsResponse(request, status, out);
    };

    if (method == "GET" || method == "HEAD") {
        const Projection projection = plan(m_schema, table, shape.select, m_rows);
        QList<const Json *> matching;
        for (const Json &row : current) {
            if (matchesAll(filters, row))
                matching.append(&row);
        }
        sortRows(table, shape.order, matching);
        Json out = Json::array();
        qint64 total = 0;
        for (const Json *row : matching) {
            auto projected = project(projection, *row);
            if (!projected)
                continue;
            if (total >= shape.offset && (!shape.limit || qint64(out.size()) < *shape.limit))
                out.push_back(std::move(*projected));
            ++total;
        }
        HttpResponse response = rowsResponse(request, 200, out);
        response.setHeader(
            "Content-Range",
            contentRange(shape.offset, qint64(out.size()),
                         preferences.countExact ? std::optional<qint64>(total) : std::nullopt));
        if (method == "HEAD")
            response.body.clear();
        return response;
    }

    if (method == "POST") {
        const Json objects = asObjectList(parseBody(request));
        WriteOutcome outcome = insertInto(table, current, objects, shape.columns,
                                          preferences.resolution, shape.onConflict, nowMicros);
        const QList<Json> &previous = current;
        m_rows[tableName] = outcome.table;
        try {
            return represent(201, outcome.affected, 201);
        } catch (...) {
            m_rows[tableName] = previous;
            throw;
        }
    }

    if (method == "PATCH") {
        const Json body = parseBody(request);
        if (!body.is_object())
            invalidBody(QStringLiteral("An update takes one JSON object"));
        QStringList columns;
        for (const auto &[key, value] : body.items()) {
            const QString column = QString::fromStdString(key);
            if (!table.column(column))
                throw restFailure(
                    400, QStringLiteral("PGRST204"),
                    QStringLiteral("Could not find the '%1' column of '%2' in the schema cache")
                        .arg(column, table.name));
            columns.append(column);
        }
        QList<Json> updated = current;
        QList<Json> affected;
        for (Json &row : updated) {
            if (!matchesAll(filters, row))
                continue;
            for (const QString &column : columns) {
                const std::string key = column.toStdString();
                row[key] = storedValue(table, *table.column(column), body.at(key));
            }
            affected.append(row);
        }
        checkUnique(table, updated);
        const QList<Json> &previous = current;
        m_rows[tableName] = updated;
        try {
            return represent(200, affected, 204);
        } catch (...) {
            m_rows[tableName] = previous;
            throw;
        }
    }

    if (method == "DELETE") {
        QList<Json> kept;
        QList<Json> removed;
        for (const Json &row : current) {
            if (matchesAll(filters, row))
                removed.append(row);
            else
                kept.append(row);
        }
        const QList<Json> &previous = current;
        m_rows[tableName] = kept;
        try {
            return represent(200, removed, 204);
        } catch (...) {
            m_rows[tableName] = previous;
            throw;
        }
    }

    throw restFailure(
        405, QStringLiteral("PGRST117"),
        QStringLiteral("Unsupported HTTP method: %1").arg(QString::fromLatin1(method)));
}

Json TableStore::snapshot() const
{
    Json tables = Json::object();
    for (const TableSchema &table : m_schema.tables()) {
        const auto found = m_rows.constFind(table.name);
        if (found == m_rows.constEnd() || found->isEmpty())
            continue;
        Json rows = Json::array();
        for (const Json &row : *found)
            rows.push_back(row);
        tables[table.name.toStdString()] = std::move(rows);
    }
    return tables;
}

void TableStore::restore(const Json &snapshot)
{
    m_rows.clear();
    if (!snapshot.is_object())
        return;
    for (const auto &[name, rows] : snapshot.items()) {
        const TableSchema *table = m_schema.table(QString::fromStdString(name));
        if (!table || !rows.is_array())
            continue;
        QList<Json> restored;
        for (const Json &row : rows) {
            if (!row.is_object())
                continue;
            Json clean = Json::object();
            for (const Column &column : table->columns)
                clean[column.name.toStdString()] = row.value(column.name.toStdString(), Json());
            restored.append(std::move(clean));
        }
        m_rows.insert(table->name, restored);
    }
}

} // namespace localbackend
