/*
 * Checks what the office sees of a submitted check: the reading shown for it, the suffix added to
 * a compact row, and the names given to PDF downloads. The reading cases put one check and its
 * kind through both the value and the suffix function, so the two texts are held together. The
 * naming cases build a check from a registration and its dates, then compare the whole file name.
 */
#include "checks/office_checks_rules.h"

#include <gtest/gtest.h>

namespace office_checks_rules_test {

WalkaroundCheck treadCheck(QList<TyreTreadReading> readings)
{
    WalkaroundCheck check;
    check.templateKey = QStringLiteral("tyre_tread_readings");
    check.tyreTreadDepths = std::move(readings);
    return check;
}

// Depth and the not-applicable flag are set independently, so a case can hold a reading that has a
// depth and is still marked not applicable.
TyreTreadReading treadOf(const char *position, std::optional<double> mm, bool na = false)
{
    TyreTreadReading reading;
    reading.position = QString::fromLatin1(position);
    reading.millimetres = mm;
    reading.notApplicable = na;
    return reading;
}

TEST(OfficeChecksRules, TheReadingIsTheLowestMeasuredTreadOrTheFuelLevelAndACompactRowNamesIt)
{
    WalkaroundCheck fuel;
    fuel.templateKey = QStringLiteral("operational_readings");
    fuel.fuelLevel = FuelLevelReading::threeQuarter;
    struct Case
    {
        const char *name;
        WalkaroundCheck check;
        SubmittedCheckKind kind;
        QString value;
        // A compact row's suffix: none when the value is "—".
        const char *suffix;
    };
    // Depths print with at most one decimal, so 2.46 becomes "2.5 mm" and 4.0 becomes "4 mm". The
    // 0.5 on the spare is ignored because it is marked not applicable, which leaves 5.0 as the
    // lowest.
    const Case cases[] = {
        {"3.0 and 2.46",
         treadCheck({treadOf("Nearside front", 3.0), treadOf("Offside front", 2.46)}),
         SubmittedCheckKind::tread, QStringLiteral("2.5 mm"), " · Tread 2.5 mm"},
        {"4.0 and 6.0", treadCheck({treadOf("Nearside front", 4.0), treadOf("Offside front", 6.0)}),
         SubmittedCheckKind::tread, QStringLiteral("4 mm"), " · Tread 4 mm"},
        {"a lower depth marked not applicable",
         treadCheck({treadOf("Spare wheel", 0.5, true), treadOf("Offside front", 5.0)}),
         SubmittedCheckKind::tread, QStringLiteral("5 mm"), " · Tread 5 mm"},
        {"all not applicable or unmeasured",
         treadCheck({treadOf("Spare wheel", 3.0, true), treadOf("Offside front", std::nullopt)}),
         SubmittedCheckKind::tread, QStringLiteral("—"), ""},
        {"fuel level", fuel, SubmittedCheckKind::fuel, QStringLiteral("3/4"), " · Fuel 3/4"},
        {"no fuel level", WalkaroundCheck{}, SubmittedCheckKind::plimsorra, QStringLiteral("—"),
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OfficeChecksRules::readingValue(c.check, c.kind), c.value);
        EXPECT_EQ(OfficeChecksRules::readingSuffix(c.check, c.kind), QString::fromUtf8(c.suffix));
    }
}

TEST(OfficeChecksRules, PdfNamesCarryTheCleanedRegistrationAndTheStoredDate)
{
    struct Case
    {
        const char *registration;
        std::optional<platform::DateTime> submitted;
        const char *name;
    };
    // A blank and an exclamation mark each turn into a hyphen, so "AB 12-CD!" ends in one and the
    // separator before the date makes it two. The 23:30 UTC row must keep 3 February, not move to
    // another day. Without a submission time the start, 1 January, supplies the date.
    const Case cases[] = {
        {"AB12 CDE", platform::DateTime::utc(2025, 2, 3, 23, 30),
         "Plimsorra-AB12-CDE-03-02-2025.pdf"},
        {"AB 12-CD!", platform::DateTime::utc(2025, 2, 3), "Plimsorra-AB-12-CD--03-02-2025.pdf"},
        {"XY99 ZZZ", std::nullopt, "Plimsorra-XY99-ZZZ-01-01-2025.pdf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.registration);
        WalkaroundCheck check;
        check.vehicle.registration = QString::fromLatin1(c.registration);
        check.startedAt = platform::DateTime::utc(2025, 1, 1, 8);
        check.submittedAt = c.submitted;
        EXPECT_EQ(OfficeChecksRules::checkFileName(check), QString::fromLatin1(c.name));
    }
    // The trailing hyphen is kept, not trimmed.
    EXPECT_EQ(OfficeChecksRules::registrationPart(QStringLiteral("AB 12-CD!")),
              QStringLiteral("AB-12-CD-"));
    EXPECT_EQ(OfficeChecksRules::windowFileName(PlimsorraDownloadWindow::past30Days),
              QStringLiteral("Plimsorras-past-30-days.pdf"));
    EXPECT_EQ(OfficeChecksRules::windowFileName(PlimsorraDownloadWindow::past24Hours),
              QStringLiteral("Plimsorras-past-24-hours.pdf"));
}

} // namespace office_checks_rules_test
