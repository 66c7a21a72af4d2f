#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace platform {
class Router;
}

// One child route of the office shell: its path pattern (":name" for a parameter) and the
// screen it builds.
struct OfficeRoute
{
    QString pattern;
    QString screen;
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

// The pages shown inside the office shell, in matching order. The driver's pages are not among
// them: a driver sees them in the driver app's own frame.
class OfficeRoutes
{
public:
    OfficeRoutes() = delete;

    static const QList<OfficeRoute> &routes();
    // The first route whose pattern matches the location's path, with its parameters and query.
    static std::optional<OfficeRouteMatch> match(const QString &location);
    // A screen's name as a page title: "OfficeDriverJobsScreen" reads "Driver jobs".
    static QString titleOf(const QString &screen);
};
