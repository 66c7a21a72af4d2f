#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include "platform/json/json_fwd.h"

// Ordered JSON is the one JSON value of the system (Json, see json_fwd.h): it keeps key order and
// tells 3 from 3.0, which the stored payloads and the backend's rows rely on.

// Lets a QString go into and come out of a Json value directly (as UTF-8 text).
namespace nlohmann {
template <> struct adl_serializer<QString>
{
    static void to_json(ordered_json &j, const QString &s) { j = s.toStdString(); }
    static void from_json(const ordered_json &j, QString &s)
    {
        s = QString::fromStdString(j.get<std::string>());
    }
};
} // namespace nlohmann

// The value's member functions are compiled once, in json.cpp: every other translation unit
// calls that copy instead of generating and optimising the same code again.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace platform::json {

// Parses UTF-8 JSON text; throws FormatError (with the parser's explanation) on bad syntax.
Json parse(const QByteArray &utf8);
Json parse(const QString &text);
// Parses UTF-8 JSON text; a value that is_discarded() when the text is not JSON.
Json parseOrDiscarded(const QByteArray &utf8);

// Compact UTF-8 text.
QByteArray dump(const Json &value);
QString dumpString(const Json &value);

// The string held by the value, or an empty text for anything that is not a string.
QString string(const Json &value);
// The value at key when it is a string, else an empty text / nullopt.
QString stringAt(const Json &object, const char *key);

// A JSON array of the given texts.
Json fromStringList(const QStringList &list);

// A value of the object, or null when the object has no such key (or is not an object).
const Json &valueAt(const Json &object, const char *key);

} // namespace platform::json
