#pragma once

#include <QByteArray>
#include <cstring>
#include <memory>
#include <string>

#include "platform/json/json.h"

namespace localbackend {

// JSON text written into one growing buffer: exactly the bytes platform::json::dump gives for the
// same values (compact, UTF-8, invalid UTF-8 replaced). The values rows hold most (null,
// booleans, integers, printable ASCII text, and arrays and objects of them) are written here
// directly; fractions and text that needs escaping go through nlohmann's own serializer, so
// that the two never differ. A read of a thousand rows writes some thirty thousand values, and
// writing them a character at a time through the serializer was most of the read.
class JsonText
{
public:
    JsonText();
    ~JsonText();
    JsonText(const JsonText &) = delete;
    JsonText &operator=(const JsonText &) = delete;

    qsizetype size() const { return m_size; }
    const char *data() const { return m_data; }
    // Room for this many bytes in all, so that a large answer is not grown and copied again and
    // again.
    void reserve(qsizetype bytes);
    // Drops what was written after the given size.
    void truncate(qsizetype size) { m_size = size; }
    void clear() { m_size = 0; }

    void append(char c)
    {
        if (m_size == m_capacity)
            grow(1);
        m_data[m_size++] = c;
    }
    void append(const char *text, qsizetype length)
    {
        if (length <= 0)
            return;
        if (m_capacity - m_size < length)
            grow(length);
        std::memcpy(m_data + m_size, text, std::size_t(length));
        m_size += length;
    }
    void append(const std::string &text) { append(text.data(), qsizetype(text.size())); }

    // The value as dump writes it.
    void appendValue(const Json &value);
    // The name as an object's key, quoted and followed by its colon.
    void appendKey(const std::string &name);

    // The text written, handed over without a copy; the buffer is empty afterwards.
    QByteArray take();

private:
    struct Fallback;

    void grow(qsizetype needed);
    void appendThroughSerializer(const Json &value);

    QByteArray m_bytes;
    char *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
    // Made the first time a value needs it: most answers never do.
    std::unique_ptr<Fallback> m_fallback;
};

// Whether JSON writes the text as it stands between its quotes: printable ASCII without a quote
// or a backslash.
bool isPlainJsonText(const std::string &text);

// "name": as JSON writes an object's key, with a comma before it; made once per request for
// each key a read writes in every row.
std::string quotedJsonKey(const std::string &name);

} // namespace localbackend
