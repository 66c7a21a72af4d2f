#include <gtest/gtest.h>
#include <limits>
#include <optional>

#include "backend/strict_columns.h"
#include "platform/errors/errors.h"

namespace {

namespace Strict = SupabaseRowMappers::StrictColumns;

TEST(StrictColumns, WholeNumbersAreCutTowardZeroAndSaturateAtTheEndsOfInt)
{
    const struct
    {
        const char *name;
        Json value;
        std::optional<int> whole; // none: refused
    } cases[] = {
        {"an integer", Json(42), 42},
        {"a positive real", Json(3.9), 3},
        {"a negative real", Json(-3.9), -3},
        {"past the top of int", Json(1e12), std::numeric_limits<int>::max()},
        {"an integer past the bottom of int", Json(-5000000000LL), std::numeric_limits<int>::min()},
        {"text of a number", Json("3"), std::nullopt},
        {"null", Json(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Json row{{"count", c.value}};
        if (c.whole) {
            EXPECT_EQ(Strict::wholeNumber(c.value), *c.whole);
            EXPECT_EQ(Strict::optionalInt32(row, "count"), c.whole);
        } else {
            EXPECT_THROW(Strict::wholeNumber(c.value), platform::TypeError);
            EXPECT_THROW(Strict::requiredInt(row, "count"), platform::TypeError);
        }
    }
    EXPECT_EQ(Strict::optionalInt32(Json{{"count", nullptr}}, "count"), std::nullopt);
}

TEST(StrictColumns, AnswersOfTheWrongKindAreRefusedNamingTheKind)
{
    const auto name = [](const Json &row) { return Strict::requiredText(row, "name"); };
    EXPECT_EQ(Strict::listOf(Json::array({Json{{"name", "Ann"}}}), +name), QStringList{"Ann"});
    const struct
    {
        const char *name;
        Json answer;
        const char *message;
    } refused[] = {
        {"an object where a list belongs", Json{{"name", "Ann"}}, "Expected a list."},
        {"a list holding text", Json::array({"Ann"}), "Expected an object."},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.name);
        try {
            Strict::listOf(r.answer, +name);
            ADD_FAILURE() << "no TypeError was thrown";
        } catch (const platform::TypeError &error) {
            EXPECT_EQ(error.message(), r.message);
        }
    }
}

} // namespace
