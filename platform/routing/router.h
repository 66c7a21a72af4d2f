#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/routing/route.h"

namespace platform {

// A stack of locations over a route table. Every navigation runs the redirect first (and again
// on each location it leads to) before the location is matched; a chain longer than the limit,
// or one that comes back to a location it already visited, ends on the not-found entry, as does
// a location no route matches. Lives on the UI thread.
class Router final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Router)

public:
    // The location to show instead of the one given, or none to show it.
    using Redirect = std::function<std::optional<QString>(const QString &location)>;

    struct Entry
    {
        // The location asked for after redirects; kept for a not-found entry as well.
        QString location;
        // None on the not-found page.
        std::optional<RouteMatch> match;
        // Distinguishes two entries with the same location, so a view can tell a rebuild.
        quint64 serial = 0;

        bool notFound() const { return !match.has_value(); }
    };

    static constexpr int defaultRedirectLimit = 5;

    explicit Router(QList<RouteNode> routes, Redirect redirect = {}, QObject *parent = nullptr);
    ~Router() override;

    void setRedirectLimit(int limit) { m_redirectLimit = limit; }
    const QList<RouteNode> &routes() const { return m_routes; }

    // Replaces the whole stack with the location.
    void go(const QString &location, const QVariant &extra = {});
    // Opens the location over the current one.
    void push(const QString &location, const QVariant &extra = {});
    // Replaces the top entry with the location.
    void replace(const QString &location, const QVariant &extra = {});
    // Replaces the top entries, as many as given (at least one, at most the whole stack), with
    // the location: a flow of several pages leaves by one step.
    void replaceTop(qsizetype count, const QString &location, const QVariant &extra = {});
    // Opens the location over the current one and completes when that entry closes: with the
    // value it was popped with, or an invalid value when it went any other way (replaced, the
    // stack reset, the router destroyed).
    QCoro::Task<QVariant> pushForResult(QString location, QVariant extra = {});
    // Closes the top entry; the bottom one stays. Returns whether an entry was closed. The value
    // goes to whoever pushed the entry for a result.
    bool pop(const QVariant &result = {});
    bool canPop() const { return m_stack.size() > 1; }

    // Re-runs the redirect for the current location (connect the session's change signals).
    void refresh();

    const QList<Entry> &stack() const { return m_stack; }
    const Entry &current() const { return m_stack.last(); }
    QString currentLocation() const { return current().location; }

    // What a navigation to the location would show, without navigating.
    Entry resolve(const QString &location, const QVariant &extra = {}) const;

signals:
    void changed();
    // An entry left the stack; result is invalid unless it was popped with one.
    void entryClosed(quint64 serial, const QVariant &result);

private:
    void setTop(Entry entry, bool emitAlways);
    void closeEntries(const QList<Entry> &entries, const QVariant &result = {});

    QList<RouteNode> m_routes;
    Redirect m_redirect;
    int m_redirectLimit = defaultRedirectLimit;
    QList<Entry> m_stack;
    mutable quint64 m_nextSerial = 1;
};

} // namespace platform
