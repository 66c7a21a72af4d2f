/*
 * Checks the text and the filter choices that drivers see for their documents and compliance
 * records. Small items are built in memory, passed to static presentation functions, and the
 * returned strings and flags are compared with literals, so no backend takes part. The larger
 * tests are tables: a row holds the input and each expected result, and one loop runs the rows
 * with a trace that tells which row failed. The fixture pins the device time zone before each test
 * and resets the clock afterwards, because dates are written in local time and must not depend on
 * the machine running the tests.
 */
#include <QTimeZone>
#include <gtest/gtest.h>

#include "documents/driver_compliance_presentation.h"
#include "documents/driver_documents_presentation.h"
#include "platform/time/clock.h"

namespace driver_documents_presentation_test {

namespace {

using platform::DateTime;
using DocFilter = DriverDocumentFilter;
using DocTexts = DriverDocumentsPresentation;
using Status = DriverDocumentStatus;
using RecordFilter = DriverComplianceFilter;
using RecordTexts = DriverCompliancePresentation;
using RecordStatus = ComplianceRecordStatus;

// The clock's zone is set through static calls and is therefore shared by the whole process. Each
// test using this fixture starts in London time, whatever ran before it.
class DriverInformationRules : public ::testing::Test
{
protected:
    // London covers both cases the date tests need: equal to UTC in January and one hour ahead in
    // June.
    void SetUp() override { platform::Clock::setDeviceTimeZone(QTimeZone("Europe/London")); }
    // Without the reset, the London zone would carry over into whichever test runs next in the
    // same program.
    void TearDown() override { platform::Clock::reset(); }
};

// Fills just the two values that the filters and headlines are tested on. The status sits on the
// item itself and the acknowledgement flag on the document inside it. A test that needs dates, a
// category or a version has to set them itself.
DriverDocumentItem item(Status status, bool requiresAck)
{
    DriverDocumentItem item;
    item.status = status;
    item.document.requiresAcknowledgement = requiresAck;
    return item;
}

// The remaining fields keep their defaults, so reference, expiry and verification have to be added
// by the test that wants them.
DriverComplianceRecord record(RecordStatus status)
{
    DriverComplianceRecord record;
    record.status = status;
    return record;
}

} // namespace

// Each status belongs to exactly one document filter. New and viewed documents share the current
// one, so opening a document does not move it; acknowledging it or letting it expire does.
TEST_F(DriverInformationRules, DocumentFiltersTakeTheirStatuses)
{
    const struct
    {
        Status status;
        // One column per filter, so a row also states where the document must not show up.
        bool current, acknowledged, expired;
    } cases[] = {
        {Status::newDocument, true, false, false},
        {Status::viewed, true, false, false},
        {Status::acknowledged, false, true, false},
        {Status::expired, false, false, true},
    };
    for (const auto &c : cases) {
        // The label becomes a std::string because a trace message must be streamable to a standard
        // stream, which a QString is not.
        SCOPED_TRACE(DocTexts::statusLabel(c.status).toStdString());
        // Acknowledgement is required in all rows, so a viewed document that still waits for it is
        // shown to stay under current.
        const DriverDocumentItem it = item(c.status, true);
        EXPECT_EQ(DocTexts::matches(it, DocFilter::current), c.current);
        EXPECT_EQ(DocTexts::matches(it, DocFilter::acknowledged), c.acknowledged);
        EXPECT_EQ(DocTexts::matches(it, DocFilter::expired), c.expired);
    }
}

// A current document needs attention when it is new or still asks for acknowledgement, and it
// counts once even if both hold: one new asking document beside a plain viewed one gives 1, not 2.
// With nothing needing attention the headline counts the whole list instead, so two plain viewed
// ones give "2 current documents". The subtitle counts only the asking ones, so a new document
// that asks for nothing raises the headline but leaves the subtitle at the tap hint.
TEST_F(DriverInformationRules, DocumentHeadlinesCountWhatNeedsAttention)
{
    // These four items cover the pairs of new or viewed with asking or not asking. Only the plain
    // viewed one needs no attention.
    const DriverDocumentItem fresh = item(Status::newDocument, false);
    const DriverDocumentItem freshAsking = item(Status::newDocument, true);
    const DriverDocumentItem viewedPlain = item(Status::viewed, false);
    const DriverDocumentItem viewedAsking = item(Status::viewed, true);
    const struct
    {
        const char *name;
        DocFilter filter;
        // Loading takes precedence over an empty list. The first two rows differ in this flag
        // alone, yet one expects the loading text and the other "You're all caught up."
        bool loading;
        QList<DriverDocumentItem> items;
        const char *headline;
        const char *subtitle;
        // The empty text depends on the filter alone, which is why the rows for current documents
        // repeat the same sentence even when their list has items.
        const char *empty;
    } cases[] = {
        {"loading",
         DocFilter::current,
         true,
         {},
         "Documents",
         "Loading documents…",
         "No current documents assigned to you."},
        {"current empty",
         DocFilter::current,
         false,
         {},
         "You're all caught up.",
         "Nothing waiting on you right now.",
         "No current documents assigned to you."},
        {"new and plain viewed",
         DocFilter::current,
         false,
         {fresh, viewedPlain},
         "1 document needs attention",
         "Tap a document below to open it.",
         "No current documents assigned to you."},
        {"two plain viewed",
         DocFilter::current,
         false,
         {viewedPlain, viewedPlain},
         "2 current documents",
         "Tap a document below to open it.",
         "No current documents assigned to you."},
        {"one plain viewed",
         DocFilter::current,
         false,
         {viewedPlain},
         "1 current document",
         "Tap a document below to open it.",
         "No current documents assigned to you."},
        {"asking new counts once each",
         DocFilter::current,
         false,
         {freshAsking, viewedPlain},
         "1 document needs attention",
         "1 document requires acknowledgement.",
         "No current documents assigned to you."},
        {"two asking",
         DocFilter::current,
         false,
         {freshAsking, viewedAsking},
         "2 documents need attention",
         "2 documents require acknowledgement.",
         "No current documents assigned to you."},
        {"acknowledged none",
         DocFilter::acknowledged,
         false,
         {},
         "No acknowledged documents yet",
         "Documents you have acknowledged will appear here.",
         "No acknowledged documents yet."},
        {"acknowledged two",
         DocFilter::acknowledged,
         false,
         {item(Status::acknowledged, true), item(Status::acknowledged, true)},
         "2 acknowledged documents",
         "Previously acknowledged company documents.",
         "No acknowledged documents yet."},
        {"expired none",
         DocFilter::expired,
         false,
         {},
         "No expired documents",
         "Expired assignments will appear here.",
         "No expired documents."},
        {"expired one",
         DocFilter::expired,
         false,
         {item(Status::expired, false)},
         "1 expired document",
         "These documents are no longer current.",
         "No expired documents."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The literals are decoded as UTF-8 because some hold an ellipsis character. Read as
        // Latin-1, its three bytes would become three wrong characters and the comparison would
        // fail.
        EXPECT_EQ(DocTexts::overviewHeadline(c.filter, c.items, c.loading),
                  QString::fromUtf8(c.headline));
        EXPECT_EQ(DocTexts::overviewSubtitle(c.filter, c.items, c.loading),
                  QString::fromUtf8(c.subtitle));
        EXPECT_EQ(DocTexts::emptyText(c.filter), QString::fromUtf8(c.empty));
    }
}

// The meta line joins category, version and publish date, and gains an expiry part only when the
// document has an expiry date. The same document is used before and after that date is set to show
// both forms.
TEST_F(DriverInformationRules, DocumentMetaAndDetailTimesAreLocal)
{
    CompanyDocument document;
    document.category = QStringLiteral("Safety");
    document.version = 3;
    // 23:30 UTC is already the next day in London's summer.
    document.publishedAt = DateTime::utc(2026, 6, 10, 23, 30);
    EXPECT_EQ(DocTexts::documentMeta(document),
              QStringLiteral("Safety · v3 · Published 11/06/2026"));
    // A winter date, when London equals UTC: 09:05 UTC stays 09:05 on 5 January, unlike the June
    // date above.
    document.expiresAt = DateTime::utc(2027, 1, 5, 9, 5);
    EXPECT_EQ(DocTexts::documentMeta(document),
              QStringLiteral("Safety · v3 · Published 11/06/2026 · Expires 05/01/2027"));
    // The hour added for summer time carries 23:30 on 10 June over to 00:30 on 11 June, so the day
    // changes along with the time.
    EXPECT_EQ(DocTexts::formatDateTime(document.publishedAt), QStringLiteral("11/06/2026 00:30"));
    // The expiry is optional and may be dereferenced here only because it was assigned above.
    EXPECT_EQ(DocTexts::formatDateTime(*document.expiresAt), QStringLiteral("05/01/2027 09:05"));
}

// Unlike the document filters, these overlap. Records that are expiring soon, missing or awaiting
// verification appear under both current and action. An expired record appears under expired
// alone, not under action, and an archived one appears nowhere.
TEST_F(DriverInformationRules, ComplianceFiltersLeaveArchivedRecordsOut)
{
    const struct
    {
        RecordStatus status;
        bool current, action, expired;
    } cases[] = {
        {RecordStatus::valid, true, false, false},
        {RecordStatus::expiringSoon, true, true, false},
        {RecordStatus::expired, false, false, true},
        {RecordStatus::missing, true, true, false},
        {RecordStatus::awaitingVerification, true, true, false},
        {RecordStatus::archived, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(RecordTexts::statusLabel(c.status).toStdString());
        EXPECT_EQ(RecordTexts::matches(record(c.status), RecordFilter::current), c.current);
        EXPECT_EQ(RecordTexts::matches(record(c.status), RecordFilter::action), c.action);
        EXPECT_EQ(RecordTexts::matches(record(c.status), RecordFilter::expired), c.expired);
    }
}

// Under current, records that are not valid decide the headline: one valid and one expiring record
// give "1 item needs attention", while two valid ones fall back to "2 current records". Under
// action the whole list is counted, record by record and not by distinct status, so soon, missing,
// soon gives 3.
TEST_F(DriverInformationRules, ComplianceHeadlinesCountRecordsThatAreNotValid)
{
    const DriverComplianceRecord valid = record(RecordStatus::valid);
    const DriverComplianceRecord soon = record(RecordStatus::expiringSoon);
    const DriverComplianceRecord missing = record(RecordStatus::missing);
    const struct
    {
        const char *name;
        // The loading row uses the expired filter to show that the loading headline is the page
        // title under that filter too, while the empty text still follows the filter.
        RecordFilter filter;
        bool loading;
        QList<DriverComplianceRecord> records;
        const char *headline;
        const char *subtitle;
        const char *empty;
    } cases[] = {
        {"loading",
         RecordFilter::expired,
         true,
         {},
         "My compliance",
         "Loading records…",
         "No expired compliance records."},
        {"current empty",
         RecordFilter::current,
         false,
         {},
         "You're all caught up.",
         "Nothing waiting on you right now.",
         "No compliance records assigned yet."},
        {"two valid",
         RecordFilter::current,
         false,
         {valid, valid},
         "2 current records",
         "Your assigned compliance records.",
         "No compliance records assigned yet."},
        {"one valid",
         RecordFilter::current,
         false,
         {valid},
         "1 current record",
         "Your assigned compliance records.",
         "No compliance records assigned yet."},
        {"valid and soon",
         RecordFilter::current,
         false,
         {valid, soon},
         "1 item needs attention",
         "1 record needs evidence or will expire soon.",
         "No compliance records assigned yet."},
        {"two needing attention",
         RecordFilter::current,
         false,
         {soon, missing},
         "2 items need attention",
         "2 records need evidence or will expire soon.",
         "No compliance records assigned yet."},
        {"action none",
         RecordFilter::action,
         false,
         {},
         "Nothing needs attention",
         "Expiry, missing evidence and unverified items appear here.",
         "No compliance items need action."},
        {"action three",
         RecordFilter::action,
         false,
         {soon, missing, soon},
         "3 items need attention",
         "These records need evidence or will expire soon.",
         "No compliance items need action."},
        {"expired none",
         RecordFilter::expired,
         false,
         {},
         "No expired records",
         "Expired records will appear here.",
         "No expired compliance records."},
        {"expired one",
         RecordFilter::expired,
         false,
         {record(RecordStatus::expired)},
         "1 expired record",
         "These records are past their expiry date.",
         "No expired compliance records."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Here the loading flag comes before the list. The document functions above take the list
        // first, so a call copied from one to the other needs its arguments reordered.
        EXPECT_EQ(RecordTexts::overviewHeadline(c.filter, c.loading, c.records),
                  QString::fromUtf8(c.headline));
        EXPECT_EQ(RecordTexts::overviewSubtitle(c.filter, c.loading, c.records),
                  QString::fromUtf8(c.subtitle));
        EXPECT_EQ(RecordTexts::emptyText(c.filter), QString::fromUtf8(c.empty));
    }
}

// The meta line is built from whichever of reference, expiry and verification are present, in that
// order. The status label is used only when none of them is. The title is the compliance type's
// name, or "Requirement" when there is none.
TEST_F(DriverInformationRules, ComplianceMetaJoinsWhatIsPresentElseNamesTheStatus)
{
    const struct
    {
        const char *name;
        // A reference can be absent or hold only spaces, and both count as not present. Spaces
        // around a real one are trimmed, so " ABC123 " is shown as "ABC123".
        std::optional<QString> reference;
        std::optional<DateTime> expiry;
        std::optional<DateTime> verified;
        std::optional<QString> typeName;
        const char *title;
        const char *meta;
    } cases[] = {
        {"everything", QStringLiteral(" ABC123 "), DateTime::utc(2026, 3, 5),
         DateTime::utc(2026, 1, 2, 10), QStringLiteral("HGV licence"), "HGV licence",
         "ABC123 · Expires 05/03/2026 · Verified"},
        {"nothing", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Requirement",
         "Missing"},
        {"blank reference", QStringLiteral("  "), std::nullopt, DateTime::utc(2026, 1, 2),
         QStringLiteral("  "), "Requirement", "Verified"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The status is missing in all three rows, yet "Missing" is expected only in the row with
        // no other details. This shows the label to be a fallback and not a regular part of the
        // line.
        DriverComplianceRecord r = record(RecordStatus::missing);
        r.referenceNumber = c.reference;
        r.expiryDate = c.expiry;
        r.verifiedAt = c.verified;
        r.complianceTypeName = c.typeName;
        // A type name of two spaces gives the same "Requirement" title as no name at all.
        EXPECT_EQ(RecordTexts::recordTitle(r), QString::fromUtf8(c.title));
        EXPECT_EQ(RecordTexts::recordMeta(r), QString::fromUtf8(c.meta));
    }
}

} // namespace driver_documents_presentation_test
