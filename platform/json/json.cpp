#include "platform/json/json.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <simdjson.h>
#include <string>
#include <string_view>

#include "platform/errors/errors.h"

template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace {

// Rows are read by simdjson, several times faster than the value's own parser, and copied into
// the value; the value's parser only reads what simdjson refuses, so that text the value's
// parser takes (a byte order mark, numbers beyond 64 bits, nesting past simdjson's depth) is
// still read, and bad text is refused with the value's own explanation.
Json jsonFromSimdjsonElement(simdjson::dom::element element)
{
    using simdjson::dom::element_type;
    switch (element.type()) {
    case element_type::ARRAY: {
        Json out = Json::array();
        auto &items = out.get_ref<Json::array_t &>();
        const simdjson::dom::array array = element.get_array().value_unsafe();
        items.reserve(array.size());
        for (const simdjson::dom::element item : array)
            items.push_back(jsonFromSimdjsonElement(item));
        return out;
    }
    case element_type::OBJECT: {
        Json out = Json::object();
        auto &members = out.get_ref<Json::object_t &>();
        const simdjson::dom::object object = element.get_object().value_unsafe();
        members.reserve(object.size());
        // A repeated key keeps its first place and its last value, as the value's parser does.
        // The keys are compared by length first: the map's own lookup was a tenth of the read.
        for (const simdjson::dom::key_value_pair field : object) {
            Json value = jsonFromSimdjsonElement(field.value);
            const std::string_view key = field.key;
            const auto same = std::find_if(members.begin(), members.end(), [key](const auto &m) {
                return m.first.size() == key.size()
                    && std::memcmp(m.first.data(), key.data(), key.size()) == 0;
            });
            if (same == members.end())
                members.emplace_back(std::string(key), std::move(value));
            else
                same->second = std::move(value);
        }
        return out;
    }
    case element_type::INT64: {
        // The value's parser keeps every integer written without a sign unsigned.
        const int64_t number = element.get_int64().value_unsafe();
        if (number >= 0)
            return Json(static_cast<uint64_t>(number));
        return Json(number);
    }
    case element_type::UINT64:
        return Json(element.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return Json(element.get_double().value_unsafe());
    case element_type::STRING: {
        const std::string_view text = element.get_string().value_unsafe();
        return Json(std::string(text));
    }
    case element_type::BOOL:
        return Json(element.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
        break;
    }
    return Json(nullptr);
}

// Past this size a text is read by a parser of its own, so that the thread's parser does not
// keep buffers of its size for good.
constexpr size_t kLargestKeptParse = 16 * 1024 * 1024;

std::optional<Json> parseQuickly(const QByteArray &utf8)
{
    const auto size = static_cast<size_t>(utf8.size());
    auto read = [&utf8, size](simdjson::dom::parser &parser) -> std::optional<Json> {
        simdjson::dom::element root;
        if (parser.parse(utf8.constData(), size).get(root) != simdjson::SUCCESS)
            return std::nullopt;
        return jsonFromSimdjsonElement(root);
    };
    if (size > kLargestKeptParse) {
        simdjson::dom::parser parser;
        return read(parser);
    }
    thread_local simdjson::dom::parser parser;
    return read(parser);
}

} // namespace

namespace platform::json {

Json parse(const QByteArray &utf8)
{
    if (std::optional<Json> value = parseQuickly(utf8))
        return std::move(*value);
    try {
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::exception &e) {
        // A number out of range is refused with an out_of_range error, not a parse_error.
        throw FormatError(QString::fromUtf8(e.what()));
    }
}

Json parse(const QString &text)
{
    return parse(text.toUtf8());
}

Json parseOrDiscarded(const QByteArray &utf8)
{
    if (std::optional<Json> value = parseQuickly(utf8))
        return std::move(*value);
    return Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, /*allow_exceptions=*/false);
}

QByteArray dump(const Json &value)
{
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

QString dumpString(const Json &value)
{
    return QString::fromUtf8(dump(value));
}

QString string(const Json &value)
{
    if (!value.is_string())
        return {};
    return QString::fromStdString(value.get_ref<const std::string &>());
}

QString stringAt(const Json &object, const char *key)
{
    return string(valueAt(object, key));
}

Json fromStringList(const QStringList &list)
{
    Json out = Json::array();
    for (const QString &s : list)
        out.push_back(s.toStdString());
    return out;
}

const Json &valueAt(const Json &object, const char *key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

} // namespace platform::json
