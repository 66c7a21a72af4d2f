/*
 * Exercises the functions that turn office compliance data and form input into what the screens
 * show or send. They are called directly with plain values, with no backend or widgets. The
 * current time and the company clock are passed in where a result depends on them, which keeps the
 * expected texts fixed. The tests go from reporting periods and dashboard texts through record
 * search and tile filters to the upload form, its recipient list and the document report lines.
 */
#include <gtest/gtest.h>

#include "documents/office_compliance_presentation.h"
#include "time/company_clock.h"

namespace office_compliance_presentation_test {

namespace OCP = OfficeCompliancePresentation;
using platform::DateTime;

// One reporting period with its expected bounds, written as UTC text with milliseconds. An empty
// zone stands for a company that has none set.
struct PeriodCase
{
    const char *name;
    CompliancePeriodPreset period;
    std::optional<QString> zone;
    DateTime now;
    const char *start;
    const char *end;
};

TEST(OfficeCompliancePresentation, PeriodsRunInCompanyTimeAcrossMonthsAndClockChanges)
{
    // Running periods end at now, while the previous month ends where the current one starts. In
    // London summer time a month starts at 23:00 UTC the day before, so June runs from 31 May
    // 23:00 to 30 June 23:00. The last 7 days go back 7 times 24 hours from today's local
    // midnight: on 2 April that midnight is 1 April 23:00 UTC, which gives 25 March 23:00 UTC,
    // across the clock change.
    const PeriodCase cases[] = {
        {"previous month in January", CompliancePeriodPreset::previousMonth,
         QStringLiteral("Europe/London"), DateTime::utc(2027, 1, 14, 10),
         "2026-12-01T00:00:00.000Z", "2027-01-01T00:00:00.000Z"},
        {"previous month in summer time", CompliancePeriodPreset::previousMonth,
         QStringLiteral("Europe/London"), DateTime::utc(2026, 7, 14, 10),
         "2026-05-31T23:00:00.000Z", "2026-06-30T23:00:00.000Z"},
        {"last 7 days across spring forward", CompliancePeriodPreset::last7Days,
         QStringLiteral("Europe/London"), DateTime::utc(2026, 4, 2, 9, 30),
         "2026-03-25T23:00:00.000Z", "2026-04-02T09:30:00.000Z"},
        {"last 7 days across autumn back", CompliancePeriodPreset::last7Days,
         QStringLiteral("Europe/London"), DateTime::utc(2026, 10, 29, 9, 30),
         "2026-10-22T00:00:00.000Z", "2026-10-29T09:30:00.000Z"},
        {"last 7 days with no zone is London", CompliancePeriodPreset::last7Days, std::nullopt,
         DateTime::utc(2026, 4, 2, 9, 30), "2026-03-25T23:00:00.000Z", "2026-04-02T09:30:00.000Z"},
        {"today from local midnight", CompliancePeriodPreset::today,
         QStringLiteral("Europe/London"), DateTime::utc(2026, 6, 10, 12),
         "2026-06-09T23:00:00.000Z", "2026-06-10T12:00:00.000Z"},
        {"current month", CompliancePeriodPreset::currentMonth, QStringLiteral("UTC"),
         DateTime::utc(2026, 6, 10, 12), "2026-06-01T00:00:00.000Z", "2026-06-10T12:00:00.000Z"},
        {"last 30 days", CompliancePeriodPreset::last30Days, QStringLiteral("UTC"),
         DateTime::utc(2026, 6, 10, 12), "2026-05-11T00:00:00.000Z", "2026-06-10T12:00:00.000Z"},
    };
    for (const PeriodCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is built for each case, so the case without a zone also tests the fallback to
        // London.
        const OfficeCompliancePeriodRange range
            = OCP::periodRange(c.period, CompanyClock::forTimezone(c.zone), c.now);
        EXPECT_EQ(range.start.toUtcIsoString().toStdString(), c.start);
        EXPECT_EQ(range.end.toUtcIsoString().toStdString(), c.end);
    }
    // On the London wall clock the spring start is 23:00 the day before and the autumn one 01:00.
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const OfficeCompliancePeriodRange autumn = OCP::periodRange(
        CompliancePeriodPreset::last7Days, london, DateTime::utc(2026, 10, 29, 9, 30));
    // 29 October starts at 00:00 UTC, and 168 hours earlier is 00:00 UTC on the 22nd, when London
    // was still an hour ahead. Stepping back by calendar days instead would give hour 0 here.
    EXPECT_EQ(london.toLocal(autumn.start).hour(), 1);
    EXPECT_EQ(london.toLocal(autumn.start).day(), 22);
}

// Zero counts as positive and gets a plus sign. A missing trend gives no text at all, so the
// caller can tell it from a trend of 0.0.
TEST(OfficeCompliancePresentation, TrendShowsItsSignWithOneDecimalAndNothingWithoutOne)
{
    EXPECT_EQ(OCP::trendText(0.0), QStringLiteral("+0.0"));
    EXPECT_EQ(OCP::trendText(2.345), QStringLiteral("+2.3"));
    EXPECT_EQ(OCP::trendText(-1.24), QStringLiteral("-1.2"));
    EXPECT_EQ(OCP::trendText(std::nullopt), std::nullopt);
}

TEST(OfficeCompliancePresentation, CategoryViewsFindTheFirstScoreOrSayTheCategoryIsNotIncluded)
{
    ComplianceDashboardOverview overview;
    // The same category appears twice on purpose: the first entry wins and nothing is merged or
    // averaged. Its score of 81.6 also shows that the percentage is rounded to 82, not cut to 81.
    overview.categoryScores = {{ComplianceCategoryKey::documents, 81.6, QStringLiteral("first")},
                               {ComplianceCategoryKey::documents, 12, QStringLiteral("second")}};
    const std::optional<ComplianceCategoryScore> found
        = OCP::categoryScore(overview, ComplianceCategoryKey::documents);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->explanation, QStringLiteral("first"));
    EXPECT_EQ(OCP::percentText(found->score), QStringLiteral("82%"));
    // A category without an entry gives an empty result, not a score of 0; the text below is what
    // describes that state.
    EXPECT_FALSE(OCP::categoryScore(overview, ComplianceCategoryKey::maintenance).has_value());
    EXPECT_EQ(OCP::notIncludedText(ComplianceCategoryKey::maintenance),
              QStringLiteral("Maintenance & PMI is not included (module disabled or no data)."));
    // A view can stand for one category, as here, or for none, as the alerts view does, so callers
    // must handle the empty result.
    EXPECT_EQ(OCP::viewCategory(OfficeComplianceView::plimsorras),
              ComplianceCategoryKey::plimsorra);
    EXPECT_EQ(OCP::viewCategory(OfficeComplianceView::alerts), std::nullopt);
    EXPECT_EQ(OCP::views().size(), 10);
}

TEST(OfficeCompliancePresentation, LastCalculatedIsUtcIsoWithMicrosecondsAndTheStaleMark)
{
    ComplianceDashboardFreshness freshness;
    // The last two arguments are 120 milliseconds and 450 microseconds, shown together as .120450.
    freshness.calculatedAt = DateTime::utc(2026, 12, 16, 8, 5, 7, 120, 450);
    freshness.stale = true;
    EXPECT_EQ(OCP::lastCalculatedText(freshness),
              QStringLiteral("2026-12-16T08:05:07.120450Z (stale)"));
    // With no microseconds the fraction shrinks to three digits, so the text has no fixed length.
    freshness.calculatedAt = DateTime::utc(2026, 12, 16, 8, 5, 7, 120);
    freshness.stale = false;
    EXPECT_EQ(OCP::lastCalculatedText(freshness), QStringLiteral("2026-12-16T08:05:07.120Z"));
}

// Builds a record with just the fields the search looks at, plus the id that identifies it in the
// results. The optional texts are taken by value and moved into the record.
DriverComplianceRecord complianceRecordOf(const char *id, const char *driver,
                                          std::optional<QString> reference,
                                          std::optional<QString> typeName)
{
    DriverComplianceRecord record;
    record.id = QString::fromLatin1(id);
    record.driverId = QString::fromLatin1(driver);
    record.referenceNumber = std::move(reference);
    record.complianceTypeName = std::move(typeName);
    return record;
}

// The search text is trimmed first, so blanks alone show everything. Case is ignored in both
// directions: "cpc-771" finds CPC-77120 and "DTC" finds dtc-0049. A record without a reference or
// type name can still match on its other fields, and the results keep the order of the input.
TEST(OfficeCompliancePresentation, VisibleRecordsMatchDriverReferenceOrTypeIgnoringCaseAndBlanks)
{
    const QList<DriverComplianceRecord> records{
        complianceRecordOf("r1", "driver-ALPHA", QStringLiteral("CPC-77120"), std::nullopt),
        complianceRecordOf("r2", "driver-beta", std::nullopt, QStringLiteral("Driving licence")),
        complianceRecordOf("r3", "driver-gamma", QStringLiteral("dtc-0049"), std::nullopt),
    };
    const struct
    {
        const char *search;
        QStringList ids;
    } cases[] = {
        {"", {"r1", "r2", "r3"}},
        {"   ", {"r1", "r2", "r3"}},
        {" alpha ", {"r1"}},
        {"cpc-771", {"r1"}},
        {"DTC", {"r3"}},
        {"licence", {"r2"}},
        {"driver-", {"r1", "r2", "r3"}},
        {"nobody", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.search);
        QStringList ids;
        for (const DriverComplianceRecord &record :
             OCP::visibleRecords(records, QString::fromLatin1(c.search)))
            ids.append(record.id);
        EXPECT_EQ(ids, c.ids);
    }
}

// The first argument is the current filter and the second the tapped tile. Tapping the current one
// returns to all, and tapping a different one switches straight over without passing through all.
TEST(OfficeCompliancePresentation, TappingTheSelectedTileAgainClearsTheFilter)
{
    EXPECT_EQ(OCP::toggledFilter(OfficeComplianceFilter::all, OfficeComplianceFilter::expired),
              OfficeComplianceFilter::expired);
    EXPECT_EQ(OCP::toggledFilter(OfficeComplianceFilter::expired, OfficeComplianceFilter::expired),
              OfficeComplianceFilter::all);
    EXPECT_EQ(OCP::toggledFilter(OfficeComplianceFilter::expired, OfficeComplianceFilter::missing),
              OfficeComplianceFilter::missing);
    // "All" has no status of its own, so the empty result means no restriction by status.
    EXPECT_EQ(OCP::filterStatus(OfficeComplianceFilter::all), std::nullopt);
    EXPECT_EQ(OCP::filterStatus(OfficeComplianceFilter::awaitingVerification),
              ComplianceRecordStatus::awaitingVerification);
}

// Values that pass the upload check while still needing tidying: a padded title, and a description
// and category of blanks only. The publishing time is local so that the conversion to UTC can be
// observed. The scope is left at its default, and a test that needs selected drivers sets it.
OfficeDocumentUploadValues completeUploadValues()
{
    OfficeDocumentUploadValues values;
    values.title = QStringLiteral("  Winter policy  ");
    values.description = QStringLiteral("   ");
    values.category = QStringLiteral("   ");
    values.file = PickedDocumentFile{QByteArray("%PDF"), QStringLiteral("winter.pdf"),
                                     QStringLiteral("application/pdf")};
    values.publishedAt = DateTime::local(2026, 12, 16, 9, 30);
    return values;
}

TEST(OfficeCompliancePresentation, UploadChecksTitleThenFileThenRecipientsInThatOrder)
{
    // Starts with title, file and recipients all lacking, so each message shows which check comes
    // first; putting one right brings up the next.
    OfficeDocumentUploadValues blank;
    blank.title = QStringLiteral("   ");
    blank.scope = DocumentAssignmentScope::selectedDrivers;
    EXPECT_EQ(OCP::uploadRefusal(blank), QStringLiteral("Enter a document title."));
    blank.title = QStringLiteral("Policy");
    EXPECT_EQ(OCP::uploadRefusal(blank), QStringLiteral("Choose a file to upload."));
    // A file with an empty type is refused with the same message as no file, even though it has
    // content and a name.
    blank.file = PickedDocumentFile{QByteArray("x"), QStringLiteral("a.pdf"), QString()};
    EXPECT_EQ(OCP::uploadRefusal(blank), QStringLiteral("Choose a file to upload."));
    OfficeDocumentUploadValues values = completeUploadValues();
    values.scope = DocumentAssignmentScope::selectedDrivers;
    EXPECT_EQ(OCP::uploadRefusal(values), QStringLiteral("Select at least one active driver."));
    values.selectedDriverIds = {QStringLiteral("d2")};
    EXPECT_EQ(OCP::uploadRefusal(values), std::nullopt);
    // With the scope set to all drivers an empty selection is fine; only the selected-drivers
    // scope asks for recipients.
    values.scope = DocumentAssignmentScope::allDrivers;
    values.selectedDriverIds.clear();
    EXPECT_EQ(OCP::uploadRefusal(values), std::nullopt);
}

// Blank texts are not treated alike: a blank description becomes no description, while a blank
// category becomes an empty text. The driver ids keep the order of selection (d3, d1, d2) and are
// not sorted.
TEST(OfficeCompliancePresentation, TheUploadRequestTrimsKeepsABlankCategoryAndTheSelectionOrder)
{
    OfficeDocumentUploadValues values = completeUploadValues();
    values.selectedDriverIds = {QStringLiteral("d3"), QStringLiteral("d1"), QStringLiteral("d2")};
    values.replaceFamilyId = QStringLiteral("family-1");
    values.expiresAt = DateTime::local(2027, 1, 31);
    const DocumentUploadRequest request = OCP::uploadRequest(values);
    EXPECT_EQ(request.title, QStringLiteral("Winter policy"));
    EXPECT_EQ(request.description, std::nullopt);
    EXPECT_EQ(request.category, QString());
    EXPECT_EQ(request.fileName, QStringLiteral("winter.pdf"));
    EXPECT_EQ(request.driverIds,
              QStringList({QStringLiteral("d3"), QStringLiteral("d1"), QStringLiteral("d2")}));
    EXPECT_EQ(request.familyId, QStringLiteral("family-1"));
    // The local time must be converted, not merely relabelled: the request holds UTC, yet it still
    // has to be the same moment as the value entered.
    EXPECT_TRUE(request.publishedAt.isUtc());
    EXPECT_TRUE(request.publishedAt.isAtSameMomentAs(values.publishedAt));
    ASSERT_TRUE(request.expiresAt.has_value());
    EXPECT_TRUE(request.expiresAt->isUtc());
    // The form values never set this, so it comes from the default: acknowledgement is asked for
    // unless it is turned off.
    EXPECT_TRUE(request.requiresAcknowledgement);
}

// The email has a default because it matters only to the case showing that the search does not
// look at it.
AppUser selectDriverOf(const char *id, const char *name, bool active,
                       const char *email = "driver@example.test")
{
    AppUser user;
    user.id = QString::fromLatin1(id);
    user.displayName = QString::fromLatin1(name);
    user.email = QString::fromLatin1(email);
    user.isActive = active;
    return user;
}

// Inactive drivers are removed whatever the search says, so "ben" finds nobody. "zed" occurs only
// in an email address and finds nobody either. "  HAR " is trimmed and matches inside both Harris
// and Hart.
TEST(OfficeCompliancePresentation, TheRecipientListShowsActiveDriversByNameOnly)
{
    const QList<AppUser> drivers{selectDriverOf("d1", "Amy Harris", true, "amy@depot.test"),
                                 selectDriverOf("d2", "Ben Okafor", false),
                                 selectDriverOf("d3", "Cara Hart", true, "zed@depot.test")};
    // Reduces a shown list to its ids through selectAllShown, so the comparisons below test the
    // filter and "select all" together.
    const auto ids = [](const QList<AppUser> &shown) { return OCP::selectAllShown(shown); };
    EXPECT_EQ(ids(OCP::filteredDrivers(drivers, QString())),
              QStringList({QStringLiteral("d1"), QStringLiteral("d3")}));
    EXPECT_EQ(ids(OCP::filteredDrivers(drivers, QStringLiteral("  HAR "))),
              QStringList({QStringLiteral("d1"), QStringLiteral("d3")}));
    EXPECT_EQ(ids(OCP::filteredDrivers(drivers, QStringLiteral("ben"))), QStringList());
    EXPECT_EQ(ids(OCP::filteredDrivers(drivers, QStringLiteral("zed"))), QStringList());
    // "Select all" keeps exactly what is shown: a driver chosen before but hidden drops out.
    const QStringList before{QStringLiteral("d1"), QStringLiteral("d3")};
    // Clearing a driver removes the id and leaves the rest in order; choosing one appends it at
    // the end, which is the order the upload request later keeps.
    EXPECT_EQ(OCP::toggledSelection(before, QStringLiteral("d1"), false),
              QStringList({QStringLiteral("d3")}));
    EXPECT_EQ(OCP::toggledSelection({QStringLiteral("d3")}, QStringLiteral("d1"), true),
              QStringList({QStringLiteral("d3"), QStringLiteral("d1")}));
    // With the list narrowed to Cara, selecting all gives d3 alone; d1 from the earlier selection
    // is not carried over.
    EXPECT_EQ(ids(OCP::filteredDrivers(drivers, QStringLiteral("cara"))),
              QStringList({QStringLiteral("d3")}));
}

TEST(OfficeCompliancePresentation, RecipientLinesAddTheAcknowledgementTimeOnlyWhenThereIsOne)
{
    DocumentRecipientStatus waiting;
    waiting.driverName = QStringLiteral("Amy");
    waiting.status = DriverDocumentStatus::viewed;
    EXPECT_EQ(OCP::recipientStatusLine(waiting), QStringLiteral("Viewed"));
    DocumentRecipientStatus acknowledged = waiting;
    acknowledged.status = DriverDocumentStatus::acknowledged;
    // The time is shown as the value carries it, with a space instead of a T and no zone mark. 12
    // milliseconds and 300 microseconds become .012300, with the leading zero kept.
    acknowledged.acknowledgedAt = DateTime::local(2026, 12, 10, 7, 46, 5, 12, 300);
    EXPECT_EQ(OCP::recipientStatusLine(acknowledged),
              QStringLiteral("Acknowledged · Ack 2026-12-10 07:46:05.012300"));
    // A report with nothing filled in still prints its five counts as zeros, so no part of the
    // line is dropped when a count is empty.
    DocumentFamilyReport report;
    EXPECT_EQ(OCP::reportCountsLine(report),
              QStringLiteral("Assigned 0 · Viewed 0 · Acknowledged 0 · Outstanding 0 · Expired 0"));
    CompanyDocument document;
    document.title = QStringLiteral("Yard map");
    // The title is put between quotation marks as it stands, and the wording tells the user that
    // archiving hides the document from drivers but keeps its history.
    EXPECT_EQ(OCP::archiveQuestion(document),
              QStringLiteral("Archive \"Yard map\"? Drivers will no longer see it, but history is "
                             "retained."));
}

} // namespace office_compliance_presentation_test
