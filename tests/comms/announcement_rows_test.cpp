/*
 * Checks how JSON rows become announcement models and how a driver's summary is counted from a
 * list, with no backend and nobody signed in. The constant rows are valid as they stand; a test
 * derives its own variant by setting or removing single keys on a copy and hands it to a reader.
 * What the tests pin down is how each bad value is treated: some fall back to a default, some are
 * left unset, and others fail with a type, format or state error.
 */
#include <functional>
#include <gtest/gtest.h>

#include "comms/announcement_rows.h"
#include "platform/errors/errors.h"
#include "support/expect_error.h"
#include "support/json_rows.h"

namespace {

using testsupport::with;
using testsupport::without;

// Carries no optional key. The test of a minimal announcement relies on that, so a key added here
// would change what it proves.
const Json kAnnouncementRow{{"id", "a-1"},
                            {"company_id", "c-1"},
                            {"category_id", "cat-1"},
                            {"created_by", "u-1"},
                            {"created_at", "2026-12-01T08:00:00Z"},
                            {"updated_at", "2026-12-02T08:00:00Z"}};

// Has neither a severity nor an acknowledgement flag, so that the version test can see what their
// absence gives.
const Json kVersionRow{{"id", "v-1"},
                       {"company_id", "c-1"},
                       {"announcement_id", "a-1"},
                       {"version_number", 1},
                       {"title", "Yard closed"},
                       {"body", "Use the north gate."},
                       {"created_by", "u-1"},
                       {"created_at", "2026-12-01T08:00:00Z"}};

// Has to stay below the two rows it copies. Globals in one file are initialised in the order they
// are defined, so further up it would copy rows that are not built yet.
const Json kDetail{{"announcement", kAnnouncementRow}, {"current_version", kVersionRow}};

// Case and spaces count: Critical and a leading space before urgent both read as info. Unknown
// text raises no error, so the result alone does not tell it apart from a genuine first value.
TEST(AnnouncementEnums, ParsingComparesTheExactWireTextAndFallsBackToTheFirstValue)
{
    const struct
    {
        const char *text;
        AnnouncementSeverity severity;
    } severities[]
        = {{"important", AnnouncementSeverity::important}, {"urgent", AnnouncementSeverity::urgent},
           {"critical", AnnouncementSeverity::critical},   {"Critical", AnnouncementSeverity::info},
           {" urgent", AnnouncementSeverity::info},        {"info", AnnouncementSeverity::info}};
    for (const auto &c : severities) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(announcementSeverityFromString(c.text), c.severity);
    }
    EXPECT_EQ(announcementRecipientScopeTypeFromString("selected_depots"),
              AnnouncementRecipientScopeType::selectedDepots);
    EXPECT_EQ(announcementRecipientScopeTypeFromString("everyone"),
              AnnouncementRecipientScopeType::allActiveDrivers);
    EXPECT_EQ(announcementPublicationStatusFromString("archived"),
              AnnouncementPublicationStatus::archived);
    // With a capital letter the text is unknown and falls back to draft, so it can't pass for a
    // published announcement.
    EXPECT_EQ(announcementPublicationStatusFromString("Published"),
              AnnouncementPublicationStatus::draft);
    EXPECT_EQ(driverAnnouncementReadStateFromString("acknowledged"),
              DriverAnnouncementReadState::acknowledged);
    EXPECT_EQ(driverAnnouncementReadStateFromString("seen"), DriverAnnouncementReadState::unread);
}

// Absent flags read as false and an absent status as draft, but absent severity, scope, read state
// and version number stay unset, so a caller can tell that they were not sent.
TEST(AnnouncementRows, AMinimalAnnouncementIsADraftWithoutSeverityOrReadState)
{
    const Announcement a = SupabaseRowMappers::announcementFromRow(kAnnouncementRow);
    EXPECT_EQ(a.id, "a-1");
    EXPECT_EQ(a.status, AnnouncementPublicationStatus::draft);
    EXPECT_FALSE(a.requiresAcknowledgement);
    EXPECT_FALSE(a.hasAttachment);
    EXPECT_FALSE(a.severity.has_value());
    EXPECT_FALSE(a.recipientScopeType.has_value());
    EXPECT_FALSE(a.driverReadState.has_value());
    EXPECT_FALSE(a.currentVersionNumber.has_value());
    EXPECT_EQ(a.updatedAt, platform::DateTime::utc(2026, 12, 2, 8));

    // Each with() adds one key to the row inside it. Urgent is present but unknown, so the
    // severity becomes info and is no longer unset. The publish time can't be parsed and is
    // dropped without an error, because it is optional.
    const Announcement listed = SupabaseRowMappers::announcementFromRow(
        with(with(with(kAnnouncementRow, "severity", "Urgent"), "driver_read_state", "read"),
             "publish_at", "whenever"));
    EXPECT_EQ(listed.severity, AnnouncementSeverity::info);
    EXPECT_EQ(listed.driverReadState, DriverAnnouncementReadState::read);
    EXPECT_FALSE(listed.publishAt.has_value());
}

TEST(AnnouncementRows, AVersionWithoutSeverityIsInfo)
{
    // The number is cut off and not rounded: 2.9 becomes version 2.
    const AnnouncementVersion v
        = SupabaseRowMappers::announcementVersionFromRow(with(kVersionRow, "version_number", 2.9));
    // Differs from the announcement reader, which leaves a missing severity unset.
    EXPECT_EQ(v.severity, AnnouncementSeverity::info);
    EXPECT_EQ(v.versionNumber, 2);
    // The flag is optional on a version, while on an announcement a missing flag simply reads as
    // false.
    EXPECT_FALSE(v.requiresAcknowledgement.has_value());
    EXPECT_FALSE(v.isCurrent);
}

TEST(AnnouncementRows, RequiredOrWronglyTypedKeysFailTheReader)
{
    const struct
    {
        const char *name;
        // Wrapping each call lets one table hold calls to different readers. The result is
        // dropped, since only the exception matters.
        std::function<void()> read;
    } cases[] = {
        {"announcement without created_by",
         [] { SupabaseRowMappers::announcementFromRow(without(kAnnouncementRow, "created_by")); }},
        {"acknowledgement flag as text",
         [] {
             // Text is not converted to a flag, even when it spells one.
             SupabaseRowMappers::announcementFromRow(
                 with(kAnnouncementRow, "requires_acknowledgement", "true"));
         }},
        {"id as a number",
         [] { SupabaseRowMappers::announcementFromRow(with(kAnnouncementRow, "id", 7)); }},
        {"version without a number",
         [] {
             SupabaseRowMappers::announcementVersionFromRow(without(kVersionRow, "version_number"));
         }},
        {"version with a null body",
         [] {
             // For a required text a null is as bad as a missing key.
             SupabaseRowMappers::announcementVersionFromRow(with(kVersionRow, "body", nullptr));
         }},
        {"category display order as text",
         [] {
             // The other keys are filled in correctly, so the quoted 2 is what makes this row
             // fail.
             SupabaseRowMappers::announcementCategoryFromRow(
                 Json{{"id", "cat-1"},
                      {"company_id", "c-1"},
                      {"category_key", "safety"},
                      {"name", "Safety"},
                      {"display_order", "2"},
                      {"created_at", "2026-12-01T08:00:00Z"},
                      {"updated_at", "2026-12-01T08:00:00Z"}});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.read(), platform::TypeError);
    }
    // Stands outside the table because the error differs: the value is text, as it should be, but
    // it is not a date. A required date fails here, where the optional publish time above was only
    // dropped.
    EXPECT_THROW(SupabaseRowMappers::announcementFromRow(
                     with(kAnnouncementRow, "created_at", "first of December")),
                 platform::FormatError);
}

TEST(AnnouncementRows, ADetailWithoutScopeGoesToAllActiveDriversWithoutAttachment)
{
    // Three ways of saying that there is no attachment: a JSON null, an empty object, and a string
    // holding the four letters null. The trace uses dump(), which prints the string in quotes and
    // so keeps the first and last apart.
    for (const Json &attachment : {Json(), Json::object(), Json("null")}) {
        SCOPED_TRACE(attachment.dump());
        const AnnouncementDetail detail = SupabaseRowMappers::announcementDetailFromRow(
            with(kDetail, "attachment", attachment));
        // With no scope in the row, the id is taken from the announcement beside it.
        EXPECT_EQ(detail.recipientScope.announcementId, "a-1");
        EXPECT_EQ(detail.recipientScope.scopeType,
                  AnnouncementRecipientScopeType::allActiveDrivers);
        EXPECT_TRUE(detail.recipientScope.driverIds.isEmpty());
        EXPECT_TRUE(detail.recipientScope.depotIds.isEmpty());
        EXPECT_TRUE(detail.recipientScope.shiftIds.isEmpty());
        EXPECT_FALSE(detail.attachment.has_value());
        // The current version is not added to the list of versions when that list is missing.
        EXPECT_TRUE(detail.versions.isEmpty());
        EXPECT_EQ(detail.currentVersion.id, "v-1");
    }
}

TEST(AnnouncementRows, ADetailReadsItsScopeAttachmentAndTheObjectsAmongItsVersions)
{
    // A copy, as the constant is shared by the other tests.
    Json row = kDetail;
    // The numeric id 2 is turned into text here, although a numeric id on the announcement itself
    // is an error. A null list reads as empty, and the absent announcement id is again filled in
    // from the announcement.
    row["recipient_scope"] = Json{{"scope_type", "selected_drivers"},
                                  {"driver_ids", Json::array({"d-1", 2})},
                                  {"depot_ids", nullptr}};
    row["attachment"] = Json{{"id", "f-1"},
                             {"company_id", "c-1"},
                             {"version_id", "v-1"},
                             {"storage_path", "c-1/announcements/f-1.pdf"},
                             {"original_filename", "map.pdf"},
                             {"mime_type", "application/pdf"},
                             {"file_size_bytes", 2048},
                             {"uploaded_at", "2026-12-01T08:05:00Z"}};
    // The 3 is not an object and is passed over, so one version is left of the two elements.
    row["versions"] = Json::array({3, with(kVersionRow, "is_current", true)});
    const AnnouncementDetail detail = SupabaseRowMappers::announcementDetailFromRow(row);
    EXPECT_EQ(detail.recipientScope.announcementId, "a-1");
    EXPECT_EQ(detail.recipientScope.scopeType, AnnouncementRecipientScopeType::selectedDrivers);
    EXPECT_EQ(detail.recipientScope.driverIds, (QStringList{"d-1", "2"}));
    EXPECT_TRUE(detail.recipientScope.depotIds.isEmpty());
    ASSERT_TRUE(detail.attachment.has_value());
    EXPECT_EQ(detail.attachment->fileSizeBytes, 2048);
    ASSERT_EQ(detail.versions.size(), 1);
    EXPECT_TRUE(detail.versions.front().isCurrent);

    // An object in place of the version list is read as no versions at all.
    EXPECT_TRUE(SupabaseRowMappers::announcementDetailFromRow(
                    with(kDetail, "versions", Json{{"v", kVersionRow}}))
                    .versions.isEmpty());
    // The scope's id lists are stricter: a single text where a list belongs is an error, so a
    // malformed audience is not taken for an empty one.
    EXPECT_THROW(SupabaseRowMappers::announcementDetailFromRow(
                     with(kDetail, "recipient_scope", Json{{"shift_ids", "s-1"}})),
                 platform::TypeError);
}

// The sentence tells which part was at fault, so the announcement and the version each need their
// own name in the check.
TEST(AnnouncementRows, AMissingPartOfADetailIsNamedInTheSentence)
{
    testsupport::expectStateError(
        [] { SupabaseRowMappers::announcementDetailFromRow(without(kDetail, "current_version")); },
        "Announcement version was empty. Pull to refresh and try again.");
    testsupport::expectStateError(
        [] {
            SupabaseRowMappers::announcementDetailFromRow(
                with(kDetail, "announcement", Json::array({1, 2})));
        },
        "Announcement had an unexpected list format.");
    // Read by itself, an empty attachment is an error. The detail reader accepts the same empty
    // object as no attachment, so it has to recognise that case before it reads one.
    testsupport::expectStateError(
        [] { SupabaseRowMappers::announcementAttachmentFromRow(Json::object()); },
        "Empty attachment row");
}

TEST(AnnouncementRows, DashboardCountsDefaultAndByMapsTruncate)
{
    // Some counts default to 0, while unread and expiringSoon stay unset, which keeps not sent
    // apart from a count of zero.
    const AnnouncementDashboardSummary empty
        = SupabaseRowMappers::announcementDashboardFromRow(Json::object());
    EXPECT_EQ(empty.published, 0);
    EXPECT_FALSE(empty.unread.has_value());
    EXPECT_FALSE(empty.expiringSoon.has_value());
    EXPECT_TRUE(empty.byDriver.isEmpty());

    // Fractions are cut off, so 1.6 gives 1 and 3.9 gives 3. A list where a map belongs reads as
    // an empty map.
    const AnnouncementDashboardSummary summary
        = SupabaseRowMappers::announcementDashboardFromRow(Json{{"published", 4},
                                                                {"unread", 0},
                                                                {"urgent_active", 1.6},
                                                                {"by_driver", Json{{"d-1", 3.9}}},
                                                                {"by_depot", Json::array({1})}});
    EXPECT_EQ(summary.published, 4);
    // An unset optional does not equal 0, so this also shows that a zero that was sent is kept.
    EXPECT_EQ(summary.unread, 0);
    EXPECT_EQ(summary.urgentActive, 1);
    EXPECT_EQ(summary.byDriver, (QMap<QString, int>{{"d-1", 3}}));
    EXPECT_TRUE(summary.byDepot.isEmpty());

    // Inside a map the counts have to be numbers; the text 2 is not converted.
    EXPECT_THROW(SupabaseRowMappers::announcementDashboardFromRow(
                     Json{{"by_category", Json{{"Safety", "2"}}}}),
                 platform::TypeError);
}

TEST(AnnouncementRows, ReceiptsAndRecipientLinesReadTheirOptionalFields)
{
    // The acknowledgement time is text that does not parse. It is left unset, so the receipt reads
    // as not yet acknowledged and does not fail.
    const AnnouncementReceipt receipt = SupabaseRowMappers::announcementReceiptFromRow(
        Json{{"id", "r-1"},
             {"company_id", "c-1"},
             {"announcement_id", "a-1"},
             {"announcement_version_id", "v-1"},
             {"driver_id", "d-1"},
             {"first_viewed_at", "2026-12-01T09:00:00Z"},
             {"acknowledged_at", "not yet"},
             {"updated_at", "2026-12-01T09:00:00Z"}});
    EXPECT_EQ(receipt.firstViewedAt, platform::DateTime::utc(2026, 12, 1, 9));
    EXPECT_FALSE(receipt.acknowledgedAt.has_value());
    EXPECT_FALSE(receipt.driverName.has_value());

    const AnnouncementRecipientStatusRow line
        = SupabaseRowMappers::announcementRecipientStatusFromRow(
            Json{{"driver_id", "d-1"}, {"driver_name", "Amy Driver"}, {"outstanding", true}});
    // Left out of the row, assigned stays unset, while viewed and acknowledged become false.
    EXPECT_FALSE(line.assigned.has_value());
    EXPECT_FALSE(line.viewed);
    EXPECT_FALSE(line.acknowledged);
    EXPECT_EQ(line.outstanding, true);
}

TEST(DriverAnnouncementSummary, CountsUnreadUrgentAndOutstandingAcknowledgements)
{
    // Sets the id and the three values the counts depend on; the rest stays at its defaults.
    const auto announcement
        = [](const char *id, std::optional<AnnouncementSeverity> severity,
             std::optional<DriverAnnouncementReadState> state, bool acknowledge) {
              Announcement a;
              a.id = QString::fromLatin1(id);
              a.severity = severity;
              a.driverReadState = state;
              a.requiresAcknowledgement = acknowledge;
              return a;
          };
    using S = AnnouncementSeverity;
    using R = DriverAnnouncementReadState;
    // In the mixed list a-1, a-4 and a-5 are unread, which makes 3; a-3 has no read state and does
    // not count. Of those, a-1 is urgent and a-4 critical, so 2 are urgent, as important is not
    // enough. Acknowledgements are outstanding for a-2, although it has been read, and for a-3,
    // which makes 2. The only critical unread id is a-4, since a-2 has been read.
    const struct
    {
        const char *name;
        QList<Announcement> list;
        DriverAnnouncementSummary expected;
    } cases[] = {
        {"one unread critical needing acknowledgement",
         {announcement("a-1", S::critical, R::unread, true)},
         {1, 1, 1, {"a-1"}}},
        {"everything acknowledged",
         {announcement("a-1", S::critical, R::acknowledged, true),
          announcement("a-2", S::info, R::acknowledged, false)},
         {0, 0, 0, {}}},
        {"mixed list",
         {announcement("a-1", S::urgent, R::unread, false),
          announcement("a-2", S::critical, R::read, true),
          announcement("a-3", std::nullopt, std::nullopt, true),
          announcement("a-4", S::critical, R::unread, false),
          announcement("a-5", S::important, R::unread, false)},
         {3, 2, 2, {"a-4"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DriverAnnouncementSummary summary
            = DriverAnnouncementSummary::fromAnnouncements(c.list);
        // Compared field by field, so a failure shows which count is off.
        EXPECT_EQ(summary.unreadCount, c.expected.unreadCount);
        EXPECT_EQ(summary.urgentUnreadCount, c.expected.urgentUnreadCount);
        EXPECT_EQ(summary.acknowledgementOutstandingCount,
                  c.expected.acknowledgementOutstandingCount);
        EXPECT_EQ(summary.criticalUnreadIds, c.expected.criticalUnreadIds);
    }
}

} // namespace
