/*
 * Checks the helpers that read loosely typed JSON columns into Qt and platform values, and the few
 * that write them back. Scalar parsers give no value for junk instead of throwing, whereas the
 * object, id and text readers throw with a message or type the tests pin down. Dates and instants
 * depend on the device time zone, so those tests set a zone first through the shared Clock. Most
 * tests are tables of named cases run in one loop.
 */
#include "backend/supabase_row_mappers.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/expect_error.h"

using testsupport::stateErrorMessage;

using platform::Clock;
using platform::DateTime;
namespace rm = SupabaseRowMappers;

namespace {

// Parses literal JSON for rows where an initialiser list would be ambiguous or hard to read.
Json j(const char *text)
{
    return Json::parse(text);
}

} // namespace

TEST(RowMapperParseInt, ReadsIntegersRealsAndIntegerTextAndNothingElse)
{
    struct Case
    {
        const char *name;
        Json value;
        // No value means the input is refused; parseInt reports that without throwing.
        std::optional<qint64> expected;
    };
    // Reals are cut toward zero, so -3.7 gives -3, but text must be a whole number: "12.5" is
    // refused although the real 12.9 is accepted. Hexadecimal text is read with its sign, so
    // "-0x10" is -16. Values beyond 64 bits are refused rather than clamped, unlike the strict
    // whole number reader.
    const Case cases[] = {
        {"null", nullptr, std::nullopt},
        {"integer", 42, 42},
        {"negative integer", -7, -7},
        {"real truncates", 12.9, 12},
        {"negative real truncates toward zero", -3.7, -3},
        {"text", "42", 42},
        {"text with blanks around", " 42 \t\n", 42},
        {"text with plus sign", "+8", 8},
        {"text with minus sign", "-8", -8},
        {"hexadecimal text", "0x1F", 31},
        {"negative hexadecimal text", "-0x10", -16},
        {"decimal fraction text", "12.5", std::nullopt},
        {"empty text", "", std::nullopt},
        {"words", "twelve", std::nullopt},
        {"sign alone", "-", std::nullopt},
        {"inner blank", "1 2", std::nullopt},
        {"too large for an integer", "99999999999999999999", std::nullopt},
        {"real too large for an integer", 1e30, std::nullopt},
        {"boolean", true, std::nullopt},
        {"list", j("[1]"), std::nullopt},
        {"map", j(R"({"a":1})"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rm::parseInt(c.value), c.expected);
    }
}

TEST(RowMapperParseDouble, ReadsNumbersAndNumericTextAndNothingElse)
{
    struct Case
    {
        const char *name;
        Json value;
        std::optional<double> expected;
    };
    // Integer text is accepted here, and so are exponents: "1.5e3" gives 1500. The word "NaN" is
    // refused, so text cannot bring in a value that compares unequal to itself. A number followed
    // by a unit is refused whole, not read up to the unit.
    const Case cases[] = {
        {"null", nullptr, std::nullopt},
        {"real", 2.5, 2.5},
        {"integer becomes real", 3, 3.0},
        {"text", "4.25", 4.25},
        {"text with blanks around", "  -1.5 ", -1.5},
        {"integer text", "7", 7.0},
        {"exponent text", "1.5e3", 1500.0},
        {"leading point", ".5", 0.5},
        {"non-numeric text", "abc", std::nullopt},
        {"empty text", "", std::nullopt},
        {"not a number word", "NaN", std::nullopt},
        {"trailing junk", "1.5kg", std::nullopt},
        {"boolean", false, std::nullopt},
        {"list", j("[1.5]"), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rm::parseDouble(c.value), c.expected);
    }
}

TEST(RowMapperParseBool, LowerCasesTextWithoutTrimmingAndElseUsesTheFallback)
{
    struct Case
    {
        const char *name;
        Json value;
        bool fallback;
        bool expected;
    };
    // Most rows set the fallback opposite to the expected result, so they cannot pass by falling
    // back by accident. Text is not trimmed: " false" with fallback true stays true because the
    // blank stops it from matching. Numbers are true when not zero, which includes 0.5. Lists and
    // maps use the fallback whatever they contain.
    const Case cases[] = {
        {"true", true, false, true},
        {"false", false, true, false},
        {"text true", "true", false, true},
        {"text TRUE", "TRUE", false, true},
        {"text T", "T", false, true},
        {"text 1", "1", false, true},
        {"text False", "False", true, false},
        {"text f", "f", true, false},
        {"text 0", "0", true, false},
        {"text with leading blank", " true", false, false},
        {"text with leading blank and fallback true", " false", true, true},
        {"text yes", "yes", false, false},
        {"text yes with fallback true", "yes", true, true},
        {"number 2", 2, false, true},
        {"number 0", 0, true, false},
        {"real 0.0", 0.0, true, false},
        {"real 0.5", 0.5, false, true},
        {"null with fallback true", nullptr, true, true},
        {"null with fallback false", nullptr, false, false},
        {"list", j("[true]"), false, false},
        {"map", j(R"({"a":true})"), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rm::parseBool(c.value, c.fallback), c.expected);
    }
}

TEST(RowMapperParseTimestamptz, GivesUtcInstantsAndNullForJunk)
{
    // Paris is one hour ahead of UTC in March and two in July, which the rows without an offset
    // rely on.
    Clock::setDeviceTimeZone(QTimeZone("Europe/Paris"));
    struct Case
    {
        const char *name;
        Json value;
        std::optional<QString> expectedUtc;
    };
    // Text without an offset is read in the device zone, so 10:15:30 in March becomes 09:15:30
    // UTC, and midnight on 1 July becomes 22:00 on 30 June. Microseconds are kept when present. A
    // bare number is not taken as an epoch time.
    const Case cases[] = {
        {"offset converted to UTC", "2024-03-05T10:15:30+01:00", "2024-03-05T09:15:30.000Z"},
        {"Z", "2024-03-05T10:15:30Z", "2024-03-05T10:15:30.000Z"},
        {"blank separator and microseconds", "2024-03-05 10:15:30.123456+00",
         "2024-03-05T10:15:30.123456Z"},
        {"no offset is device-local", "2024-03-05T10:15:30", "2024-03-05T09:15:30.000Z"},
        {"date only is device-local midnight", "2024-07-01", "2024-06-30T22:00:00.000Z"},
        {"empty text", "", std::nullopt},
        {"garbage", "yesterday", std::nullopt},
        {"null", nullptr, std::nullopt},
        {"number", 1709630130, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = rm::parseTimestamptz(c.value);
        // Must be an ASSERT: the checks below dereference the expected text as soon as a value was
        // parsed.
        ASSERT_EQ(parsed.has_value(), c.expectedUtc.has_value());
        if (parsed) {
            EXPECT_TRUE(parsed->isUtc());
            EXPECT_EQ(parsed->toIso8601String(), *c.expectedUtc);
        }
    }
}

TEST(RowMapperRequireTimestamptz, FallsBackToTheFallbackThenToNow)
{
    const DateTime now = DateTime::utc(2025, 6, 1, 12, 0, 0);
    // A frozen clock lets the "now" fallback be compared for exact equality.
    Clock::setFixedNow(now);
    const DateTime fallback = DateTime::utc(2020, 1, 2, 3, 4, 5);

    EXPECT_EQ(rm::requireTimestamptz(nullptr), now);
    // Unreadable text is handled like null, so a damaged column gives the current time rather than
    // an error.
    EXPECT_EQ(rm::requireTimestamptz("junk"), now);
    EXPECT_EQ(rm::requireTimestamptz(nullptr, fallback), fallback);
    EXPECT_EQ(rm::requireTimestamptz("2024-01-01T00:00:00Z", fallback), DateTime::utc(2024, 1, 1));
    // A fallback in local time is converted too, so callers can rely on getting UTC.
    EXPECT_TRUE(rm::requireTimestamptz(nullptr, fallback.toLocal()).isUtc());
}

TEST(RowMapperParseDate, GivesUtcMidnightOfTheDateTheTextShows)
{
    // A zone west of UTC: local midnight there is already the next UTC hour band, which would
    // shift a date read through the instant.
    Clock::setDeviceTimeZone(QTimeZone("America/New_York"));
    struct Case
    {
        const char *name;
        Json value;
        std::optional<DateTime> expected;
    };
    // The written date wins when there is no offset: 23:30 on 5 March in New York is already 6
    // March in UTC, yet the 5th is kept. With an offset the UTC date counts, so 23:30 at -02:00 is
    // 01:30 on the 6th. The Z row would slip to the 4th if it were read in the device zone.
    const Case cases[] = {
        {"date only", "2024-03-05", DateTime::utc(2024, 3, 5)},
        {"local date-time keeps its written date", "2024-03-05T23:30:00",
         DateTime::utc(2024, 3, 5)},
        {"offset text uses the UTC date of the instant", "2024-03-05T23:30:00-02:00",
         DateTime::utc(2024, 3, 6)},
        {"Z text", "2024-03-05T00:30:00Z", DateTime::utc(2024, 3, 5)},
        {"empty text", "", std::nullopt},
        {"garbage", "05/03/2024", std::nullopt},
        {"null", nullptr, std::nullopt},
        {"number", 20240305, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = rm::parseDate(c.value);
        EXPECT_EQ(parsed, c.expected);
        // The equality above may compare only the instant, so the UTC flag is checked separately.
        if (parsed) {
            EXPECT_TRUE(parsed->isUtc());
        }
    }
}

TEST(RowMapperLists, UuidListDropsEmptiesWhileStringListKeepsEverything)
{
    struct Case
    {
        const char *name;
        Json value;
        QStringList uuids;
        // No value means the column was not a list, which differs from an empty list.
        std::optional<QStringList> strings;
    };
    // The two readers part ways on empties: the id reader drops "" and null, while the text reader
    // keeps "" and writes null as the word "null". For anything but a list, the id reader gives an
    // empty list and the text reader gives no value. A real keeps its point, so 3.0 becomes "3.0".
    const Case cases[] = {
        {"text, empty text and number",
         j(R"(["a", "", 5])"),
         {"a", "5"},
         QStringList{"a", "", "5"}},
        {"null element is no id", j(R"(["a", null])"), {"a"}, QStringList{"a", "null"}},
        {"real keeps its point", j("[3.0]"), {"3.0"}, QStringList{"3.0"}},
        {"lone text", "a", {}, std::nullopt},
        {"null", nullptr, {}, std::nullopt},
        {"map", j(R"({"a":"b"})"), {}, std::nullopt},
        {"empty list", j("[]"), {}, QStringList{}},
        {"list of one empty text", j(R"([""])"), {}, QStringList{""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rm::parseUuidList(c.value), c.uuids);
        EXPECT_EQ(rm::parseStringListOrNull(c.value), c.strings);
    }
}

// Blank and missing are merged into one result, so callers need only a single check; blanks around
// real text go, inner ones stay.
TEST(RowMapperNullableTrimmed, TrimsAndTurnsBlankIntoNull)
{
    EXPECT_EQ(rm::nullableTrimmed(std::nullopt), std::nullopt);
    EXPECT_EQ(rm::nullableTrimmed(QString()), std::nullopt);
    EXPECT_EQ(rm::nullableTrimmed(QStringLiteral(" \t\n")), std::nullopt);
    EXPECT_EQ(rm::nullableTrimmed(QStringLiteral("  Depot 4 ")), QStringLiteral("Depot 4"));
}

TEST(RowMapperAsJsonObject, UnwrapsTextAndSingleElementListsIntoAMap)
{
    // The keys are deliberately out of alphabetical order so that a parser that sorts them is
    // noticed below.
    const Json map = j(R"({"b":1,"a":2})");
    struct Case
    {
        const char *name;
        Json value;
    };
    // Each shape is peeled down to the same map. The last row needs two rounds of decoding,
    // because the first gives a string that is itself JSON. The row before it needs a decode
    // followed by taking the single list element.
    const Case cases[] = {
        {"map", map},
        {"JSON text", R"( {"b":1,"a":2} )"},
        {"list of one map", Json::array({map})},
        {"JSON text of a list of one map", R"([{"b":1,"a":2}])"},
        {"JSON text holding JSON text", R"("{\"b\":1,\"a\":2}")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Json result = rm::asJsonObject(c.value, QStringLiteral("Settings"));
        EXPECT_EQ(result, map);
        EXPECT_EQ(result.begin().key(), "b"); // key order kept
    }
}

TEST(RowMapperAsJsonObject, FailsWithTheLabelledSentenceForEachShape)
{
    // The label passed by the caller starts each of the three sentences, which are told apart by
    // the shape that was received.
    const QString empty
        = QStringLiteral("Maintenance settings was empty. Pull to refresh and try again.");
    const QString list = QStringLiteral("Maintenance settings had an unexpected list format.");
    const QString other = QStringLiteral("Maintenance settings had an unexpected format.");
    struct Case
    {
        const char *name;
        Json value;
        QString message;
    };
    // Nothing to read, including the text "null" with blanks around it, gives the empty sentence.
    // The list sentence is for lists that do not have exactly one element. A list holding just 5
    // is unwrapped first, so it is reported as a wrong format and not as a wrong list.
    const Case cases[] = {
        {"null", nullptr, empty},
        {"empty text", "", empty},
        {"blanks and null", "  null  ", empty},
        {"JSON text of null", "null", empty},
        {"empty list", Json::array(), list},
        {"list of two maps", j(R"([{}, {}])"), list},
        {"number", 5, other},
        {"boolean", true, other},
        {"list of one number", j("[5]"), other},
        {"text holding a number", "5", other},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stateErrorMessage(
                      [&] { rm::asJsonObject(c.value, QStringLiteral("Maintenance settings")); }),
                  c.message);
    }
}

// Broken JSON keeps its own error type and gets no labelled sentence, so callers that catch only
// StateError will not see it.
TEST(RowMapperAsJsonObject, LetsAJsonSyntaxFailurePassUnchanged)
{
    EXPECT_THROW(rm::asJsonObject("{not json", QStringLiteral("Announcement detail")),
                 platform::FormatError);
}

TEST(RowMapperAsJsonObjectOrNull, UnwrapsListsOnlyWhenTheyArriveAsText)
{
    const Json map = j(R"({"id":"x"})");
    struct Case
    {
        const char *name;
        Json value;
        std::optional<Json> expected;
    };
    // A list of one map gives no value when it arrives as JSON, but the same list as text is
    // decoded and unwrapped. This is where it differs from asJsonObject, which unwraps both.
    // Missing input and plain numbers also give no value rather than an error.
    const Case cases[] = {
        {"null", nullptr, std::nullopt},
        {"map", map, map},
        {"list of one map", Json::array({map}), std::nullopt},
        {"same list as JSON text", R"([{"id":"x"}])", map},
        {"map as JSON text", R"({"id":"x"})", map},
        {"empty text", "", std::nullopt},
        {"blank null text", " null ", std::nullopt},
        {"number", 3, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rm::asJsonObjectOrNull(c.value), c.expected);
    }
}

// Giving no value applies only to input that was not text to begin with, or was empty or null.
// Text that decodes to the wrong shape throws, and since the caller passes no label, the sentences
// begin with "JSON object".
TEST(RowMapperAsJsonObjectOrNull, RefusesTextThatDecodesToAnotherShapeUnderItsOwnLabel)
{
    EXPECT_EQ(stateErrorMessage([] { rm::asJsonObjectOrNull("[1, 2]"); }),
              QStringLiteral("JSON object had an unexpected list format."));
    EXPECT_EQ(stateErrorMessage([] { rm::asJsonObjectOrNull("42"); }),
              QStringLiteral("JSON object had an unexpected format."));
    EXPECT_THROW(rm::asJsonObjectOrNull("{oops"), platform::FormatError);
}

TEST(RowMapperIds, ReadIdentifiersAsTextAndTreatNullOrEmptyAsMissing)
{
    // Four columns cover the states an id can be in: a number, text, empty and null. A fifth,
    // absent, is simply not in the row.
    const Json row = j(R"({"id": 17, "company_id": "c1", "driver_id": "", "depot_id": null})");
    EXPECT_EQ(rm::idText(row["id"]), QStringLiteral("17"));
    // idText shows a missing id as empty text, while optionalId below turns that emptiness into no
    // value.
    EXPECT_EQ(rm::idText(nullptr), QString());
    EXPECT_EQ(rm::optionalId(row, "company_id"), QStringLiteral("c1"));
    EXPECT_EQ(rm::optionalId(row, "id"), QStringLiteral("17"));
    EXPECT_EQ(rm::optionalId(row, "driver_id"), std::nullopt);
    EXPECT_EQ(rm::optionalId(row, "depot_id"), std::nullopt);
    EXPECT_EQ(rm::optionalId(row, "absent"), std::nullopt);
}

// The message lists all the columns asked for, not just the one at fault, so every failing row
// here expects the same sentence.
TEST(RowMapperIds, RequireIdsNamesEveryRequiredColumnWhenAnyIsMissing)
{
    struct Case
    {
        const char *name;
        Json row;
        QString message; // empty: no failure
    };
    const QString shift = QStringLiteral("Shift id/company_id/driver_id is missing.");
    // A numeric id counts as present because ids are read as text. Empty text counts as missing,
    // just like null or an absent key. A value that is not a map fails with the same sentence
    // instead of a type error.
    const Case cases[] = {
        {"all present", j(R"({"id":"s","company_id":"c","driver_id":"d"})"), {}},
        {"numeric id counts as present", j(R"({"id":5,"company_id":"c","driver_id":"d"})"), {}},
        {"one null", j(R"({"id":"s","company_id":null,"driver_id":"d"})"), shift},
        {"one empty", j(R"({"id":"s","company_id":"c","driver_id":""})"), shift},
        {"one absent", j(R"({"id":"s","company_id":"c"})"), shift},
        {"not a map", j("[]"), shift},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message.isEmpty()) {
            EXPECT_NO_THROW(
                rm::requireIds(c.row, QStringLiteral("Shift"), {"id", "company_id", "driver_id"}));
        } else {
            EXPECT_EQ(stateErrorMessage([&] {
                          rm::requireIds(c.row, QStringLiteral("Shift"),
                                         {"id", "company_id", "driver_id"});
                      }),
                      c.message);
        }
    }
    // A second label and column set shows that the sentence is put together from the arguments, in
    // the order given.
    EXPECT_EQ(stateErrorMessage([] {
                  rm::requireIds(j("{}"), QStringLiteral("Depot device"),
                                 {"id", "company_id", "depot_id"});
              }),
              QStringLiteral("Depot device id/company_id/depot_id is missing."));
}

TEST(RowMapperText, TextColumnsHoldTextOrNullAndAnythingElseIsATypeFailure)
{
    const Json row = j(R"({"name": "Van 3", "blank": "", "none": null, "count": 4, "flag": true,
                           "tags": ["a"]})");
    EXPECT_EQ(rm::textOrNull(row, "name"), QStringLiteral("Van 3"));
    // Empty text is a value and must not turn into null, unlike an empty id.
    EXPECT_EQ(rm::textOrNull(row, "blank"), QString(""));
    EXPECT_EQ(rm::textOrNull(row, "none"), std::nullopt);
    EXPECT_EQ(rm::textOrNull(row, "absent"), std::nullopt);
    // Without a third argument the default is empty text.
    EXPECT_EQ(rm::textOr(row, "none"), QString());
    EXPECT_EQ(rm::textOr(row, "absent", QStringLiteral("Unknown")), QStringLiteral("Unknown"));
    EXPECT_EQ(rm::textOr(row, "name", QStringLiteral("Unknown")), QStringLiteral("Van 3"));
    // Wrong types throw even when a default is supplied; the default covers only null and absent
    // columns.
    for (const char *col : {"count", "flag", "tags"}) {
        SCOPED_TRACE(col);
        EXPECT_THROW(rm::textOrNull(row, col), platform::TypeError);
        EXPECT_THROW(rm::textOr(row, col, QStringLiteral("x")), platform::TypeError);
    }
}

TEST(RowMapperWriters, InstantsGoOutInUtcAndDatesFromTheirOwnFields)
{
    // Tokyo is nine hours ahead of UTC, far enough for early local times to fall on the previous
    // UTC day.
    Clock::setDeviceTimeZone(QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(rm::instantText(DateTime::utc(2024, 3, 5, 9, 15, 30, 120)),
              QStringLiteral("2024-03-05T09:15:30.120Z"));
    // The fraction grows from three to six digits only when there are microseconds: 120 ms and 7
    // µs give .120007.
    EXPECT_EQ(rm::instantText(DateTime::utc(2024, 3, 5, 9, 15, 30, 120, 7)),
              QStringLiteral("2024-03-05T09:15:30.120007Z"));
    // Converted to UTC before writing, so 01:00 on 5 March in Tokyo goes out as 16:00 on the 4th.
    EXPECT_EQ(rm::instantText(DateTime::local(2024, 3, 5, 1, 0)),
              QStringLiteral("2024-03-04T16:00:00.000Z"));

    EXPECT_EQ(rm::dateText(DateTime::utc(2024, 3, 5)), QStringLiteral("2024-03-05"));
    // Local midnight in Tokyo is the previous day in UTC; the writer keeps the local date.
    EXPECT_EQ(rm::dateText(DateTime::local(2024, 3, 5)), QStringLiteral("2024-03-05"));
    // Years are padded to four digits, which keeps the text in ISO form.
    EXPECT_EQ(rm::dateText(DateTime::utc(987, 1, 2)), QStringLiteral("0987-01-02"));
}
