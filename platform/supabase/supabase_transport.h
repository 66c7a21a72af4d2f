#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace platform::supabase {

// One HTTP request as the client sends it. Requests are plain values so that the builders can
// be tested without a server.
struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header (case-insensitive name), or an empty array.
    QByteArray header(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
};

// An HTTP answer of any status. Transport failures never become one: they throw.
struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QByteArray contentType;

    bool isSuccess() const { return status >= 200 && status < 300; }
};

namespace detail {
// What one client shares with the queries, buckets and auth client made from it; defined in
// client_core.h, which only the client's own sources include, so that code using the client
// never preprocesses the network stack.
class ClientCore;
} // namespace detail
} // namespace platform::supabase
