/*
 * Finds the office route for a location and the title for a pattern. A location's path is cut into
 * segments and compared with each pattern in table order; the first full fit is returned with its
 * parameters and query.
 */
#include "app/ui/office_routes.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <utility>

#include "platform/diagnostics/soft_assert.h"

OfficeRoute::OfficeRoute(QString pattern, QString title, OfficePageFactory factory)
    : pattern(std::move(pattern))
    , title(std::move(title))
    , factory(factory)
{
    PLIM_SOFT_ASSERT(this->factory != nullptr);
}

std::optional<OfficeRouteMatch> OfficeRoutes::match(const QString &location)
{
    const QUrl url(location);
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const OfficeRoute &route : routes()) {
        const QStringList pattern = route.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Empty parts were skipped, so "/a/b/" counts two segments and fits a two-segment pattern.
        if (pattern.size() != segments.size())
            continue;
        OfficeRouteMatch found;
        // This points into the list behind routes(), which must outlive the match.
        found.route = &route;
        bool matches = true;
        for (qsizetype i = 0; i < pattern.size() && matches; ++i) {
            if (pattern.at(i).startsWith(QLatin1Char(':')))
                found.parameters.insert(pattern.at(i).mid(1),
                                        QUrl::fromPercentEncoding(segments.at(i).toUtf8()));
            else
                matches = pattern.at(i) == segments.at(i);
        }
        if (!matches)
            continue;
        const QUrlQuery query(url);
        // The map holds one value per key, so the last of a repeated key wins: "?a=1&a=2" gives
        // "2".
        for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded))
            found.query.insert(key, value);
        return found;
    }
    return std::nullopt;
}

QString OfficeRoutes::titleFor(const QString &pattern)
{
    for (const OfficeRoute &route : routes()) {
        if (route.pattern == pattern)
            return route.title;
    }
    return {};
}
