/*
 * Checks the rules around note presets: the key derived from a name, the text form of a colour,
 * the colour a shift's notes receive, and when a preset has a clock-out geofence. Colours are held
 * as 32-bit values with alpha in the top byte, while the text form has six digits and no alpha.
 * Notes are linked to presets by comparing names, so trimming, letter case and list order decide
 * the result.
 */
#include "rota/shift_note_calendar_color.h"
#include "rota/shift_note_preset.h"

#include <gtest/gtest.h>

namespace {

// Uses the name as the id as well. The colour may be nullopt, which the matching test needs for a
// preset that exists but has no colour.
ShiftNotePreset preset(const QString &name, bool active, std::optional<quint32> color)
{
    ShiftNotePreset p;
    p.id = name;
    p.companyId = QStringLiteral("c1");
    p.name = name;
    p.active = active;
    p.calendarColor = color;
    return p;
}

} // namespace

TEST(ShiftNotePresetKeys, NoteKeyKeepsLowerCaseLettersAndDigitsJoinedByUnderscores)
{
    // A run of other characters becomes one underscore, and none is left at the ends: " Early
    // Shift! " gives early_shift. Only plain Latin letters count, so the é in Café acts as a
    // separator and leaves caf_run. When nothing remains the key is note, so it does not end up
    // empty.
    struct Case
    {
        const char *name;
        QString input;
        QString want;
    } cases[] = {
        {"blanks and punctuation", QStringLiteral(" Early  Shift! "),
         QStringLiteral("early_shift")},
        {"nothing survives", QStringLiteral("***"), QStringLiteral("note")},
        {"empty name", QString(), QStringLiteral("note")},
        {"underscores and hyphens collapse", QStringLiteral("__a--b__"), QStringLiteral("a_b")},
        {"digits stay", QStringLiteral("Route 66"), QStringLiteral("route_66")},
        {"accented letters separate", QStringLiteral("Café Run"), QStringLiteral("caf_run")},
        {"other scripts separate", QStringLiteral("Ночь shift"), QStringLiteral("shift")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShiftNotePresetKeys::noteKeyForName(c.input), c.want);
    }
}

TEST(ShiftNoteCalendarColor, ParsesSixHexDigitsAsAnOpaqueColour)
{
    // The digits fill the lower three bytes and the alpha is set to FF, so 000000 becomes
    // 0xFF000000 and stays distinct from no colour. The text must be exactly six hex digits after
    // blanks and at most one hash are removed; short forms and forms with alpha are refused, not
    // converted.
    struct Case
    {
        const char *name;
        std::optional<QString> text;
        std::optional<quint32> want;
    } cases[] = {
        {"with hash", QStringLiteral("#1e88c7"), 0xFF1E88C7u},
        {"without hash", QStringLiteral("1e88c7"), 0xFF1E88C7u},
        {"upper case", QStringLiteral("#1E88C7"), 0xFF1E88C7u},
        {"surrounding blanks", QStringLiteral("  #1E88c7 "), 0xFF1E88C7u},
        {"black keeps its alpha", QStringLiteral("000000"), 0xFF000000u},
        {"five digits", QStringLiteral("#1e88c"), std::nullopt},
        {"three digits", QStringLiteral("#fff"), std::nullopt},
        {"eight digits with alpha", QStringLiteral("#801e88c7"), std::nullopt},
        {"a colour name", QStringLiteral("red"), std::nullopt},
        {"a sign", QStringLiteral("+1e88c7"), std::nullopt},
        {"two hashes", QStringLiteral("##1e88c7"), std::nullopt},
        {"empty", QString(), std::nullopt},
        {"absent", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShiftNoteCalendarColor::tryParse(c.text), c.want);
    }
}

TEST(ShiftNoteCalendarColor, HexDropsAlphaAndPadsToSixUpperCaseDigits)
{
    EXPECT_EQ(ShiftNoteCalendarColor::toHex(0xFF0A0B0Cu), QStringLiteral("#0A0B0C"));
    // The alpha 80 is lost here, and parsing the text again would give FF in its place. The round
    // trip further down is exact because its colour is opaque.
    EXPECT_EQ(ShiftNoteCalendarColor::toHex(0x801E88C7u), QStringLiteral("#1E88C7"));
    EXPECT_EQ(ShiftNoteCalendarColor::toHex(0xFF000000u), QStringLiteral("#000000"));
    EXPECT_EQ(ShiftNoteCalendarColor::toHex(std::nullopt), std::nullopt);
    EXPECT_EQ(ShiftNoteCalendarColor::tryParse(ShiftNoteCalendarColor::toHex(0xFFABCDEFu)),
              0xFFABCDEFu);
}

TEST(ShiftNoteCalendarColor, NotesTakeTheColourOfTheFirstActivePresetWithTheirName)
{
    // The order matters. The inactive Late is skipped, the active late is the first match and has
    // no colour, and the search must stop there and not go on to the green LATE.
    const QList<ShiftNotePreset> presets{
        preset(QStringLiteral("Late"), false, 0xFFFF0000u),
        preset(QStringLiteral("late"), true, std::nullopt),
        preset(QStringLiteral("LATE"), true, 0xFF00FF00u),
        preset(QStringLiteral(" Early "), true, 0xFF0000FFu),
    };
    struct Case
    {
        const char *name;
        std::optional<QString> notes;
        std::optional<quint32> want;
    } cases[] = {
        {"the first active match has no colour", QStringLiteral("  LATE "), std::nullopt},
        {"names are trimmed and case-folded", QStringLiteral("early"), 0xFF0000FFu},
        {"no match", QStringLiteral("Night"), std::nullopt},
        {"blank notes", QStringLiteral("   "), std::nullopt},
        {"absent notes", std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShiftNoteCalendarColor::forNotes(c.notes, presets), c.want);
    }
}

TEST(ShiftNotePreset, ClockOutGeofenceNeedsAZoneOrAWholeCircle)
{
    ShiftNotePreset p = preset(QStringLiteral("Docks"), true, std::nullopt);
    EXPECT_FALSE(p.hasClockOutGeofence());
    // An empty zone id has to count as no zone, just like one that was not set.
    p.clockOutZoneId = QString();
    EXPECT_FALSE(p.hasClockOutGeofence());
    p.clockOutZoneId = QStringLiteral("z1");
    EXPECT_TRUE(p.hasClockOutGeofence());

    // This preset has no zone, so the circle must stand alone. Latitude and longitude are not
    // enough without a radius.
    ShiftNotePreset circle = preset(QStringLiteral("Docks"), true, std::nullopt);
    circle.clockOutLatitude = 51.5;
    circle.clockOutLongitude = -0.1;
    EXPECT_FALSE(circle.hasClockOutGeofence());
    circle.clockOutRadiusMetres = 200;
    EXPECT_TRUE(circle.hasClockOutGeofence());
}
