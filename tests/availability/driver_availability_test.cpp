/*
 * Checks the availability code that needs no backend: enums read from and written to text, default
 * settings, labels and visibility derived from a status, and the storage path of an attachment.
 * Inputs are built in memory, and the longer tests run a table of cases under SCOPED_TRACE so that
 * a failure names its case. The enum readers checked here do not fail on text they do not know but
 * return a fixed fallback, so a misspelt value passes silently and the choice of fallback matters.
 */
#include "availability/availability_history_entry.h"
#include "availability/availability_type.h"
#include "availability/driver_availability_attachment_paths.h"
#include "availability/driver_availability_request.h"
#include "availability/driver_availability_settings.h"
#include "availability/work_availability_offer.h"
#include "fleet/driver_vehicle_availability.h"

#include <gtest/gtest.h>

using Status = AvailabilityRequestStatus;

TEST(AvailabilityRequestStatus, ReadsExactWireValuesAndOtherwiseDraft)
{
    // Matching is exact: a capital letter, a leading blank or the enumerator's own spelling,
    // recordedByOffice, gives draft. The fallback means that text which is not understood cannot
    // make a request look approved.
    struct Case
    {
        std::optional<QString> text;
        Status want;
    } cases[] = {
        {QStringLiteral("recorded_by_office"), Status::recordedByOffice},
        {QStringLiteral("recordedByOffice"), Status::draft},
        {QStringLiteral("approved"), Status::approved},
        {QStringLiteral("Approved"), Status::draft},
        {QStringLiteral(" submitted"), Status::draft},
        {QStringLiteral("archived"), Status::archived},
        {std::nullopt, Status::draft},
    };
    for (const Case &c : cases) {
        // Absent text needs a name of its own in the trace, or its case would look like one with
        // empty text.
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(availabilityRequestStatusFromString(c.text), c.want);
    }
    // Writing a status and reading it back must give the same status. If the two tables drift
    // apart, say for approved, the reader falls back to draft and this fails. The list is written
    // by hand, so a new status has to be added here as well.
    for (Status status :
         {Status::draft, Status::submitted, Status::approved, Status::rejected, Status::cancelled,
          Status::recordedByOffice, Status::completed, Status::archived}) {
        EXPECT_EQ(availabilityRequestStatusFromString(availabilityRequestStatusWireValue(status)),
                  status);
    }
}

TEST(DriverRotaAvailability, LabelsAndVisibilityFollowTheStatus)
{
    // Only recorded requests look at the type name. "Long-term Sickness" contains the word
    // sickness in another case and is labelled as sickness, while "Sick leave" does not contain
    // the whole word and is labelled as an absence, as is a missing name. Renaming a type can
    // therefore change its label on the rota.
    struct Case
    {
        const char *name;
        Status status;
        std::optional<QString> typeName;
        bool shown;
        QString label;
    } cases[] = {
        {"approved", Status::approved, std::nullopt, true, QStringLiteral("Approved leave")},
        {"submitted", Status::submitted, std::nullopt, true, QStringLiteral("Pending request")},
        {"rejected", Status::rejected, std::nullopt, true, QStringLiteral("Rejected request")},
        {"recorded sickness in any case", Status::recordedByOffice,
         QStringLiteral("Long-term Sickness"), true, QStringLiteral("Recorded sickness")},
        {"recorded sick leave", Status::recordedByOffice, QStringLiteral("Sick leave"), true,
         QStringLiteral("Recorded absence")},
        {"recorded without a type name", Status::recordedByOffice, std::nullopt, true,
         QStringLiteral("Recorded absence")},
        {"draft", Status::draft, std::nullopt, false, QStringLiteral("Draft")},
        {"cancelled", Status::cancelled, std::nullopt, false, QStringLiteral("Cancelled")},
        {"completed", Status::completed, std::nullopt, false, QStringLiteral("Completed")},
        {"archived", Status::archived, std::nullopt, false, QStringLiteral("Archived")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DriverAvailabilityRequest request;
        request.status = c.status;
        request.availabilityTypeName = c.typeName;
        // Visibility and label are separate answers for the same request. The four hidden statuses
        // still have a label, so having one does not mean that the request is shown.
        EXPECT_EQ(driverRotaShowsAvailabilityRequest(request), c.shown);
        EXPECT_EQ(driverRotaAvailabilityEntryLabel(request), c.label);
    }
}

TEST(AvailabilityEnums, OtherTextFallsBackToTheStatedValue)
{
    // "Paid" with a capital is read as not applicable, so a misspelt category does not turn into
    // paid leave.
    EXPECT_EQ(availabilityPayCategoryFromString(QStringLiteral("paid")),
              AvailabilityPayCategory::paid);
    EXPECT_EQ(availabilityPayCategoryFromString(QStringLiteral("unpaid")),
              AvailabilityPayCategory::unpaid);
    EXPECT_EQ(availabilityPayCategoryFromString(QStringLiteral("Paid")),
              AvailabilityPayCategory::notApplicable);
    EXPECT_EQ(availabilityPayCategoryWireValue(AvailabilityPayCategory::notApplicable),
              QStringLiteral("not_applicable"));

    // All three wire values are read exactly. BLOCK_APPROVAL in capitals becomes warningOnly, so a
    // wrongly written setting loosens the rule and does not block approvals.
    EXPECT_EQ(availabilityConflictBehaviourFromString(QStringLiteral("block_approval")),
              AvailabilityConflictBehaviour::blockApproval);
    EXPECT_EQ(availabilityConflictBehaviourFromString(QStringLiteral("allow_with_override")),
              AvailabilityConflictBehaviour::allowWithOverride);
    EXPECT_EQ(availabilityConflictBehaviourFromString(QStringLiteral("warning_only")),
              AvailabilityConflictBehaviour::warningOnly);
    EXPECT_EQ(availabilityConflictBehaviourFromString(QStringLiteral("BLOCK_APPROVAL")),
              AvailabilityConflictBehaviour::warningOnly);

    // Unknown or absent event text is read as draftCreated, so an entry of that type does not
    // prove that the backend sent that event.
    EXPECT_EQ(availabilityHistoryEventTypeFromString(QStringLiteral("submitted")),
              AvailabilityHistoryEventType::submitted);
    EXPECT_EQ(availabilityHistoryEventTypeFromString(QStringLiteral("more_information_requested")),
              AvailabilityHistoryEventType::moreInformationRequested);
    EXPECT_EQ(availabilityHistoryEventTypeFromString(QStringLiteral("Submitted")),
              AvailabilityHistoryEventType::draftCreated);
    EXPECT_EQ(availabilityHistoryEventTypeFromString(QStringLiteral("draftCreated")),
              AvailabilityHistoryEventType::draftCreated);
    EXPECT_EQ(availabilityHistoryEventTypeFromString(std::nullopt),
              AvailabilityHistoryEventType::draftCreated);
    // The name is in camel case, unlike the more_information_requested that the reader accepts
    // above, so it is not the form to send to the backend.
    EXPECT_EQ(
        availabilityHistoryEventTypeName(AvailabilityHistoryEventType::moreInformationRequested),
        QStringLiteral("moreInformationRequested"));

    // An unknown or absent kind counts as vehicleUnavailable. Text that is not understood
    // therefore never reports a vehicle as cleared.
    EXPECT_EQ(driverVehicleAvailabilityKindFromString(QStringLiteral("vehicle_cleared")),
              DriverVehicleAvailabilityKind::vehicleCleared);
    EXPECT_EQ(driverVehicleAvailabilityKindFromString(QStringLiteral("safety_critical_defect")),
              DriverVehicleAvailabilityKind::safetyCriticalDefect);
    EXPECT_EQ(driverVehicleAvailabilityKindFromString(QStringLiteral("off_road")),
              DriverVehicleAvailabilityKind::vehicleUnavailable);
    EXPECT_EQ(driverVehicleAvailabilityKindFromString(std::nullopt),
              DriverVehicleAvailabilityKind::vehicleUnavailable);
}

TEST(DriverAvailabilitySettings, DefaultsStandInForMissingValues)
{
    // Built without any row, so these are the values a caller gets before anything is stored. The
    // holiday year starts on 1 January, and the allowance has no value at all, which is different
    // from an allowance of zero days.
    const DriverAvailabilitySettings settings;
    EXPECT_EQ(settings.minimumNoticeDays, 7);
    EXPECT_EQ(settings.maximumRequestDays, 28);
    EXPECT_FALSE(settings.allowOverlappingRequests);
    EXPECT_TRUE(settings.allowDriverCancelApproved);
    EXPECT_TRUE(settings.requireReason);
    EXPECT_EQ(settings.holidayYearStartMonth, 1);
    EXPECT_EQ(settings.holidayYearStartDay, 1);
    EXPECT_EQ(settings.annualHolidayAllowanceDays, std::nullopt);
    EXPECT_EQ(settings.conflictBehaviour, AvailabilityConflictBehaviour::warningOnly);
}

TEST(DriverAvailabilityAttachmentPaths, PicksFileNamesIntoOneHarmlessSegment)
{
    // Separators, percent, query and fragment marks and control characters each become one
    // underscore, and so does a pair of dots. "../../secret.pdf" is two pairs and two slashes,
    // which gives four underscores before "secret.pdf"; "..." is one pair and a dot, which gives
    // "_.". A name of one dot becomes an underscore, and an empty name becomes "attachment", so
    // the last segment is never empty or a step to another folder.
    struct Case
    {
        const char *name;
        QString fileName;
        QString wantLastSegment;
    } cases[] = {
        {"a plain name", QStringLiteral("note.pdf"), QStringLiteral("note.pdf")},
        {"blanks and unicode stay", QStringLiteral("Fit note – März.pdf"),
         QStringLiteral("Fit note – März.pdf")},
        {"a slash", QStringLiteral("a/b.pdf"), QStringLiteral("a_b.pdf")},
        {"a backslash", QStringLiteral("a\\b.pdf"), QStringLiteral("a_b.pdf")},
        {"a climb out", QStringLiteral("../../secret.pdf"), QStringLiteral("____secret.pdf")},
        {"just dots", QStringLiteral(".."), QStringLiteral("_")},
        {"three dots", QStringLiteral("..."), QStringLiteral("_.")},
        {"a single dot", QStringLiteral("."), QStringLiteral("_")},
        {"control characters", QStringLiteral("a\nb\tc\x7f.pdf"), QStringLiteral("a_b_c_.pdf")},
        {"query and fragment marks", QStringLiteral("a%2F?x#y.pdf"),
         QStringLiteral("a_2F_x_y.pdf")},
        {"an empty name", QString(), QStringLiteral("attachment")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file name is passed before the request id, although the path puts the request folder
        // before the file. Both are strings here, so swapping them would compile and give a wrong
        // path.
        const QString path = DriverAvailabilityAttachmentPaths::forRequest(
            QStringLiteral("c1"), QStringLiteral("d1"), c.fileName, QStringLiteral("r1"));
        // Comparing the full path also checks the folders, so a file name that added a segment
        // would show up.
        EXPECT_EQ(path,
                  QStringLiteral("companies/c1/driver-availability/d1/r1/") + c.wantLastSegment);
    }
}

TEST(WorkAvailabilityOffer, WithdrawnOffersAreNeitherAvailableNorUnavailable)
{
    // Unavailable is not simply the opposite of available: a withdrawn offer is neither, whatever
    // its kind, and its label no longer tells the kind. Code that needs to know that a driver is
    // unavailable must ask isUnavailable and not negate isAvailable.
    struct Case
    {
        const char *name;
        WorkAvailabilityOfferStatus status;
        WorkAvailabilityKind kind;
        bool available;
        bool unavailable;
        QString label;
    } cases[] = {
        {"submitted available", WorkAvailabilityOfferStatus::submitted,
         WorkAvailabilityKind::available, true, false, QStringLiteral("Available")},
        {"submitted unavailable", WorkAvailabilityOfferStatus::submitted,
         WorkAvailabilityKind::unavailable, false, true, QStringLiteral("Unavailable")},
        {"withdrawn available", WorkAvailabilityOfferStatus::withdrawn,
         WorkAvailabilityKind::available, false, false, QStringLiteral("Withdrawn")},
        {"withdrawn unavailable", WorkAvailabilityOfferStatus::withdrawn,
         WorkAvailabilityKind::unavailable, false, false, QStringLiteral("Withdrawn")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorkAvailabilityOffer offer;
        offer.status = c.status;
        offer.kind = c.kind;
        EXPECT_EQ(offer.isAvailable(), c.available);
        EXPECT_EQ(offer.isUnavailable(), c.unavailable);
        EXPECT_EQ(workAvailabilityOfferDisplayLabel(offer), c.label);
    }
    // The fallbacks here lean towards a live offer: "Unavailable" with a capital is read as
    // available, and an unknown status as submitted. The exact lower-case wire text matters, since
    // a misspelling can reverse the meaning.
    EXPECT_EQ(workAvailabilityKindFromString(QStringLiteral("Unavailable")),
              WorkAvailabilityKind::available);
    EXPECT_EQ(workAvailabilityOfferStatusFromString(QStringLiteral("cancelled")),
              WorkAvailabilityOfferStatus::submitted);
}
