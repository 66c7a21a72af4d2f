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
    // The router showing the page, for pages that push and pop; none outside a router.
    platform::Router *router = nullptr;
};

// The pages shown inside the office shell, in matching order: every office page and the driver
// pages that live in the same frame.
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
