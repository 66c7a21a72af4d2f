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
