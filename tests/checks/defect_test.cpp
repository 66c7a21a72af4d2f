/*
 * Covers the defect code that needs no backend: reading stored texts into enum values, building a
 * photo's path, the upload and status rules, and turning database rows into objects. Unknown or
 * absent optional values fall back to a default, whereas a missing key id raises an error, and the
 * row tests pin both sides. The row test with fallbacks fixes the shared clock, because a defect
 * without a report time takes the current one, and resets it at the end.
 */
#include <gtest/gtest.h>

#include "checks/defect_lifecycle.h"
#include "checks/defect_rows.h"
#include "platform/time/clock.h"
#include "support/expect_error.h"

namespace defect_test {

namespace {

using namespace SupabaseRowMappers;

TEST(Defect, WireTextsIncludingOlderOnesReadAsTheirValues)
{
    // An older "dangerous" reads as critical. Matching is case-sensitive, so "Critical" is unknown
    // and falls back to minor, as an absent value does.
    EXPECT_EQ(defectSeverityFromString(QStringLiteral("dangerous")), DefectSeverity::critical);
    EXPECT_EQ(defectSeverityFromString(QStringLiteral("Critical")), DefectSeverity::minor);
    EXPECT_EQ(defectSeverityFromString(std::nullopt), DefectSeverity::minor);
    struct StatusCase
    {
        const char *text;
        DefectStatus status;
    };
    // Both "in_repair" and "inProgress" mean work in progress, but "in_progress" is not a known
    // spelling and falls back to open. The older "resolved" reads as repaired.
    const StatusCase statuses[]
        = {{"in_repair", DefectStatus::inProgress}, {"inProgress", DefectStatus::inProgress},
           {"in_progress", DefectStatus::open},     {"resolved", DefectStatus::repaired},
           {"reported", DefectStatus::open},        {"awaitingParts", DefectStatus::awaitingParts}};
    for (const StatusCase &c : statuses) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(defectStatusFromString(QString::fromLatin1(c.text)), c.status);
    }
    // Event types are read in snake case and in camel case. An unknown type becomes a note, so a
    // history with a newer event type can still be read.
    EXPECT_EQ(defectEventTypeFromString(QStringLiteral("note_added")), DefectEventType::noteAdded);
    EXPECT_EQ(defectEventTypeFromString(QStringLiteral("vehicleStatusChanged")),
              DefectEventType::vehicleStatusChanged);
    EXPECT_EQ(defectEventTypeFromString(QStringLiteral("created")), DefectEventType::created);
    EXPECT_EQ(defectEventTypeFromString(QStringLiteral("exploded")), DefectEventType::noteAdded);
}

TEST(Defect, PhotosLiveUnderTheDefectAndFailuresShowTheirMessageAlone)
{
    EXPECT_EQ(DefectAttachment::supabasePathFor(QStringLiteral("c1"), QStringLiteral("d1"),
                                                QStringLiteral("photo_0.jpg")),
              QStringLiteral("c1/defects/d1/photo_0.jpg"));
    const DefectException failure(QStringLiteral("Maximum of 5 photos per defect."));
    // message() is the bare sentence for the user; textForm() puts the exception's name in front.
    EXPECT_EQ(failure.message(), QStringLiteral("Maximum of 5 photos per defect."));
    EXPECT_EQ(failure.textForm(),
              QStringLiteral("DefectException: Maximum of 5 photos per defect."));
}

TEST(DefectLifecycle, PhotosMustHoldBytesStayWithinTenMegabytesAndBeImages)
{
    EXPECT_EQ(DefectLifecycle::photoUploadError(0, QStringLiteral("image/jpeg")),
              QStringLiteral("Photo data is empty."));
    EXPECT_EQ(DefectLifecycle::photoUploadError(10'485'761, QStringLiteral("image/jpeg")),
              QStringLiteral("Photo exceeds the 10 MB limit."));
    // No error comes back here: the size is exactly the limit, and the type is compared without
    // its outer spaces and in any case.
    EXPECT_FALSE(DefectLifecycle::photoUploadError(10'485'760, QStringLiteral(" IMAGE/HEIC ")));
    EXPECT_EQ(
        DefectLifecycle::photoUploadError(5, QStringLiteral("application/pdf")),
        QStringLiteral("Unsupported photo type \"application/pdf\". Use JPEG, PNG, or WebP."));
}

// Moving to the same status is allowed, even for closed. A closed defect can go back to open, but
// a verified one cannot, and an open one cannot skip the repair and become verified.
TEST(DefectLifecycle, OnlyWorkInHandLeadsToVerifiedAndClosedReopensThroughFewPaths)
{
    EXPECT_TRUE(DefectLifecycle::canTransition(DefectStatus::closed, DefectStatus::closed));
    EXPECT_TRUE(DefectLifecycle::canTransition(DefectStatus::repaired, DefectStatus::verified));
    EXPECT_FALSE(DefectLifecycle::canTransition(DefectStatus::open, DefectStatus::verified));
    EXPECT_TRUE(DefectLifecycle::canTransition(DefectStatus::closed, DefectStatus::open));
    EXPECT_FALSE(DefectLifecycle::canTransition(DefectStatus::verified, DefectStatus::open));
}

TEST(DefectRows, ReadColumnsWithTheirFallbacks)
{
    const platform::DateTime now = *platform::DateTime::parseIso8601("2026-12-15T12:00:00Z");
    // The clock is shared by the whole process, so it must be reset below or later tests would run
    // at this fixed time. A failed EXPECT does not end the test, so the reset is still reached.
    platform::Clock::setFixedNow(now);
    // The row mixes awkward input: older texts for status and severity, a null vehicle status that
    // becomes available, a driver id stored as the number 42 that becomes the text "42", and no
    // report time.
    const Defect defect = defectFromRow(Json{{"id", "d1"},
                                             {"company_id", "c1"},
                                             {"vehicle_id", "v1"},
                                             {"status", "in_repair"},
                                             {"severity", "dangerous"},
                                             {"vehicle_status", nullptr},
                                             {"reported_by_driver_id", 42},
                                             {"target_resolution_date", "2026-12-20"}});
    EXPECT_EQ(defect.status, DefectStatus::inProgress);
    EXPECT_EQ(defect.severity, DefectSeverity::critical);
    EXPECT_EQ(defect.vehicleStatus, VehicleOperationalStatus::available);
    EXPECT_EQ(defect.reportedByDriverId, QStringLiteral("42"));
    EXPECT_EQ(defect.reportedAt, now);
    EXPECT_TRUE(defect.targetResolutionDate.has_value());

    // With nothing but its ids, an attachment is taken to be a JPEG, has an empty file name and
    // carries no link.
    const DefectAttachment attachment
        = defectAttachmentFromRow(Json{{"id", "a1"}, {"company_id", "c1"}, {"defect_id", "d1"}});
    EXPECT_EQ(attachment.contentType, QStringLiteral("image/jpeg"));
    EXPECT_TRUE(attachment.fileName.isEmpty());
    EXPECT_FALSE(attachment.signedUrl.has_value());

    EXPECT_EQ(defectEventFromRow(Json{{"id", "e1"},
                                      {"company_id", "c1"},
                                      {"defect_id", "d1"},
                                      {"type", "vehicle_status_changed"}})
                  .type,
              DefectEventType::vehicleStatusChanged);
    platform::Clock::reset();
}

// An empty id counts as missing, just like an absent column. The sentence names all three required
// ids of the row type, whichever of them is missing.
TEST(DefectRows, MissingIdsFailWithTheirSentence)
{
    testsupport::expectStateError(
        [] {
            defectFromRow(Json{{"id", ""}, {"company_id", "c1"}, {"vehicle_id", "v1"}});
        },
        "Defect id/company_id/vehicle_id is missing.");
    testsupport::expectStateError(
        [] {
            defectEventFromRow(Json{{"id", "e1"}, {"company_id", "c1"}});
        },
        "DefectEvent id/company_id/defect_id is missing.");
    testsupport::expectStateError(
        [] {
            defectAttachmentFromRow(Json{{"company_id", "c1"}, {"defect_id", "d1"}});
        },
        "DefectAttachment id/company_id/defect_id is missing.");
}

} // namespace

} // namespace defect_test
