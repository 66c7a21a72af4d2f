#pragma once

#include <QLoggingCategory>
#include <QPointer>
#include <exception>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/async/generation.h"

// What one load of an office page came to once its read settled.
template <typename Data> struct OfficePageLoaded
{
    // False when the page closed or a newer load began meanwhile: the page shows nothing of it.
    bool current = false;
    // The data read; none when the read failed.
    std::optional<Data> data;
    // Why the read failed; null when it did not.
    std::exception_ptr failure;
};

class QWidget;

// F5 anywhere inside the page reads it again, as its Refresh button does.
void officeReloadOnF5(QWidget *page, std::function<void()> reload);
// Escape anywhere inside the page goes back, as its back control does.
void officeBackOnEscape(QWidget *page, std::function<void()> back);

// Logs why a page's read failed, under the page's own category, as "<what> <summary>".
void officeLogPageLoadFailure(const QLoggingCategory &category, const char *what,
                              const std::exception_ptr &failure);

// Awaits a page's read and tells whether the page may still show it: the page (held weakly) is
// still there and the ticket it took before reading still current. Only failures that describe
// themselves (std::exception) are caught: anything else is a fault and goes on up.
template <typename Data>
QCoro::Task<OfficePageLoaded<Data>>
officePageLoad(QPointer<QObject> page, platform::Generation::Ticket ticket, QCoro::Task<Data> read)
{
    OfficePageLoaded<Data> loaded;
    try {
        loaded.data = co_await std::move(read);
    } catch (const std::exception &) {
        loaded.failure = std::current_exception();
    }
    if (!page || !ticket.isCurrent())
        co_return OfficePageLoaded<Data>{};
    loaded.current = true;
    co_return loaded;
}

// As above; the failure of a load still current is also logged with `what` ("Vehicles not
// loaded:"); a stale one says nothing.
template <typename Data>
QCoro::Task<OfficePageLoaded<Data>>
officePageLoad(QPointer<QObject> page, platform::Generation::Ticket ticket, QCoro::Task<Data> read,
               const QLoggingCategory &category, const char *what)
{
    OfficePageLoaded<Data> loaded = co_await officePageLoad(page, ticket, std::move(read));
    if (loaded.failure)
        officeLogPageLoadFailure(category, what, loaded.failure);
    co_return loaded;
}
