/*
 * Keeps the stack of open entries and rewrites it on each navigation. A location is resolved
 * through the redirect and the route table before the stack is touched; then the stack changes,
 * changed is emitted, and the entries that left are reported by serial. Coroutines waiting on a
 * pushed entry pick up that report and resume later from the event loop. The stack is never empty,
 * which current() depends on.
 */
#include "platform/routing/router.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <coroutine>
#include <memory>
#include <utility>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(lcRouter, "plimsorra.router")

// Waits for one entry to leave the stack. It resumes from the event loop, never inside the
// router's signal, so the awaiting page may navigate again at once.
class RouterEntryClosed
{
public:
    RouterEntryClosed(Router *router, quint64 serial)
        : m_router(router)
        , m_serial(serial)
    { }

    // With the router already gone there is nothing to wait for, and the result stays invalid.
    bool await_ready() const noexcept { return m_router.isNull(); }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        // Both connections hang on this object, so they end with the awaiter and cannot reach it
        // afterwards.
        m_context = std::make_shared<QObject>();
        // Shared by both handlers: if the router is destroyed after the entry closed but before
        // the queued resume runs, a second resume would hit a coroutine that must be resumed only
        // once.
        auto settled = std::make_shared<bool>(false);
        auto settle = [this, awaiting, settled](const QVariant &result) {
            if (*settled)
                return;
            *settled = true;
            m_result = result;
            // Queued on the application object, since the router may be in the middle of its
            // destruction and would take its pending calls with it.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [awaiting] { awaiting.resume(); },
                Qt::QueuedConnection);
        };
        QObject::connect(m_router.data(), &Router::entryClosed, m_context.get(),
                         [this, settle](quint64 serial, const QVariant &result) {
                             if (serial == m_serial)
                                 settle(result);
                         });
        QObject::connect(m_router.data(), &QObject::destroyed, m_context.get(),
                         [settle] { settle(QVariant()); });
    }

    QVariant await_resume() const { return m_result; }

private:
    QPointer<Router> m_router;
    quint64 m_serial = 0;
    std::shared_ptr<QObject> m_context;
    QVariant m_result;
};

} // namespace

// The redirect already runs here, for "/" and with the default limit, so it must be usable before
// the constructor returns. Matches point into m_routes, so entries must not outlive the router.
Router::Router(QList<RouteNode> routes, Redirect redirect, QObject *parent)
    : QObject(parent)
    , m_routes(std::move(routes))
    , m_redirect(std::move(redirect))
{
    m_stack.append(resolve(QStringLiteral("/")));
}

Router::~Router()
{
    // Whoever waits on an entry hears of it through destroyed.
    disconnect(this, &Router::entryClosed, nullptr, nullptr);
}

// Each call uses up a serial, even one that only looks, so serials are unique but may have gaps.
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
        // With a limit of 5 the sixth redirect gives up. A loop from "/a" to "/b" and back stops
        // at the second, because the start counts as visited.
        if (redirects > m_redirectLimit || visited.contains(*next)) {
            qCWarning(lcRouter) << "redirect chain from" << location << "ends at" << *next
                                << "after" << redirects << "redirects";
            // The match stays empty, which is what makes this the not-found entry.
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

// Resolves first, so a redirect that looks at the router still sees the old stack.
void Router::go(const QString &location, const QVariant &extra)
{
    Entry entry = resolve(location, extra);
    const QList<Entry> closed = std::exchange(m_stack, {});
    m_stack.append(std::move(entry));
    emit changed();
    closeEntries(closed);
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

void Router::replaceTop(qsizetype count, const QString &location, const QVariant &extra)
{
    // With three entries, a count of 2 keeps one and ends with two; 0 closes one entry and 9
    // closes all three.
    const qsizetype closing = std::clamp<qsizetype>(count, 1, m_stack.size());
    Entry entry = resolve(location, extra);
    const QList<Entry> closed = m_stack.mid(m_stack.size() - closing);
    m_stack.resize(m_stack.size() - closing);
    m_stack.append(std::move(entry));
    emit changed();
    closeEntries(closed);
}

// Takes its arguments by value because the coroutine outlives the call.
QCoro::Task<QVariant> Router::pushForResult(QString location, QVariant extra)
{
    push(location, extra);
    const quint64 serial = current().serial;
    // A named local lives in the coroutine's frame, so the handlers' pointer to it stays valid
    // during the wait.
    RouterEntryClosed closed(this, serial);
    QVariant result = co_await closed;
    co_return result;
}

bool Router::pop(const QVariant &result)
{
    if (!canPop())
        return false;
    const Entry closed = m_stack.takeLast();
    emit changed();
    closeEntries({closed}, result);
    return true;
}

// Starts from the top's location after redirects, not from the one first asked for.
void Router::refresh()
{
    const Entry &top = current();
    const QVariant extra = top.match ? top.match->extra : QVariant();
    Entry next = resolve(top.location, extra);
    // An unchanged outcome keeps the entry and its serial, so the page is not rebuilt. notFound is
    // compared too, as a location that ended a redirect loop may match now.
    if (next.location == top.location && next.notFound() == top.notFound())
        return;
    // A redirect away from the top takes the whole stack with it: the pages under it were
    // opened for a session that no longer holds.
    const QList<Entry> closed = std::exchange(m_stack, {});
    m_stack.append(std::move(next));
    emit changed();
    closeEntries(closed);
}

void Router::setTop(Entry entry, bool emitAlways)
{
    const Entry closed = std::exchange(m_stack.last(), std::move(entry));
    if (emitAlways)
        emit changed();
    closeEntries({closed});
}

// Callers pass entries already taken off the stack, so a listener may navigate without disturbing
// this loop.
void Router::closeEntries(const QList<Entry> &entries, const QVariant &result)
{
    for (const Entry &entry : entries)
        emit entryClosed(entry.serial, result);
}

} // namespace platform
