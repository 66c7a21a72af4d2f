/*
 * Finds the page for a location such as "/jobs/7?tab=log". The text is cut at the first question
 * mark, the query is decoded into pairs, and the path is tried against the route tree depth first.
 * The resulting match carries the parameters, the query and pointers to the page and its nearest
 * shell, and its query readers convert values on demand.
 */
#include "platform/routing/route.h"

#include <QUrl>
#include <algorithm>
#include <iterator>
#include <utility>

namespace platform {

namespace {

// The plus signs go first: "a+b%2Bc" becomes "a b+c". Decoding first would turn the escaped plus
// into a space too.
QString decodeComponent(const QString &component)
{
    QString spaced = component;
    spaced.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(spaced.toUtf8());
}

// Keeps order and duplicates, and splits before decoding so an escaped "&" or "=" stays inside its
// value. "a=1&&b&c=x=y" gives a with "1", b with empty text and c with "x=y".
QList<QPair<QString, QString>> parseQuery(const QString &query)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString &part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            pairs.append({decodeComponent(part), QString()});
        else
            pairs.append({decodeComponent(part.left(eq)), decodeComponent(part.mid(eq + 1))});
    }
    return pairs;
}

// Empty parts are dropped, so "/a/b", "a/b/" and "/a//b" are equal, and "/" has no segments at
// all.
QStringList segments(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The first fit wins, so "/jobs/:id" listed before "/jobs/new" takes both. On failure match is
// left untouched.
bool matchNodes(const QList<RouteNode> &nodes, const QString &path, RouteMatch &match)
{
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const RouteNode &node = nodes[i];
        if (node.kind == RouteNode::Kind::page) {
            if (auto params = matchPattern(node.pattern, path)) {
                match.params = std::move(*params);
                match.pattern = node.pattern;
                match.page = &node;
                return true;
            }
            continue;
        }
        // Works on a copy, so a shell whose children do not fit leaves no shell pointer behind for
        // the next sibling.
        RouteMatch inner = match;
        inner.shell = &node;
        if (matchNodes(node.children, path, inner)) {
            // A nested shell puts its own address in inner.shell, so this holds only when the page
            // is a direct child; a page that is the third child gets branch 2.
            if (node.kind == RouteNode::Kind::statefulShell && inner.shell == &node)
                inner.branchIndex = static_cast<int>(std::distance(
                    node.children.begin(),
                    std::find_if(node.children.begin(), node.children.end(),
                                 [&](const RouteNode &child) { return &child == inner.page; })));
            // path may refer to match.path, so match is overwritten only once matching is over.
            match = std::move(inner);
            return true;
        }
    }
    return false;
}

} // namespace

RouteNode RouteNode::page(QString pattern, std::shared_ptr<const PageBuilder> builder)
{
    RouteNode node;
    node.kind = Kind::page;
    node.pattern = std::move(pattern);
    node.builder = std::move(builder);
    return node;
}

// A shell has no pattern, and its children are matched against the whole path, so their patterns
// must be written in full.
RouteNode RouteNode::shell(std::shared_ptr<const PageBuilder> frame, QList<RouteNode> children)
{
    RouteNode node;
    node.kind = Kind::shell;
    node.builder = std::move(frame);
    node.children = std::move(children);
    return node;
}

RouteNode RouteNode::statefulShell(std::shared_ptr<const PageBuilder> frame,
                                   QList<RouteNode> branches)
{
    RouteNode node = shell(std::move(frame), std::move(branches));
    node.kind = Kind::statefulShell;
    return node;
}

std::optional<QString> RouteMatch::queryValue(const QString &key) const
{
    for (const auto &[name, value] : query) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

// The fallback covers only a missing key: "?q=" yields empty text, not absent.
QString RouteMatch::queryText(const QString &key, const QString &absent) const
{
    return queryValue(key).value_or(absent);
}

// A missing key equals no text, not even an empty one.
bool RouteMatch::queryFlag(const QString &key, const QString &trueText) const
{
    return queryValue(key) == trueText;
}

std::optional<double> RouteMatch::queryReal(const QString &key) const
{
    const auto text = queryValue(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Text that is not a whole number within 64 bits, such as "7.5", counts as missing.
std::optional<qint64> RouteMatch::queryInteger(const QString &key) const
{
    const auto text = queryValue(key);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Fixed segments are compared undecoded and by case. Parameters are decoded after the split, so
// "/jobs/:id" on "/jobs/a%2Fb" gives id "a/b".
std::optional<QHash<QString, QString>> matchPattern(const QString &pattern, const QString &path)
{
    const QStringList want = segments(pattern);
    const QStringList have = segments(path);
    if (want.size() != have.size())
        return std::nullopt;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':'))) {
            params.insert(want[i].mid(1), QUrl::fromPercentEncoding(have[i].toUtf8()));
        } else if (want[i] != have[i]) {
            return std::nullopt;
        }
    }
    return params;
}

std::optional<RouteMatch> matchRoute(const QList<RouteNode> &routes, const QString &location,
                                     QVariant extra)
{
    RouteMatch match;
    match.location = location;
    const qsizetype mark = location.indexOf(QLatin1Char('?'));
    match.path = mark < 0 ? location : location.left(mark);
    if (mark >= 0)
        match.query = parseQuery(location.mid(mark + 1));
    match.extra = std::move(extra);
    if (!matchNodes(routes, match.path, match))
        return std::nullopt;
    return match;
}

} // namespace platform
