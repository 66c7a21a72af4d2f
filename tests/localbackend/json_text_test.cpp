/*
 * Holds the backend's own JSON writer to the output of platform::json::dump, which serves as the
 * reference throughout. Single values go through a fresh JsonText, the plain-text check is tried
 * with each byte value at each position of several lengths, and a large object is built piece by
 * piece. The writer adds no commas or braces around keys by itself, so a caller has to append them
 * in the right order.
 */
#include <gtest/gtest.h>
#include <limits>
#include <string>

#include "localbackend/json_text.h"
#include "platform/json/json.h"

namespace json_text_test {

namespace {

QByteArray jsonTextOf(const Json &value)
{
    localbackend::JsonText text;
    text.appendValue(value);
    return text.take();
}

} // namespace

TEST(JsonTextTest, WritesTheBytesDumpWritesForEveryKindOfValue)
{
    // The zero-byte text is given its length, 8, because a plain literal would end at the zero and
    // test only "nul".
    const struct Case
    {
        const char *name;
        Json value;
    } cases[] = {
        {"null", nullptr},
        {"true", true},
        {"false", false},
        {"zero", 0},
        {"a negative integer", -42},
        {"the largest integer", std::numeric_limits<std::int64_t>::max()},
        {"the smallest integer", std::numeric_limits<std::int64_t>::min()},
        {"the largest unsigned integer", std::numeric_limits<std::uint64_t>::max()},
        {"a fraction", 80000.5},
        {"a whole number kept as a fraction", 3.0},
        {"a tiny fraction", 1e-300},
        {"negative zero", -0.0},
        {"empty text", ""},
        {"an id", "7b0e5a52-4c41-4d3e-9d4f-6f1c2b9e0a01"},
        {"a timestamp", "2024-03-27T22:58:00.5+00:00"},
        {"quotes and backslashes", "BUS \"4\" back\\slash"},
        {"control characters", "tab\there\nnew line\x01\x1f"},
        {"a zero byte", std::string("nul\0byte", 8)},
        {"a delete character", "rub\x7fout"},
        {"accents, a pound sign and an emoji", "Žš ünï £5 \U0001F697"},
        {"bytes that are not UTF-8", std::string("bad \xc3\x28 and \xff end")},
        {"a solidus, which JSON may leave as it stands", "a/b"},
        {"an empty list", Json::array()},
        {"an empty object", Json::object()},
        {"a list of everything",
         Json::array({nullptr, true, 1, -2.25, "x\"y", Json::array({Json::object()})})},
        {"an object whose keys need escapes",
         Json{{"plain", 1}, {"quote\"d", Json{{"tab\tkey", nullptr}}}, {"é", "ü"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jsonTextOf(c.value), platform::json::dump(c.value));
    }
}

TEST(JsonTextTest, TellsPlainTextFromTextThatNeedsEscapesWhereverTheByteFalls)
{
    // Text is checked eight bytes at a time: every byte value at every place of texts that fill
    // a word, fall short of one and run past one.
    for (int byte = 0; byte < 256; ++byte) {
        // Plain means 0x20 to 0x7e without the quote and the backslash. Bytes from 0x80 up count
        // as not plain even where valid UTF-8 would be written unchanged, as in "ünï".
        const bool plain = byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\';
        for (const std::size_t length : {1, 7, 8, 9, 15, 16, 17, 24}) {
            for (std::size_t at = 0; at < length; ++at) {
                // The filler is plain, so the one replaced byte alone decides the answer. A lone
                // byte from 0x80 up is not valid UTF-8, so the comparison with dump covers broken
                // text too.
                std::string text(length, 'a');
                text[at] = static_cast<char>(byte);
                SCOPED_TRACE(::testing::Message()
                             << "byte " << byte << " at " << at << " of " << length);
                ASSERT_EQ(localbackend::isPlainJsonText(text), plain);
                ASSERT_EQ(jsonTextOf(Json(text)), platform::json::dump(Json(text)));
            }
        }
    }
    // With no byte to object to, empty text counts as plain.
    EXPECT_TRUE(localbackend::isPlainJsonText(std::string()));
}

TEST(JsonTextTest, KeysAreWrittenAsAnObjectWritesThem)
{
    // The key comes with a comma in front and a colon behind, ready to follow an earlier member;
    // the first member of an object needs it without the comma.
    EXPECT_EQ(localbackend::quotedJsonKey("registration"), ",\"registration\":");
    EXPECT_EQ(localbackend::quotedJsonKey("say \"hi\""), ",\"say \\\"hi\\\"\":");
    EXPECT_EQ(localbackend::quotedJsonKey("ünï"), ",\"ünï\":");

    // Written in pieces, truncated back and grown well past its first size, the text is the
    // whole object dump writes.
    localbackend::JsonText text;
    text.append('{');
    Json object = Json::object();
    for (int i = 0; i < 2000; ++i) {
        const std::string name = "column_" + std::to_string(i);
        if (i > 0)
            text.append(',');
        text.appendKey(name);
        // The mark is taken after the key, so truncating removes the dropped value and leaves the
        // key ready for the real one.
        const qsizetype mark = text.size();
        text.appendValue(Json("dropped"));
        text.truncate(mark);
        text.appendValue(Json(i * 0.5));
        // The text holds the members in counting order, so the comparison also needs Json to keep
        // insertion order: column_2 before column_10.
        object[name] = i * 0.5;
    }
    text.append('}');
    EXPECT_EQ(text.take(), platform::json::dump(object));
    // Taking the text leaves the writer empty.
    EXPECT_EQ(text.size(), 0);
}

} // namespace json_text_test
