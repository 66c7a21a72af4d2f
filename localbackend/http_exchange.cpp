#include "localbackend/http_exchange.h"

namespace localbackend {

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool HttpRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpResponse HttpResponse::json(int status, const Json &body)
{
    HttpResponse response;
    response.status = status;
    response.body = platform::json::dump(body);
    response.setHeader("Content-Type", "application/json; charset=utf-8");
    return response;
}

HttpResponse HttpResponse::empty(int status)
{
    HttpResponse response;
    response.status = status;
    return response;
}

namespace {

QByteArray httpReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 206:
        return "Partial Content";
    case 300:
        return "Multiple Choices";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 416:
        return "Range Not Satisfiable";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        // The reason phrase may be empty; clients go by the code.
        return {};
    }
}

} // namespace

QByteArray httpResponseHead(const HttpResponse &response)
{
    QByteArray head;
    head.reserve(256);
    head += "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + httpReasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers) {
        // Our own Content-Length below is the one that frames the body.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            continue;
        head += name + ": " + value + "\r\n";
    }
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
    return head;
}

HttpFailure::HttpFailure(int status, Json body)
    : m_status(status)
    , m_body(std::move(body))
{ }

const char *HttpFailure::what() const noexcept
{
    if (m_what.empty())
        m_what = std::to_string(m_status) + " " + m_body.dump();
    return m_what.c_str();
}

HttpFailure restFailure(int status, const QString &code, const QString &message,
                        const QString &details, const QString &hint)
{
    Json body = Json::object();
    body["code"] = code.isEmpty() ? Json() : Json(code);
    body["details"] = details.isEmpty() ? Json() : Json(details);
    body["hint"] = hint.isEmpty() ? Json() : Json(hint);
    body["message"] = message;
    return HttpFailure(status, std::move(body));
}

} // namespace localbackend
