#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

namespace platform {

// What a page of a route is built from. Opaque here: the view layer defines what a builder
// can make, so route matching needs no widget library.
class PageBuilder
{
public:
    virtual ~PageBuilder() = default;
};

// One entry of a route table: a page with a path pattern (parameters written ":name"), or a
// shell whose children are shown inside a frame. A stateful shell keeps one branch per child
// side by side; a plain shell shows whichever child matched in its one frame.
struct RouteNode
{
    enum class Kind {
        page,
        shell,
        statefulShell,
    };

    Kind kind = Kind::page;
    QString pattern;
    std::shared_ptr<const PageBuilder> builder;
    QList<RouteNode> children;

    static RouteNode page(QString pattern, std::shared_ptr<const PageBuilder> builder);
    static RouteNode shell(std::shared_ptr<const PageBuilder> frame, QList<RouteNode> children);
    static RouteNode statefulShell(std::shared_ptr<const PageBuilder> frame,
                                   QList<RouteNode> branches);
};

// A location matched to a page, with the decoded path parameters and the query as given.
struct RouteMatch
{
    QString location;
    QString path;
    QString pattern;
    QHash<QString, QString> params;
    QList<QPair<QString, QString>> query;
    // The object handed over with the navigation, if any.
    QVariant extra;
    const RouteNode *page = nullptr;
    // The shell the page sits in, if any, and its branch within a stateful shell.
    const RouteNode *shell = nullptr;
    int branchIndex = -1;

    QString param(const QString &name) const { return params.value(name); }
    // The first value of the key, or none when the key is missing.
    std::optional<QString> queryValue(const QString &key) const;
    QString queryText(const QString &key, const QString &absent = QString()) const;
    // True exactly when the value is the given text.
    bool queryFlag(const QString &key, const QString &trueText) const;
    std::optional<double> queryReal(const QString &key) const;
    std::optional<qint64> queryInteger(const QString &key) const;
};

// Splits a location into path and decoded query pairs and matches the path against the nodes
// in order; none when nothing matches. The nodes must outlive the match.
std::optional<RouteMatch> matchRoute(const QList<RouteNode> &routes, const QString &location,
                                     QVariant extra = {});

// The decoded parameters when the path fits the pattern, or none.
std::optional<QHash<QString, QString>> matchPattern(const QString &pattern, const QString &path);

} // namespace platform
