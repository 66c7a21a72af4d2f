#include "platform/routing/router.h"

#include <QLoggingCategory>
#include <QSet>
#include <utility>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcRouter, "plimsorra.router")
}

Router::Router(QList<RouteNode> routes, Redirect redirect, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_redirect(std::move(redirect))
{
    m_stack.append(resolve(QStringLiteral("/")));
}

Router::~Router() = default;

Router::Entry Router::resolve(const QString &location, const QVariant &extra) const
{
    Entry entry;
    entry.serial = m_nextSerial++;
    QString at = location;
    QSet<QString> visited{at};
    int redirects = 0;
    while (m_redirect) {
        const std::optional<QString> next = m_redirect(at);
        if (!next || *next == at)
            break;
        ++redirects;
        if (redirects > m_redirectLimit || visited.contains(*next)) {
            qCWarning(lcRouter) << "redirect chain from" << location << "ends at" << *next
                                << "after" << redirects << "redirects";
            entry.location = *next;
            return entry;
        }
        visited.insert(*next);
        at = *next;
    }
    entry.location = at;
    // The object handed over belongs to the location asked for, not to where a redirect led.
    entry.match = matchRoute(m_routes, at, at == location ? extra : QVariant());
    return entry;
}

void Router::go(const QString &location, const QVariant &extra)
{
    Entry entry = resolve(location, extra);
    m_stack.clear();
    m_stack.append(std::move(entry));
    emit changed();
}

void Router::push(const QString &location, const QVariant &extra)
{
    m_stack.append(resolve(location, extra));
    emit changed();
}

void Router::replace(const QString &location, const QVariant &extra)
{
    setTop(resolve(location, extra), true);
}

bool Router::pop()
{
    if (!canPop())
        return false;
    m_stack.removeLast();
    emit changed();
    return true;
}

void Router::refresh()
{
    const Entry &top = current();
    const QVariant extra = top.match ? top.match->extra : QVariant();
    Entry next = resolve(top.location, extra);
    if (next.location == top.location && next.notFound() == top.notFound())
        return;
    // A redirect away from the top takes the whole stack with it: the pages under it were
    // opened for a session that no longer holds.
    m_stack.clear();
    m_stack.append(std::move(next));
    emit changed();
}

void Router::setTop(Entry entry, bool emitAlways)
{
    m_stack.last() = std::move(entry);
    if (emitAlways)
        emit changed();
}

} // namespace platform
