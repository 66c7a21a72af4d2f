/*
 * Checks how company settings typed as text become either a company ready to save or one error
 * message. CompanySettingsValidator::validate applies its rules in a fixed order and reports the
 * first that fails, while CompanySettingsSave::plan reads numbers from text and returns a changed
 * copy of the working company or an error. Many cases break two rules at once to pin the order, so
 * adding or moving a rule means deciding where its message ranks.
 */
#include "pages/office/company_settings_validator.h"

#include <gtest/gtest.h>

// The order is blank zone, unknown zone, negative grace, negative walkaround, missed-shift
// threshold, rota days. A row in which one rule beats another breaks both, so swapping them
// changes the message even though each still works alone.
TEST(CompanySettingsValidator, ReportsTheFirstFailingRuleInItsOrder)
{
    struct Case
    {
        const char *name;
        // No value skips the rota rule. Otherwise both ends are allowed: 1 and 365 pass, 0 and 366
        // do not.
        std::optional<int> rotaDays;
        int grace;
        // Must be strictly above the grace period: with a grace of 10, thresholds of 9 and 10 are
        // refused and 11 passes.
        int threshold;
        const char *zone;
        int walkaround;
        std::optional<QString> message;
    };
    const QString blankZone = QStringLiteral("Choose a company timezone.");
    const QString unknownZone = QStringLiteral("Choose a valid company timezone.");
    const QString negativeGrace = QStringLiteral("Grace period cannot be negative.");
    const QString negativeWalkaround = QStringLiteral("Walkaround grace cannot be negative.");
    const QString threshold
        = QStringLiteral("Missed-shift threshold must be greater than the grace period.");
    const QString tooFew = QStringLiteral("Driver rota visibility must be at least 1 day.");
    const QString tooMany = QStringLiteral("Driver rota visibility cannot exceed 365 days.");
    const Case cases[] = {
        {"all pass", 14, 5, 120, "Europe/London", 30, std::nullopt},
        {"blank zone beats every other rule", 0, -1, -5, "  ", -1, blankZone},
        {"unknown zone", 14, 5, 120, "Mars/Olympus", 30, unknownZone},
        {"unknown zone beats a negative grace", 14, -1, 120, "Mars/Olympus", 30, unknownZone},
        {"grace below 0", 14, -1, 120, "Europe/London", 30, negativeGrace},
        {"grace below 0 beats a negative walkaround", 14, -1, 120, "UTC", -1, negativeGrace},
        {"walkaround below 0", 14, 5, 120, "Europe/London", -1, negativeWalkaround},
        {"walkaround beats the threshold", 14, 10, 10, "Europe/London", -1, negativeWalkaround},
        {"threshold equal to grace", 14, 10, 10, "Europe/London", 30, threshold},
        {"threshold below grace", 14, 10, 9, "Europe/London", 30, threshold},
        {"threshold one above grace", 14, 10, 11, "Europe/London", 30, std::nullopt},
        {"threshold beats the rota days", 0, 10, 10, "Europe/London", 30, threshold},
        {"rota 0", 0, 5, 120, "Europe/London", 30, tooFew},
        {"rota 366", 366, 5, 120, "Europe/London", 30, tooMany},
        {"rota 365", 365, 5, 120, "Europe/London", 30, std::nullopt},
        {"rota 1", 1, 5, 120, "Europe/London", 30, std::nullopt},
        {"no rota value", std::nullopt, 5, 120, "Europe/London", 30, std::nullopt},
        {"a recognised zone outside the list", 14, 0, 1, "Asia/Tokyo", 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompanySettingsValidator::validate(c.rotaDays, c.grace, c.threshold,
                                                     QString::fromLatin1(c.zone), c.walkaround),
                  c.message);
    }
}

TEST(CompanySettingsSave, ReadsTheTypedNumbersAndRefusesWhatIsNotAWholeNumber)
{
    Company working;
    working.id = QStringLiteral("company-1");
    working.name = QStringLiteral("Alpha Haulage");
    // validate refuses a zone it does not know, yet the accepted cases below must still get a
    // plan, with this zone replaced.
    working.timezone = QStringLiteral("Atlantis/Lost");
    working.defaultAttendanceGraceMinutes = 5;
    // Kept when customDaysMode is off, where even "ten" in the days text does no harm. In custom
    // mode the text decides, and blank means 14, unlike a blank walkaround grace, which is
    // refused.
    working.driverRotaVisibilityDays = 10;
    // Has no counterpart among the typed texts, so it can reach the plan only by being carried
    // over from the working company.
    working.enablePushAlerts = true;
    const auto texts = [](const char *grace, const char *threshold, const char *walkaround,
                          const char *early, bool custom, const char *days) {
        CompanySettingsTexts t;
        t.grace = QString::fromUtf8(grace);
        t.missedShift = QString::fromUtf8(threshold);
        t.walkaroundGrace = QString::fromUtf8(walkaround);
        t.earlyArrival = QString::fromUtf8(early);
        t.customDaysMode = custom;
        t.customDays = QString::fromUtf8(days);
        return t;
    };
    struct Case
    {
        const char *name;
        CompanySettingsTexts texts;
        // Empty means accepted. Text that is not a whole number is reported with its field's
        // label, whereas "-5" does parse and is refused for its sign. With a grace of -1 as well,
        // the grace message comes first.
        QString error;
        // Compared only for accepted cases; the 0 in refused rows is a filler.
        int savedDays;
    };
    const Case cases[] = {
        {"custom blank saves 14", texts("5", "120", "30", "30", true, "  "), {}, 14},
        {"custom 365 is kept", texts("5", "120", "30", "30", true, " 365 "), {}, 365},
        {"custom 0 is refused", texts("5", "120", "30", "30", true, "0"),
         QStringLiteral("Driver rota visibility must be at least 1 day."), 0},
        {"custom 366 is refused", texts("5", "120", "30", "30", true, "366"),
         QStringLiteral("Driver rota visibility cannot exceed 365 days."), 0},
        {"custom letters are refused", texts("5", "120", "30", "30", true, "ten"),
         QStringLiteral("Days ahead: enter a whole number."), 0},
        {"a preset keeps the working copy's days",
         texts("5", "120", "30", "30", false, "ten"),
         {},
         10},
        {"letters in grace", texts("ten", "120", "30", "30", false, ""),
         QStringLiteral("Default grace period (minutes): enter a whole number."), 0},
        {"a decimal threshold", texts("5", "12.5", "30", "30", false, ""),
         QStringLiteral("Missed-shift threshold (minutes): enter a whole number."), 0},
        {"a blank walkaround grace", texts("5", "120", " ", "30", false, ""),
         QStringLiteral("Walkaround grace (minutes): enter a whole number."), 0},
        {"letters in the early window", texts("5", "120", "30", "soon", false, ""),
         QStringLiteral("Early arrival window (minutes): enter a whole number."), 0},
        {"an early window of -5 alone", texts("5", "120", "30", "-5", false, ""),
         QStringLiteral("Early arrival window cannot be negative."), 0},
        {"grace -1 beats an early window of -5", texts("-1", "120", "30", "-5", false, ""),
         QStringLiteral("Grace period cannot be negative."), 0},
        {"walkaround -1", texts("5", "120", "-1", "30", false, ""),
         QStringLiteral("Walkaround grace cannot be negative."), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CompanySettingsSavePlan plan = CompanySettingsSave::plan(working, c.texts);
        EXPECT_EQ(plan.error, c.error);
        // A plan holds a company exactly when its error is empty. Refused cases stop after this,
        // as they have no company to look into.
        ASSERT_EQ(plan.company.has_value(), c.error.isEmpty());
        if (!plan.company)
            continue;
        EXPECT_EQ(plan.company->driverRotaVisibilityDays, c.savedDays);
        // An unknown zone is saved as the one the dropdown shows.
        EXPECT_EQ(plan.company->timezone, QStringLiteral("Europe/London"));
        EXPECT_EQ(plan.company->name, working.name);
        EXPECT_TRUE(plan.company->enablePushAlerts);
    }
}

// The four numbers differ, 7, 90, 0 and 45, so a value written to the wrong field shows up. Spaces
// around a number or a zone are dropped, and 0 is a valid walkaround grace, not a missing one.
TEST(CompanySettingsSave, SendsTheTrimmedNumbersIntoTheirFields)
{
    Company working;
    working.timezone = QStringLiteral(" Asia/Tokyo ");
    CompanySettingsTexts texts;
    texts.grace = QStringLiteral(" 7 ");
    texts.missedShift = QStringLiteral("90");
    texts.walkaroundGrace = QStringLiteral("0");
    texts.earlyArrival = QStringLiteral("45");
    const CompanySettingsSavePlan plan = CompanySettingsSave::plan(working, texts);
    ASSERT_TRUE(plan.company);
    EXPECT_EQ(plan.company->defaultAttendanceGraceMinutes, 7);
    EXPECT_EQ(plan.company->missedShiftThresholdMinutes, 90);
    EXPECT_EQ(plan.company->walkaroundGraceMinutes, 0);
    EXPECT_EQ(plan.company->earlyArrivalWindowMinutes, 45);
    EXPECT_EQ(plan.company->timezone, QStringLiteral("Asia/Tokyo"));
}
