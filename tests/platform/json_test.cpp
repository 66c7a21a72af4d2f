#include "platform/json/json.h"

#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/json/text_form.h"

namespace pj = platform::json;

TEST(Json, KeepsKeyOrderAndTellsIntegersFromReals)
{
    const Json value = pj::parse(QByteArray(R"({"z":1,"a":3.0,"m":[2,2.5]})"));
    ASSERT_TRUE(value.is_object());
    EXPECT_EQ(value.begin().key(), "z");
    EXPECT_TRUE(value["z"].is_number_integer());
    EXPECT_TRUE(value["a"].is_number_float());
    // Written back exactly as it came, 3.0 included.
    EXPECT_EQ(pj::dump(value), QByteArray(R"({"z":1,"a":3.0,"m":[2,2.5]})"));
}

TEST(Json, QStringGoesInAndOutAsUtf8Text)
{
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

TEST(Json, AccessorsAnswerWithNullOrEmptyForTheWrongShape)
{
    const Json row = pj::parse(QByteArray(R"({"name":"Van","count":3,"none":null})"));
    EXPECT_EQ(pj::stringAt(row, "name"), QStringLiteral("Van"));
    EXPECT_EQ(pj::stringAt(row, "count"), QString());
    EXPECT_EQ(pj::stringAt(row, "absent"), QString());
    EXPECT_EQ(pj::valueAt(row, "count"), Json(3));
    EXPECT_TRUE(pj::valueAt(row, "none").is_null());
    EXPECT_TRUE(pj::valueAt(row, "absent").is_null());
    EXPECT_TRUE(pj::valueAt(Json::array({1}), "name").is_null());
    EXPECT_EQ(pj::string(Json("x")), QStringLiteral("x"));
    EXPECT_EQ(pj::string(Json(1)), QString());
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
    EXPECT_EQ(pj::doubleText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NaN"));
    EXPECT_EQ(pj::doubleText(std::numeric_limits<double>::infinity()), QStringLiteral("Infinity"));
    EXPECT_EQ(pj::doubleText(-std::numeric_limits<double>::infinity()),
              QStringLiteral("-Infinity"));
    EXPECT_EQ(pj::doubleText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
}
