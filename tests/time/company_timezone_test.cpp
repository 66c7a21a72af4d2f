/*
 * Pins the company timezone rules: which zones are offered, which ids are accepted, and what a
 * dropdown holds and shows. An id is judged after its outer blanks are dropped, and the dropdown
 * gets the trimmed form. An unknown id falls back to Europe/London as the preselected value, while
 * a recognised id outside the offered list is kept and put in front of it.
 */
#include "time/company_timezone.h"

#include <gtest/gtest.h>

TEST(CompanyTimezone, OffersTheTwentyZonesInTheirFixedOrder)
{
    const auto &options = CompanyTimezone::options();
    // Stops the test here on a wrong size, because at(11) below would read past the end of a
    // shorter list.
    ASSERT_EQ(options.size(), 20);
    EXPECT_EQ(
        options.first(),
        (CompanyTimezoneOption{QStringLiteral("Europe/London"), QStringLiteral("United Kingdom")}));
    EXPECT_EQ(options.at(11),
              (CompanyTimezoneOption{QStringLiteral("UTC"), QStringLiteral("UTC")}));
    EXPECT_EQ(options.last(),
              (CompanyTimezoneOption{QStringLiteral("Asia/Dubai"), QStringLiteral("UAE")}));
    // Every listed zone must resolve, or a company could pick a zone its clock cannot use.
    for (const CompanyTimezoneOption &option : options) {
        SCOPED_TRACE(option.id.toStdString());
        EXPECT_TRUE(CompanyTimezone::isRecognized(option.id));
    }
}

TEST(CompanyTimezone, ValidatesAgainstTheWholeDatabase)
{
    struct Case
    {
        const char *id;
        std::optional<QString> message;
        bool recognized;
    };
    // A message is present exactly when the id is not recognised. Blank input asks for a choice,
    // and other bad input is called invalid. Case counts for europe/london, yet utc passes, and an
    // offset such as UTC+05:00 is refused.
    const Case cases[] = {
        {"", QStringLiteral("Choose a company timezone."), false},
        {"   ", QStringLiteral("Choose a company timezone."), false},
        {"Mars/Olympus_Mons", QStringLiteral("Choose a valid company timezone."), false},
        {"europe/london", QStringLiteral("Choose a valid company timezone."), false},
        {"UTC+05:00", QStringLiteral("Choose a valid company timezone."), false},
        {"UTC", std::nullopt, true},
        {"utc", std::nullopt, true},
        {"Etc/UTC", std::nullopt, true},
        {"Asia/Tokyo", std::nullopt, true},
        {"  Asia/Tokyo ", std::nullopt, true},
        {"Europe/Kiev", std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        EXPECT_EQ(CompanyTimezone::validate(id), c.message);
        EXPECT_EQ(CompanyTimezone::isRecognized(id), c.recognized);
    }
}

TEST(CompanyTimezone, DropdownValueGivesARecognisedIdInTheFormTheClockReads)
{
    // What is preselected is saved: blanks kept here would be a zone the clock cannot use.
    EXPECT_EQ(CompanyTimezone::dropdownValue(QStringLiteral(" Asia/Tokyo ")),
              QStringLiteral("Asia/Tokyo"));
    // Only blanks are removed; the id is not rewritten to UTC.
    EXPECT_EQ(CompanyTimezone::dropdownValue(QStringLiteral("utc")), QStringLiteral("utc"));
    EXPECT_EQ(CompanyTimezone::dropdownValue(QStringLiteral("Nowhere/Else")),
              QStringLiteral("Europe/London"));
    EXPECT_EQ(CompanyTimezone::dropdownValue(QString()), QStringLiteral("Europe/London"));
}

TEST(CompanyTimezone, SelectableIdsPutAnUnlistedCurrentZoneFirst)
{
    QStringList listed;
    for (const CompanyTimezoneOption &option : CompanyTimezone::options())
        listed << option.id;

    // A listed zone must not appear twice, and an unknown one must not be offered at all, so both
    // give the plain list.
    EXPECT_EQ(CompanyTimezone::selectableIds(QStringLiteral("Europe/Paris")), listed);
    EXPECT_EQ(CompanyTimezone::selectableIds(QStringLiteral("Nowhere/Else")), listed);
    const QStringList withTokyo = CompanyTimezone::selectableIds(QStringLiteral("Asia/Tokyo"));
    // The 20 listed zones plus the current one make 21, and mid(1) shows that the fixed order
    // behind it is untouched.
    ASSERT_EQ(withTokyo.size(), 21);
    EXPECT_EQ(withTokyo.first(), QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(withTokyo.mid(1), listed);
    EXPECT_EQ(CompanyTimezone::selectableIds(QStringLiteral(" Asia/Tokyo ")), withTokyo);
    EXPECT_EQ(CompanyTimezone::selectableIds(QStringLiteral(" Europe/Paris ")), listed);
}

TEST(CompanyTimezone, DisplayTextShowsLabelAndIdForListedZonesOnly)
{
    EXPECT_EQ(CompanyTimezone::displayText(QStringLiteral("Europe/London")),
              QStringLiteral("United Kingdom · Europe/London"));
    // An unlisted zone has no label to show, so its id stands alone.
    EXPECT_EQ(CompanyTimezone::displayText(QStringLiteral("Asia/Tokyo")),
              QStringLiteral("Asia/Tokyo"));
}
