#pragma once

#include <QList>
#include <QString>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

// What the document, note and compliance repositories share about calling a server function
// and reading its answer.
namespace ServerFunctionCall {

// The configured client's RPC; before configuration the client guard's StateError.
QCoro::Task<Json> call(QString function, Json params);

// A list answer whose elements are all objects, each read in order; TypeError otherwise.
template <typename Record> QList<Record> listOf(const Json &answer, Record (*read)(const Json &))
{
    if (!answer.is_array())
        throw platform::TypeError(QStringLiteral("Expected a list."));
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(answer.size()));
    for (const Json &element : answer) {
        if (!element.is_object())
            throw platform::TypeError(QStringLiteral("Expected an object."));
        records.append(read(element));
    }
    return records;
}

// The answer when it is an object; TypeError otherwise.
const Json &objectOf(const Json &answer);

// A write's failure as the StateError carrying the write mapper's sentence.
[[noreturn]] void throwMapped(std::exception_ptr failure);

// A read whose answer is a list of objects; failures pass on as raised.
template <typename Record>
QCoro::Task<QList<Record>> listCall(QString function, Json params, Record (*read)(const Json &))
{
    const Json answer = co_await call(std::move(function), std::move(params));
    co_return listOf(answer, read);
}

// A write whose answer is one object; every failure becomes the mapped sentence.
template <typename Record>
QCoro::Task<Record> writeCall(QString function, Json params, Record (*read)(const Json &))
{
    std::exception_ptr failure;
    try {
        const Json answer = co_await call(std::move(function), std::move(params));
        co_return read(objectOf(answer));
    } catch (...) {
        failure = std::current_exception();
    }
    throwMapped(failure);
}

Json textOrNull(const std::optional<QString> &text);
// YYYY-MM-DD of the value in the zone it carries (its ISO-8601 text up to "T"), or null.
Json dateOrNull(const std::optional<platform::DateTime> &value);

} // namespace ServerFunctionCall
