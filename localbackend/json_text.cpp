#include "localbackend/json_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace localbackend {

namespace {

// The serializer's output, appended to the buffer.
class JsonTextOutput final : public nlohmann::detail::output_adapter_protocol<char>
{
public:
    explicit JsonTextOutput(JsonText &text)
        : m_text(text)
    { }

    void write_character(char c) override { m_text.append(c); }
    void write_characters(const char *s, std::size_t length) override
    {
        m_text.append(s, qsizetype(length));
    }

private:
    JsonText &m_text;
};

template <typename Integer> void appendInteger(JsonText &text, Integer value)
{
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    text.append(digits, qsizetype(written.ptr - digits));
}

} // namespace

struct JsonText::Fallback
{
    explicit Fallback(JsonText &text)
        : serializer(std::make_shared<JsonTextOutput>(text), ' ', Json::error_handler_t::replace)
    { }

    // platform::json::dump's own settings: compact, UTF-8 as it stands, bad bytes replaced.
    nlohmann::detail::serializer<Json> serializer;
};

JsonText::JsonText() = default;

JsonText::~JsonText() = default;

bool isPlainJsonText(const std::string &text)
{
    // Eight bytes at a time: a byte below 0x20, from 0x7f up, or a quote or a backslash sets the
    // top bit of its lane (the usual tests for a zero byte and for a byte below a bound).
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const auto zeroByte = [](std::uint64_t word) { return (word - ones) & ~word & highs; };
    const char *bytes = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    std::uint64_t found = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        found |= (word & highs) | ((word - ones * 0x20) & ~word & highs)
            | zeroByte(word ^ (ones * 0x7f)) | zeroByte(word ^ (ones * '"'))
            | zeroByte(word ^ (ones * '\\'));
    }
    for (; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        found |= byte < 0x20 || byte >= 0x7f || byte == '"' || byte == '\\';
    }
    return found == 0;
}

std::string quotedJsonKey(const std::string &name)
{
    JsonText text;
    text.append(',');
    text.appendKey(name);
    return std::string(text.data(), std::size_t(text.size()));
}

void JsonText::reserve(qsizetype bytes)
{
    if (bytes > m_capacity)
        grow(bytes - m_size);
}

void JsonText::grow(qsizetype needed)
{
    const qsizetype capacity = std::max({m_capacity * 2, m_size + needed, qsizetype(256)});
    // Only the bytes written so far are kept; QByteArray leaves the rest uninitialized.
    m_bytes.resize(m_size);
    m_bytes.reserve(capacity);
    m_bytes.resize(capacity);
    m_data = m_bytes.data();
    m_capacity = capacity;
}

void JsonText::appendValue(const Json &value)
{
    using Type = Json::value_t;
    switch (value.type()) {
    case Type::null:
        append("null", 4);
        return;
    case Type::boolean:
        if (value.get<bool>())
            append("true", 4);
        else
            append("false", 5);
        return;
    case Type::number_integer:
        appendInteger(*this, value.get<std::int64_t>());
        return;
    case Type::number_unsigned:
        appendInteger(*this, value.get<std::uint64_t>());
        return;
    case Type::string: {
        const std::string &text = value.get_ref<const std::string &>();
        if (!isPlainJsonText(text))
            break;
        append('"');
        append(text);
        append('"');
        return;
    }
    case Type::array: {
        append('[');
        bool first = true;
        for (const Json &item : value.get_ref<const Json::array_t &>()) {
            if (!first)
                append(',');
            first = false;
            appendValue(item);
        }
        append(']');
        return;
    }
    case Type::object: {
        append('{');
        bool first = true;
        for (const auto &[name, item] : value.get_ref<const Json::object_t &>()) {
            if (!first)
                append(',');
            first = false;
            appendKey(name);
            appendValue(item);
        }
        append('}');
        return;
    }
    default:
        break;
    }
    appendThroughSerializer(value);
}

void JsonText::appendKey(const std::string &name)
{
    if (isPlainJsonText(name)) {
        append('"');
        append(name);
        append('"');
    } else {
        appendThroughSerializer(Json(name));
    }
    append(':');
}

void JsonText::appendThroughSerializer(const Json &value)
{
    if (!m_fallback)
        m_fallback = std::make_unique<Fallback>(*this);
    m_fallback->serializer.dump(value, false, false, 0);
}

QByteArray JsonText::take()
{
    m_bytes.resize(m_size);
    QByteArray bytes = std::move(m_bytes);
    m_bytes = QByteArray();
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
    return bytes;
}

} // namespace localbackend
