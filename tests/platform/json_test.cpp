/*
 * Tests the JSON layer in three parts: reading and writing, lenient access to fields, and the
 * plain text form used for display. For reading, the Json type's own parser supplies the expected
 * value, and the results are compared by equality, by dump and node by node for the kind of
 * number. Text that is not JSON must throw a FormatError from parse() and give a discarded value
 * from parseOrDiscarded(). The text form is checked against a table of inputs and fixed results.
 */
#include "platform/json/json.h"

#include <gtest/gtest.h>
#include <string>

#include "platform/errors/errors.h"
#include "platform/json/text_form.h"

namespace pj = platform::json;

TEST(Json, KeepsKeyOrderAndTellsIntegersFromReals)
{
    const Json value = pj::parse(QByteArray(R"({"z":1,"a":3.0,"m":[2,2.5]})"));
    ASSERT_TRUE(value.is_object());
    // The text has "z" before "a"; an object that sorted its keys would begin with "a".
    EXPECT_EQ(value.begin().key(), "z");
    EXPECT_TRUE(value["z"].is_number_integer());
    EXPECT_TRUE(value["a"].is_number_float());
    // Written back exactly as it came, 3.0 included.
    EXPECT_EQ(pj::dump(value), QByteArray(R"({"z":1,"a":3.0,"m":[2,2.5]})"));
}

TEST(Json, QStringGoesInAndOutAsUtf8Text)
{
    // The three special characters take two, three and four bytes in UTF-8, and the last one is a
    // surrogate pair in the QString, so a conversion by single units would show.
    const QString text = QStringLiteral("Caf\u00e9 \u2014 \U0001F69A");
    const Json value = text;
    EXPECT_TRUE(value.is_string());
    EXPECT_EQ(value.get<QString>(), text);
    EXPECT_EQ(pj::dumpString(Json{{"name", text}}), QStringLiteral("{\"name\":\"") + text + "\"}");
    EXPECT_EQ(pj::parse(pj::dumpString(value)).get<QString>(), text);
}

TEST(Json, ParseFailuresAreFormatErrors)
{
    for (const char *bad : {"", "{", "{\"a\":}", "nul", "[1,]", "{'a':1}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(pj::parse(QByteArray(bad)), platform::FormatError);
    }
}

namespace {

// Every node of the two values is of the same kind: 3 unsigned, -3 signed, 3.0 real.
void expectSameJsonKinds(const Json &read, const Json &expected)
{
    // Equality is not enough, because 3 and 3.0 compare equal as Json. The kind is therefore
    // checked at each node on the way down.
    ASSERT_EQ(read.type(), expected.type()) << expected.dump();
    if (expected.is_object()) {
        // An ASSERT, since the loop moves both iterators together and a shorter object would be
        // read past its end. Walking in step also checks the order of the keys.
        ASSERT_EQ(read.size(), expected.size());
        auto other = read.begin();
        for (auto it = expected.begin(); it != expected.end(); ++it, ++other) {
            EXPECT_EQ(other.key(), it.key());
            expectSameJsonKinds(*other, *it);
        }
    } else if (expected.is_array()) {
        ASSERT_EQ(read.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            expectSameJsonKinds(read[i], expected[i]);
    }
}

} // namespace

TEST(Json, ReadsEveryTextToWhatTheValuesOwnParserMakesOfIt)
{
    // 3000 arrays inside one another, 6000 characters in all, to show that depth alone does not
    // make the reader refuse a text.
    const std::string deep = std::string(3000, '[') + std::string(3000, ']');
    // The first text holds the largest unsigned and the smallest signed 64-bit integer; the
    // thirty-digit number further down fits neither and becomes a real. Others repeat a key,
    // escape a surrogate pair and a null character, or begin with a byte order mark.
    const std::string cases[] = {
        R"({"id":"2b0e5a52-4c41-4d3e-9d4f-6f1c2b9e0a01","n":0,"m":-7,"u":18446744073709551615,)"
        R"("i":-9223372036854775808,"r":2.50,"e":1e2,"z":-0.0,"t":true,"f":false,"x":null})",
        R"([{"b":1,"a":{"d":[],"c":{}}},[[]],"",[1.0,2]])",
        R"({"a":1,"b":2,"a":3})",
        R"(["tab\tquote\"slash\\\/ \u00e9\u2014\ud83d\ude9a nul\u0000 end","Café — 🚚"])",
        " \n\t {\"spaced\" : [ 1 , 2 ] } \r\n",
        "\xEF\xBB\xBF{\"after a byte order mark\":1}",
        "123456789012345678901234567890",
        "\"a string alone\"",
        "42",
        deep,
    };
    for (const std::string &text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        const QByteArray bytes(text.data(), qsizetype(text.size()));
        const Json expected = Json::parse(text);
        const Json read = pj::parse(bytes);
        EXPECT_EQ(read, expected);
        // The dump tells apart what equality does not, such as -0.0 and 0.0.
        EXPECT_EQ(read.dump(), expected.dump());
        expectSameJsonKinds(read, expected);
        EXPECT_EQ(pj::parseOrDiscarded(bytes).dump(), expected.dump());
    }
}

TEST(Json, TextThatIsNotJsonIsRefusedWhicheverWayItIsRead)
{
    const char *bad[] = {"",        " ",           "{",       "[1,]",  "{\"a\" 1}", "01",
                         "1.",      "\"open",      "[1] [2]", "tru",   "\"\x01\"",  "\"\xC3\x28\"",
                         "\"\\x\"", "\"\\ud800\"", "NaN",     "{1:2}", "1e400",     "[-1e400]"};
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(pj::parse(QByteArray(text)), platform::FormatError);
        EXPECT_TRUE(pj::parseOrDiscarded(QByteArray(text)).is_discarded());
    }
}

TEST(Json, ReadsRowsTooLargeToKeepTheParsersBuffersFor)
{
    std::string text = "[";
    // A late row takes 96 bytes with its comma, so the 200,000 rows come to about 19 million
    // bytes. The ASSERT below makes sure that the text stays above 16 MiB (16,777,216) if a row is
    // ever shortened.
    for (int i = 0; i < 200'000; ++i)
        text += (i ? "," : "") + std::string(R"({"id":")") + std::to_string(i)
            + R"(","note":"a note long enough to need a buffer of its own","n":)"
            + std::to_string(i) + ",\"r\":" + std::to_string(i) + ".5}";
    text += "]";
    ASSERT_GT(text.size(), size_t(16 * 1024 * 1024));
    const Json read = pj::parse(QByteArray(text.data(), qsizetype(text.size())));
    ASSERT_EQ(read.size(), size_t(200'000));
    EXPECT_EQ(read.back(),
              Json::parse(R"({"id":"199999","note":"a note long enough to need a)"
                          R"( buffer of its own","n":199999,"r":199999.5})"));
    EXPECT_TRUE(read.back()["n"].is_number_unsigned());
}

TEST(Json, AccessorsAnswerWithNullOrEmptyForTheWrongShape)
{
    const Json row = pj::parse(QByteArray(R"({"name":"Van","count":3,"none":null})"));
    EXPECT_EQ(pj::stringAt(row, "name"), QStringLiteral("Van"));
    // A value of the wrong type gives empty text just as a missing key does: the count 3 is not
    // turned into "3". Callers who need to tell the two apart have valueAt().
    EXPECT_EQ(pj::stringAt(row, "count"), QString());
    EXPECT_EQ(pj::stringAt(row, "absent"), QString());
    EXPECT_EQ(pj::valueAt(row, "count"), Json(3));
    EXPECT_TRUE(pj::valueAt(row, "none").is_null());
    EXPECT_TRUE(pj::valueAt(row, "absent").is_null());
    // Asking an array for a key answers null; indexing the Json array itself with a string would
    // throw.
    EXPECT_TRUE(pj::valueAt(Json::array({1}), "name").is_null());
    EXPECT_EQ(pj::string(Json("x")), QStringLiteral("x"));
    EXPECT_EQ(pj::string(Json(1)), QString());
    // A null QString becomes an empty JSON string and not a JSON null, so the list keeps its
    // length and its element type.
    EXPECT_EQ(pj::fromStringList({QStringLiteral("a"), QString()}), Json::array({"a", ""}));
    EXPECT_EQ(pj::fromStringList({}), Json::array());
}

TEST(JsonTextForm, ReadsValuesTheWayTheyAreShownAndCompared)
{
    struct Case
    {
        const char *json;
        const char *text;
    };
    // Reals keep a fraction even when whole, and digits are written out between limits: 1e20
    // becomes 100000000000000000000.0 but 1e21 stays "1e+21", and 1.5e-6 becomes 0.0000015 but
    // 1e-7 keeps its exponent. Strings lose their quotes, also inside arrays and objects.
    const Case cases[] = {
        {"null", "null"},
        {"true", "true"},
        {"false", "false"},
        {"3", "3"},
        {"-42", "-42"},
        {"18446744073709551615", "18446744073709551615"},
        {"3.0", "3.0"},
        {"-0.0", "-0.0"},
        {"2.5", "2.5"},
        {"0.1", "0.1"},
        {"100.0", "100.0"},
        {"1e20", "100000000000000000000.0"},
        {"1e21", "1e+21"},
        {"1.5e25", "1.5e+25"},
        {"0.000001", "0.000001"},
        {"1.5e-6", "0.0000015"},
        {"1e-7", "1e-7"},
        {"-2.5e-8", "-2.5e-8"},
        {"123456.789", "123456.789"},
        {"\"text\"", "text"},
        {"\"\"", ""},
        {R"(["a", 5, 3.0, null])", "[a, 5, 3.0, null]"},
        {"[]", "[]"},
        {R"({"k":"v","n":{"x":[1,{"y":2.0}]}})", "{k: v, n: {x: [1, {y: 2.0}]}}"},
        {"{}", "{}"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(pj::textForm(pj::parse(QByteArray(c.json))), QString::fromUtf8(c.text));
    }
}

TEST(JsonTextForm, WritesNonFiniteRealsByName)
{
    // JSON has no notation for these values, so they cannot come through parse() and doubleText()
    // is called directly.
    EXPECT_EQ(pj::doubleText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NaN"));
    EXPECT_EQ(pj::doubleText(std::numeric_limits<double>::infinity()), QStringLiteral("Infinity"));
    EXPECT_EQ(pj::doubleText(-std::numeric_limits<double>::infinity()),
              QStringLiteral("-Infinity"));
    // The sum is not the double nearest to 0.3, and the text must show it with all 17 digits
    // needed to read the same value back.
    EXPECT_EQ(pj::doubleText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
}
