/*
 * Exercises the column readers and writers that turn JSON rows into typed values and back. The
 * strict readers throw TypeError when a value has the wrong JSON type, while the tolerant ones
 * convert what they can and otherwise give no value or the caller's fallback. The writers map an
 * absent optional to JSON null. Most tests walk a table of named cases, so a failure shows which
 * input broke.
 */
#include <gtest/gtest.h>
#include <limits>
#include <optional>

#include "backend/strict_columns.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"

namespace {

namespace Strict = SupabaseRowMappers::StrictColumns;

TEST(StrictColumns, WholeNumbersAreCutTowardZeroAndSaturateAtTheEndsOfInt)
{
    const struct
    {
        const char *name;
        Json value;
        // Refusal here means wholeNumber and requiredInt both throw; null is tested separately for
        // the optional reader.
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
    // Null is no value for the optional reader, though the same null makes requiredInt throw
    // above.
    EXPECT_EQ(Strict::optionalInt32(Json{{"count", nullptr}}, "count"), std::nullopt);
}

TEST(StrictColumns, AnswersOfTheWrongKindAreRefusedNamingTheKind)
{
    // The lambda captures nothing, so the unary plus below turns it into a plain function pointer
    // to pass as the row reader.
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
            // Without this line a call that returned normally would let the case pass unnoticed.
            ADD_FAILURE() << "no TypeError was thrown";
        } catch (const platform::TypeError &error) {
            EXPECT_EQ(error.message(), r.message);
        }
    }
}

TEST(StrictColumns, WrittenValuesAreTheValueOrNull)
{
    using platform::DateTime;
    // The +01:00 offset tells the two writers apart: orNull converts 09:30 to 08:30 UTC, while
    // dateOrNull writes the date the value itself carries.
    const DateTime instant = *DateTime::parseIso8601(QStringLiteral("2026-03-05T09:30:00+01:00"));
    // Stands in for an enum's wire text; it must not run when the optional is empty, which then
    // gives null.
    const auto wire = [](int level) { return QStringLiteral("level %1").arg(level); };
    const struct
    {
        const char *name;
        Json written;
        Json expected;
    } cases[] = {
        {"text", Strict::orNull(std::optional<QString>(QStringLiteral("Ann"))), Json("Ann")},
        {"no text", Strict::orNull(std::optional<QString>()), Json()},
        {"a flag", Strict::orNull(std::optional<bool>(false)), Json(false)},
        {"a whole number", Strict::orNull(std::optional<qint64>(42)), Json(42)},
        {"a real", Strict::orNull(std::optional<double>(2.5)), Json(2.5)},
        {"no number", Strict::orNull(std::optional<int>()), Json()},
        {"an instant, as UTC", Strict::orNull(std::optional<DateTime>(instant)),
         Json("2026-03-05T08:30:00.000Z")},
        {"no instant", Strict::orNull(std::optional<DateTime>()), Json()},
        {"a value through its wire form", Strict::orNull(std::optional<int>(3), wire),
         Json("level 3")},
        {"no value to put through it", Strict::orNull(std::optional<int>(), wire), Json()},
        {"a date, from its own fields", Strict::dateOrNull(instant), Json("2026-03-05")},
        {"no date", Strict::dateOrNull(std::nullopt), Json()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.written, c.expected);
    }
}

TEST(StrictColumns, TolerantColumnsReadWhatMeansTheValueAndNeverFail)
{
    // One row mixes readable and unreadable columns, showing that a bad one does not disturb its
    // neighbours.
    const Json row{{"text_number", " 12 "},
                   {"real", 48.7},
                   {"junk", "twelve"},
                   {"flag_text", "f"},
                   {"flag_number", 1},
                   {"instant", "2026-03-05T09:30:00Z"},
                   {"bad_instant", "soon"},
                   {"date", "2026-03-05"},
                   {"ids", Json::array({"a", nullptr, "", 7})}};
    EXPECT_EQ(Strict::tolerantInt(row, "text_number"), 12);
    // The fraction is cut, not rounded, so 48.7 gives 48.
    EXPECT_EQ(Strict::tolerantInt32(row, "real"), 48);
    EXPECT_EQ(Strict::tolerantInt(row, "junk"), std::nullopt);
    EXPECT_EQ(Strict::tolerantDouble(row, "text_number"), 12.0);
    EXPECT_EQ(Strict::tolerantDouble(row, "absent"), std::nullopt);
    // The fallback is the opposite of the expected result here and on the next line, so neither
    // can pass by falling back.
    EXPECT_FALSE(Strict::tolerantBool(row, "flag_text", true));
    EXPECT_TRUE(Strict::tolerantBool(row, "flag_number", false));
    // The text "twelve" means neither true nor false, so the fallback decides.
    EXPECT_TRUE(Strict::tolerantBool(row, "junk", true));
    EXPECT_EQ(Strict::tolerantInstant(row, "instant"), platform::DateTime::utc(2026, 3, 5, 9, 30));
    EXPECT_EQ(Strict::tolerantInstant(row, "bad_instant"), std::nullopt);
    EXPECT_EQ(Strict::tolerantDate(row, "date"), platform::DateTime::utc(2026, 3, 5));
    // Null and empty entries are dropped, and the number 7 is turned into text.
    EXPECT_EQ(Strict::idList(row, "ids"), (QStringList{"a", "7"}));
}

TEST(StrictColumns, AnInstantOrNowTakesTheColumnThenTheFallbackThenTheCurrentTime)
{
    const platform::DateTime fallback = platform::DateTime::utc(2026, 1, 2, 3, 4);
    const Json row{{"created_at", "2026-03-05T09:30:00Z"}, {"updated_at", "not a time"}};
    EXPECT_EQ(Strict::instantOrNow(row, "created_at", fallback),
              platform::DateTime::utc(2026, 3, 5, 9, 30));
    // Unreadable text counts as missing, so the fallback is used.
    EXPECT_EQ(Strict::instantOrNow(row, "updated_at", fallback), fallback);
    // The clock is not fixed, so the result is bracketed between two readings of it instead of
    // compared for equality.
    const platform::DateTime before = platform::DateTime::nowUtc();
    const platform::DateTime now = Strict::instantOrNow(row, "absent");
    EXPECT_LE(before, now);
    EXPECT_LE(now, platform::DateTime::nowUtc());
}

} // namespace
