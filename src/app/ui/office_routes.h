#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

class QWidget;

namespace platform {
class Router;
}

struct OfficeRouteMatch;

// Builds a route's page for the location it matched; the parent may be null.
using OfficePageFactory = QWidget *(*)(const OfficeRouteMatch &match, QWidget *parent);

// One page of the office shell: its path pattern (":name" for a parameter), the title it goes
// by, and what builds it. An entry cannot be written without its builder.
struct OfficeRoute
{
    OfficeRoute(QString pattern, QString title, OfficePageFactory factory);

    QString pattern;
    QString title;
    OfficePageFactory factory;
};

// A location matched against the office routes.
struct OfficeRouteMatch
{
    const OfficeRoute *route = nullptr;
    QMap<QString, QString> parameters;
    QMap<QString, QString> query;
    // The router the page was reached through, for pages that push or replace; null when built
    // outside one.
    platform::Router *router = nullptr;
};

// The pages shown inside the office shell: each area's table, one entry a page. The driver's
// pages are not among them: a driver sees them in the driver app's own frame.
class OfficeRoutes
{
public:
    OfficeRoutes() = delete;

    static const QList<OfficeRoute> &routes();
    // The first route whose pattern matches the location's path, with its parameters and query.
    static std::optional<OfficeRouteMatch> match(const QString &location);
    // The title of the page at the pattern; empty when no page has it.
    static QString titleFor(const QString &pattern);
};
