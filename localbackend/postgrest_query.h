#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace localbackend {

// One item of a select list: "*", a column ("alias:column::type") or an embedded resource
// ("alias:table!hint!inner(items)").
struct SelectItem
{
    bool star = false;
    QString name;
    QString alias;
    QString cast; // the type a column is cast to, lower case; empty when none
    QString hint;
    bool inner = false;
    bool embedded = false;
    QList<SelectItem> children;

    QString outputName() const { return alias.isEmpty() ? name : alias; }
};

// A single comparison: column, operator (eq, neq, gt, gte, lt, lte, like, ilike, is, in, cs,
// cd, ov) and its operand, already unquoted. List operands (in) are in values.
struct Condition
{
    QString column;
    QString op;
    QString value;
    QStringList values;
};

struct FilterNode
{
    enum class Kind { Condition, And, Or };
    Kind kind = Kind::Condition;
    bool negated = false;
    Condition condition;
    QList<FilterNode> children;
};

struct OrderTerm
{
    QString column;
    bool descending = false;
    std::optional<bool> nullsFirst; // unset: PostgreSQL's default (nulls last when ascending)
};

// The parsers throw an HttpFailure in PostgREST's shape (PGRST100) on bad syntax.
QList<SelectItem> parseSelect(const QString &text);
// A top-level filter: the key is the column (or "or"/"and", optionally "not."-prefixed) and
// the value is the operator text ("eq.value", "not.in.(a,b)", "(a.eq.1,b.gt.2)").
FilterNode parseFilter(const QString &key, const QString &value);
QList<OrderTerm> parseOrder(const QString &text);

} // namespace localbackend
