/*
 * Turns the select, filter and order texts of a PostgREST-style query into SelectItem, FilterNode
 * and OrderTerm values. Nested text is handled by recursion: splitTopLevel cuts a text at its
 * outer commas, an item parser reads each piece, and that parser starts again on the text inside
 * its parentheses. Quotes and backslashes survive the splitting and are removed afterwards by
 * unquote, so a quoted comma or parenthesis is not taken for syntax. Syntax errors leave through
 * syntaxError as an exception, so a caller gets a complete result or none.
 */
#include "localbackend/postgrest_query.h"

#include "localbackend/http_exchange.h"

namespace localbackend {

namespace {
// Far deeper than any query the app builds; a bound keeps a hostile query from taking the stack
// (each level is a call) or quadratic time (each level copies the text inside it).
constexpr int kMaxNesting = 32;

// Does not return, which lets callers use the checked value on the next line without an else. The
// two-argument arg() fills both places in one pass, so a "%1" inside the client's text is not
// substituted again.
[[noreturn]] void syntaxError(const QString &what, const QString &text, const QString &details)
{
    throw restFailure(400, QStringLiteral("PGRST100"),
                      QStringLiteral("\"failed to parse %1 (%2)\"").arg(what, text), details);
}

const QStringList &knownOperators()
{
    static const QStringList ops = {
        QStringLiteral("eq"),   QStringLiteral("neq"),   QStringLiteral("gt"),
        QStringLiteral("gte"),  QStringLiteral("lt"),    QStringLiteral("lte"),
        QStringLiteral("like"), QStringLiteral("ilike"), QStringLiteral("is"),
        QStringLiteral("in"),   QStringLiteral("cs"),    QStringLiteral("cd"),
        QStringLiteral("ov"),
    };
    return ops;
}

// Letters and digits are Unicode ones, and a leading digit passes. Dots, spaces, quotes and the
// empty text fail, which is what makes a stray separator in a name show up as an error.
bool isQueryIdentifier(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

// Splits at the commas that sit outside parentheses and double quotes.
QStringList splitTopLevel(const QString &text, const QString &what)
{
    // The pieces keep their quotes, backslashes and parentheses: a,"b,c",(d,e) gives a then "b,c"
    // then (d,e). An empty text gives one empty piece, so callers that accept empty input must
    // test for it first.
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            current += c;
            // The escaped character is copied together with its backslash, so an escaped quote
            // does not end the quoted stretch.
            if (c == QLatin1Char('\\') && i + 1 < text.size())
                current += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            // Refused at once instead of by the final depth check, because text such as a)(b
            // returns to depth 0 and would pass that check.
            if (--depth < 0)
                syntaxError(what, text, QStringLiteral("unexpected \")\""));
        } else if (c == QLatin1Char(',') && depth == 0) {
            parts.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (quoted)
        syntaxError(what, text, QStringLiteral("unterminated double quote"));
    if (depth != 0)
        syntaxError(what, text, QStringLiteral("expecting \")\""));
    parts.append(current);
    return parts;
}

// A list item or logic-tree operand: a double-quoted text with backslash escapes, or the bare
// text as it stands.
QString unquote(const QString &text, const QString &what, const QString &whole)
{
    // Bare text keeps its backslashes; they are escapes only between double quotes.
    if (!text.startsWith(QLatin1Char('"')))
        return text;
    if (text.size() < 2 || !text.endsWith(QLatin1Char('"')))
        syntaxError(what, whole, QStringLiteral("unterminated double quote"));
    QString result;
    for (qsizetype i = 1; i < text.size() - 1; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\\')) {
            // The last character is the closing quote, so a backslash just before it has nothing
            // to escape. In "ab\" the size is 5 and the backslash sits at 3, and 3 + 1 >= 4 is
            // refused.
            if (i + 1 >= text.size() - 1)
                syntaxError(what, whole, QStringLiteral("dangling backslash"));
            result += text[++i];
        } else if (c == QLatin1Char('"')) {
            syntaxError(what, whole, QStringLiteral("unexpected double quote"));
        } else {
            result += c;
        }
    }
    return result;
}

QStringList parseList(const QString &operand, const QString &whole)
{
    if (!operand.startsWith(QLatin1Char('(')) || !operand.endsWith(QLatin1Char(')')))
        syntaxError(QStringLiteral("filter"), whole, QStringLiteral("expecting \"(\""));
    const QString inner = operand.mid(1, operand.size() - 2);
    QStringList values;
    // "()" is a list without values. Without this return splitTopLevel would yield one empty piece
    // and the list would hold an empty string.
    if (inner.isEmpty())
        return values;
    for (const QString &item : splitTopLevel(inner, QStringLiteral("filter"))) {
        // splitTopLevel lets balanced parentheses through, so a bare item such as a(b) has to be
        // caught here; in quotes the same text is accepted.
        if (!item.startsWith(QLatin1Char('"'))
            && (item.contains(QLatin1Char('(')) || item.contains(QLatin1Char(')'))))
            syntaxError(QStringLiteral("filter"), whole,
                        QStringLiteral("unexpected parenthesis in a list item"));
        values.append(unquote(item, QStringLiteral("filter"), whole));
    }
    return values;
}

// "[not.]op.operand" after the column; inLogic says whether the operand may be double-quoted.
FilterNode parseOperation(const QString &column, const QString &text, bool inLogic,
                          const QString &whole)
{
    FilterNode node;
    QString rest = text;
    if (rest.startsWith(QLatin1String("not."))) {
        node.negated = true;
        rest = rest.mid(4);
    }
    // Only the first dot separates, so "eq.1.5" gives the operator eq and the operand 1.5.
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    if (dot < 0)
        syntaxError(QStringLiteral("filter"), whole, QStringLiteral("expecting an operator"));
    const QString op = rest.left(dot);
    if (!knownOperators().contains(op))
        syntaxError(QStringLiteral("filter"), whole,
                    QStringLiteral("unknown operator \"%1\"").arg(op));
    const QString operand = rest.mid(dot + 1);
    node.condition.column = column;
    node.condition.op = op;
    // An in list fills values and leaves value empty; the other operators do the reverse.
    if (op == QLatin1String("in")) {
        node.condition.values = parseList(operand, whole);
    } else if (inLogic) {
        node.condition.value = unquote(operand, QStringLiteral("logic tree"), whole);
    } else {
        // Outside a logic tree no commas are split, so the operand needs no quoting and quotes in
        // it are part of the value.
        node.condition.value = operand;
    }
    if (op == QLatin1String("is")) {
        static const QStringList allowed
            = {QStringLiteral("null"), QStringLiteral("not_null"), QStringLiteral("true"),
               QStringLiteral("false"), QStringLiteral("unknown")};
        // Compared and stored in lower case, so "is.NULL" and "is.null" produce the same
        // condition.
        if (!allowed.contains(node.condition.value.toLower()))
            syntaxError(QStringLiteral("filter"), whole,
                        QStringLiteral("expecting null, not_null, true, false or unknown"));
        node.condition.value = node.condition.value.toLower();
    }
    return node;
}

// Declared ahead because parseLogicOperand and parseLogicTree call each other.
FilterNode parseLogicTree(FilterNode::Kind kind, bool negated, const QString &operand,
                          const QString &whole, int depth);

void checkNesting(int depth, const QString &what, const QString &whole)
{
    // The outermost level counts as 1, so 32 levels pass and the 33rd is refused before its text
    // is split.
    if (depth > kMaxNesting)
        syntaxError(what, whole,
                    QStringLiteral("nested more than %1 levels deep").arg(kMaxNesting));
}

// One operand of a logic tree: a nested and()/or() or "column.[not.]op.value".
FilterNode parseLogicOperand(const QString &text, const QString &whole, int depth)
{
    QString rest = text;
    bool negated = false;
    if (rest.startsWith(QLatin1String("not."))) {
        const QString after = rest.mid(4);
        // The prefix is taken off here only in front of a nested tree. In "not.eq.5" it is read as
        // a column called not, because the negation of a single condition comes after the column,
        // as in "age.not.eq.5".
        if (after.startsWith(QLatin1String("and(")) || after.startsWith(QLatin1String("or("))) {
            negated = true;
            rest = after;
        }
    }
    // mid(3) leaves the opening parenthesis in place, since parseLogicTree expects its operand to
    // start with one.
    if (rest.startsWith(QLatin1String("and(")))
        return parseLogicTree(FilterNode::Kind::And, negated, rest.mid(3), whole, depth + 1);
    if (rest.startsWith(QLatin1String("or(")))
        return parseLogicTree(FilterNode::Kind::Or, negated, rest.mid(2), whole, depth + 1);
    const qsizetype dot = rest.indexOf(QLatin1Char('.'));
    // Covers both a missing dot (-1) and an empty column name (0).
    if (dot <= 0)
        syntaxError(QStringLiteral("logic tree"), whole, QStringLiteral("expecting a column"));
    const QString column = rest.left(dot);
    if (!isQueryIdentifier(column))
        syntaxError(QStringLiteral("logic tree"), whole,
                    QStringLiteral("unexpected \"%1\"").arg(column));
    return parseOperation(column, rest.mid(dot + 1), true, whole);
}

FilterNode parseLogicTree(FilterNode::Kind kind, bool negated, const QString &operand,
                          const QString &whole, int depth)
{
    checkNesting(depth, QStringLiteral("logic tree"), whole);
    // These two characters need not belong together: "(a.eq.1),(b.eq.2)" passes here, and
    // splitTopLevel then fails on the first inner ")".
    if (!operand.startsWith(QLatin1Char('(')) || !operand.endsWith(QLatin1Char(')')))
        syntaxError(QStringLiteral("logic tree"), whole, QStringLiteral("expecting \"(\""));
    FilterNode node;
    node.kind = kind;
    node.negated = negated;
    const QString inner = operand.mid(1, operand.size() - 2);
    if (inner.isEmpty())
        syntaxError(QStringLiteral("logic tree"), whole, QStringLiteral("empty logic tree"));
    const QStringList parts = splitTopLevel(inner, QStringLiteral("logic tree"));
    // A closing parenthesis inside splitTopLevel's depth-0 text means the tree ended early.
    for (const QString &part : parts)
        node.children.append(parseLogicOperand(part, whole, depth));
    return node;
}

SelectItem starItem()
{
    SelectItem item;
    item.star = true;
    return item;
}

SelectItem parseSelectItem(const QString &rawItem, const QString &whole, int depth)
{
    checkNesting(depth, QStringLiteral("select"), whole);
    const QString item = rawItem.trimmed();
    SelectItem result;
    if (item == QLatin1String("*")) {
        result.star = true;
        return result;
    }
    QString rest = item;
    const qsizetype paren = rest.indexOf(QLatin1Char('('));
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    // A colon marks an alias only before any parenthesis and when it doesn't begin a "::" cast.
    // "total:amount::text" has the alias total, "amount::text" has none, and in "author(n:name)"
    // the colon is left for the child item.
    if (colon > 0 && (paren < 0 || colon < paren) && rest.mid(colon, 2) != QLatin1String("::")) {
        result.alias = rest.left(colon).trimmed();
        rest = rest.mid(colon + 1).trimmed();
        if (!isQueryIdentifier(result.alias))
            syntaxError(QStringLiteral("select"), whole,
                        QStringLiteral("unexpected \"%1\"").arg(result.alias));
    }
    const qsizetype open = rest.indexOf(QLatin1Char('('));
    if (open >= 0) {
        if (!rest.endsWith(QLatin1Char(')')))
            syntaxError(QStringLiteral("select"), whole, QStringLiteral("expecting \")\""));
        result.embedded = true;
        // The part before the first '!' is the table and the rest are modifiers in any order. A
        // later inner or left overrides an earlier one, while a second hint is an error.
        QStringList head = rest.left(open).trimmed().split(QLatin1Char('!'));
        result.name = head.takeFirst();
        for (const QString &modifier : head) {
            if (modifier == QLatin1String("inner"))
                result.inner = true;
            else if (modifier == QLatin1String("left"))
                result.inner = false;
            else if (isQueryIdentifier(modifier) && result.hint.isEmpty())
                result.hint = modifier;
            else
                syntaxError(QStringLiteral("select"), whole,
                            QStringLiteral("unexpected \"!%1\"").arg(modifier));
        }
        // Drops both parentheses: "t(a,b)" has size 6 and open at 1, so three characters from
        // position 2 give "a,b".
        const QString inner = rest.mid(open + 1, rest.size() - open - 2);
        // "t()" selects everything from the embedded table, as "t(*)" does.
        if (inner.trimmed().isEmpty()) {
            result.children.append(starItem());
        } else {
            for (const QString &child : splitTopLevel(inner, QStringLiteral("select")))
                result.children.append(parseSelectItem(child, whole, depth + 1));
        }
    } else {
        const qsizetype cast = rest.indexOf(QLatin1String("::"));
        result.name = (cast >= 0 ? rest.left(cast) : rest).trimmed();
        if (cast >= 0) {
            result.cast = rest.mid(cast + 2).trimmed().toLower();
            // Also refuses "a::", whose cast is empty, so an empty cast in the result means that
            // none was asked for.
            if (!isQueryIdentifier(result.cast))
                syntaxError(QStringLiteral("select"), whole,
                            QStringLiteral("unexpected \"%1\"").arg(result.cast));
        }
    }
    // Shared by columns and embedded tables; "*" has already returned above and needs no name.
    if (!isQueryIdentifier(result.name))
        syntaxError(QStringLiteral("select"), whole,
                    QStringLiteral("unexpected \"%1\"").arg(result.name));
    return result;
}
} // namespace

QList<SelectItem> parseSelect(const QString &text)
{
    QList<SelectItem> items;
    // A blank select means all columns and is not an error.
    if (text.trimmed().isEmpty()) {
        items.append(starItem());
        return items;
    }
    for (const QString &part : splitTopLevel(text, QStringLiteral("select")))
        items.append(parseSelectItem(part, text, 1));
    return items;
}

FilterNode parseFilter(const QString &key, const QString &value)
{
    // Carried down through the recursion so that an error quotes the complete filter, not just the
    // fragment that failed.
    const QString whole = key + QLatin1Char('=') + value;
    QString logicKey = key;
    bool negated = false;
    if (logicKey.startsWith(QLatin1String("not."))) {
        negated = true;
        logicKey = logicKey.mid(4);
    }
    // The keys or and and are taken for logic before the column check, so a column with either
    // name can't be filtered at the top level.
    if (logicKey == QLatin1String("or"))
        return parseLogicTree(FilterNode::Kind::Or, negated, value, whole, 1);
    if (logicKey == QLatin1String("and"))
        return parseLogicTree(FilterNode::Kind::And, negated, value, whole, 1);
    // Tests the untouched key, so "not.age=eq.5" is refused for its dot; a single condition is
    // negated in the value, as "age=not.eq.5".
    if (!isQueryIdentifier(key))
        syntaxError(QStringLiteral("filter"), whole, QStringLiteral("unexpected \"%1\"").arg(key));
    return parseOperation(key, value, false, whole);
}

QList<OrderTerm> parseOrder(const QString &text)
{
    QList<OrderTerm> terms;
    // An empty text or a trailing comma gives an empty column name, which is refused. Callers
    // should not pass an absent order.
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QStringList words = part.trimmed().split(QLatin1Char('.'));
        OrderTerm term;
        term.column = words.first();
        if (!isQueryIdentifier(term.column))
            syntaxError(QStringLiteral("order"), text,
                        QStringLiteral("unexpected \"%1\"").arg(term.column));
        // The words may come in any order and the last of a kind wins. nullsFirst stays unset
        // unless one of the nulls words appears.
        for (const QString &word : words.mid(1)) {
            if (word == QLatin1String("asc"))
                term.descending = false;
            else if (word == QLatin1String("desc"))
                term.descending = true;
            else if (word == QLatin1String("nullsfirst"))
                term.nullsFirst = true;
            else if (word == QLatin1String("nullslast"))
                term.nullsFirst = false;
            else
                syntaxError(QStringLiteral("order"), text,
                            QStringLiteral("unexpected \"%1\"").arg(word));
        }
        terms.append(term);
    }
    return terms;
}

} // namespace localbackend
