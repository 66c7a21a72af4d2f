/*
 * Checks two input rules of the shared device sign-in: when a setup code is refused before
 * sending, and which drivers a name search keeps. Both are plain functions called with tables of
 * cases, and both trim blanks from the ends of the input first.
 */
#include "devices/shared_device_sign_in.h"

#include <gtest/gtest.h>

namespace {

TEST(SharedDeviceSignIn, OnlyASixCharacterTrimmedCodeIsSent)
{
    // Length is counted after trimming: " 12345" has six characters but only five remain, so it is
    // refused, while "  123456 " passes. An inner blank is kept and counts, so "123 45" is six
    // characters long and passes too.
    const struct
    {
        const char *name;
        QString code;
        bool refused;
    } cases[] = {
        {"six digits", QStringLiteral("123456"), false},
        {"five digits", QStringLiteral("12345"), true},
        {"leading blank", QStringLiteral(" 12345"), true},
        {"trailing blank", QStringLiteral("12345 "), true},
        {"inner blank", QStringLiteral("123 45"), false},
        {"padded six", QStringLiteral("  123456 "), false},
        {"empty", QString(), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SharedDeviceSignIn::setupCodeProblem(c.code),
                  c.refused ? std::optional(SharedDeviceSignIn::setupCodeRefusal) : std::nullopt);
    }
}

TEST(SharedDeviceSignIn, TheSearchKeepsMatchingNamesInOrderIgnoringCase)
{
    const QList<SharedDeviceDriverOption> drivers{
        {QStringLiteral("d-1"), QStringLiteral("Amy Fletcher")},
        {QStringLiteral("d-2"), QStringLiteral("Ben Ashworth")},
        {QStringLiteral("d-3"), QStringLiteral("Cara Fleming")},
    };
    // The match may fall anywhere in the name: "shw" is found in Ashworth, and " FLE " finds
    // Fletcher and Fleming.
    const struct
    {
        const char *name;
        QString search;
        QStringList ids;
    } cases[] = {
        {"empty", QString(), {"d-1", "d-2", "d-3"}},
        {"blanks only", QStringLiteral("   "), {"d-1", "d-2", "d-3"}},
        {"any case, trimmed", QStringLiteral(" FLE "), {"d-1", "d-3"}},
        {"inside a word", QStringLiteral("shw"), {"d-2"}},
        {"nobody", QStringLiteral("zed"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList ids;
        for (const SharedDeviceDriverOption &kept :
             SharedDeviceSignIn::filterDrivers(drivers, c.search))
            ids.append(kept.driverId);
        EXPECT_EQ(ids, c.ids);
    }
}

} // namespace
