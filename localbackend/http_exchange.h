#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include "platform/json/json.h"

namespace localbackend {

// One request as the server saw it, before any decoding: the path and query stay percent-encoded
// so that every handler decodes them itself, strictly and exactly once.
struct HttpRequest
{
    QByteArray method; // upper case: GET, POST, ...
    QByteArray path; // percent-encoded, without the query
    QByteArray query; // percent-encoded, without the '?'
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header (case-insensitive name), or an empty array.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct HttpResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;

    static HttpResponse json(int status, const Json &body);
    static HttpResponse empty(int status);
};

// The status line and headers of a response as they go on the wire, Content-Length included and
// the blank line that ends them: written before the body, which follows as it stands, so that a
// large body is never copied to join them.
QByteArray httpResponseHead(const HttpResponse &response);

// A failure that already knows its answer: the status and the JSON body in the dialect of the
// service that raised it (PostgREST, the auth service or storage).
class HttpFailure : public std::exception
{
public:
    HttpFailure(int status, Json body);
    int status() const noexcept { return m_status; }
    const Json &body() const noexcept { return m_body; }
    const char *what() const noexcept override;

private:
    int m_status;
    Json m_body;
    mutable std::string m_what;
};

// PostgREST's error body: {"code","details","hint","message"}; absent parts are null.
HttpFailure restFailure(int status, const QString &code, const QString &message,
                        const QString &details = {}, const QString &hint = {});

} // namespace localbackend
