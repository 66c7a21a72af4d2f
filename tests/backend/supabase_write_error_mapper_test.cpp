/*
 * Pins down which sentence a user sees for each kind of failed write. REST failures are listed as
 * table rows, and one helper turns each row into an error, maps it and compares the result with
 * the expected sentence. Separate tables cover the single rules, their order, messages passed
 * through untouched and the handling of unique keys. The remaining tests hand the mapper other
 * error types directly or inside an exception pointer. The tests share only constant sentences, so
 * they can run in any order.
 */
#include "backend/supabase_write_error_mapper.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace supabase_write_error_mapper_test {

namespace {

// The fallback. It is expected when no rule fits, when the message is empty or speaks of
// "violates" or Postgres, and for exception types the mapper gives no sentence of their own.
const QString kGeneric = QStringLiteral("Unable to save. Check the details and try again.");
// Reached in several ways: a 23505 on the vehicles table, "Duplicate key in vehicles" with no
// code, or "Registration must be unique".
const QString kRegistration = QStringLiteral("A vehicle with this registration already exists.");
// Given only when the caller says it was writing a rota week. The same error without that hint
// ends in the generic sentence.
const QString kRotaWeekTaken = QStringLiteral(
    "This rota week was just set up by someone else. Reload the rota and try again.");
// Being out of service has two sentences, and the word about assigning decides: "Status
// outOfService blocks assignment" gives this one, "Cannot use outOfService vehicle" gives
// kOutOfServiceUse, and "Van is OutOfService" alone is passed through.
const QString kOutOfServiceAssign
    = QStringLiteral("That vehicle is out of service and cannot be assigned.");
// Shared by rows 7 to 12, so the user is not told which of driver, depot or vehicle was at fault,
// even for "Vehicle not found".
const QString kInvalidForCompany
    = QStringLiteral("Invalid driver, depot, or vehicle for this company.");
// Comes from the wording or from code 42501 alone: "insufficient privilege" contains none of the
// other permission phrases.
const QString kNoPermission = QStringLiteral("You do not have permission for this action.");
// Found through prose, the column name scheduled_end or the constraint name
// shifts_end_after_start, so a raw database message gets the same sentence as a written one.
const QString kShiftEnd = QStringLiteral("Shift end must be after the start time.");
const QString kNetwork = QStringLiteral("Network error. Check your connection and try again.");
// A repeated submission may be reported as an idempotency replay, as a known client_operation_id
// or as a unique violation on that column. All three must end here and not in the generic
// sentence.
const QString kAlreadySubmitted = QStringLiteral("This check was already submitted.");
// Also expected for "Attendance already completed", which mentions no check-in. "Vehicle already
// checked today" looks similar but lacks the word "in" and is passed through.
const QString kCheckedIn = QStringLiteral("You have already checked in for this shift.");
const QString kNotCheckedIn = QStringLiteral("You have not checked in for this shift yet.");
// Needs "disabled" or "not enabled" next to attendance. "Attendance record is locked" is shown as
// the server wrote it.
const QString kAttendanceOff = QStringLiteral("Attendance is not enabled.");
const QString kManualOff = QStringLiteral("Manual check-in is not enabled.");
// Its trigger contains both "cancelled" and "shift", so this rule has to be tried before the
// broader one behind kCancelled.
const QString kCancelledOnly = QStringLiteral("Only cancelled shifts can be permanently deleted.");
// The broad rule: the two words "cancelled" and "shift" are enough, in either order, as in "Shift
// was cancelled". More specific sentences about cancelled shifts must come earlier.
const QString kCancelled = QStringLiteral("This shift has been cancelled.");
// The server's text may spell the device "DepotDevice" or "Depot-device", and both lead here.
const QString kDepotDevice
    = QStringLiteral("Depot-device presence evidence cannot be forged by the client.");
// The 5 is fixed text and is not read from the server: "Maximum of six photos per defect" gives
// this same sentence.
const QString kMaxPhotos = QStringLiteral("Maximum of 5 photos per defect.");
// Only a wrong start or a missing path leads here. "Storage path is malformed" is passed through
// unchanged.
const QString kPhotoPath = QStringLiteral("Invalid photo storage path.");
// For a check that is missing or belongs to another vehicle. A check that disagrees with the usage
// it is linked to gets kUsageMismatch instead.
const QString kCheckMismatch
    = QStringLiteral("Invalid vehicle or walkaround check for this company.");
// Either half of the sentence is enough to trigger it. The word "restricted" alone is not:
// "Restricted hours apply" is passed through.
const QString kRestricted = QStringLiteral("This vehicle is restricted. Confirm before use.");
const QString kOutOfServiceUse
    = QStringLiteral("This vehicle is out of service and cannot be used.");
const QString kInUse = QStringLiteral("That vehicle is already in use.");
// One sentence stands for ending, linking and starting usage that belongs to someone else.
const QString kOwnUsage = QStringLiteral("You can only manage your own vehicle usage.");
// Covers an invalid status as well as an invalid kind, although the sentence speaks only of the
// type.
const QString kJobKind = QStringLiteral("That job type is not available.");
const QString kUsageMismatch
    = QStringLiteral("Walkaround check does not match this vehicle usage.");
// Stands for three causes: a read-only transaction (by code 25006 or by wording), a missing
// function and an ambiguous one, the last two only when no feature-specific sentence applies.
const QString kReload = QStringLiteral("Could not load this page. Pull to refresh and try again.");
// Given when the missing function is verify_arrival or geofence_check. A missing list_rota gives
// kReload, so the function's name inside the message makes the choice.
const QString kArrivalMissing
    = QStringLiteral("Arrival verification is not available on the server yet. Ask your office to "
                     "update the PlimSorra database.");
// Chosen by the name driver_vehicle_job_start, found here in "does not exist" wording where the
// arrival rows say "could not find".
const QString kRunOutsMissing
    = QStringLiteral("Run outs are not fully set up on the server yet. Ask your office to update "
                     "the PlimSorra database.");
// The function exists more than once, so the advice differs from kArrivalMissing although the same
// name, verify_arrival, selects both.
const QString kArrivalAmbiguous
    = QStringLiteral("Arrival verification is misconfigured on the server. Ask your office to run "
                     "the latest PlimSorra database update.");
// The triggers mix a bare token, outside_geofence, with prose such as "Not close enough to the
// depot". The accuracy and eligibility sentences below are reached in the same two ways.
const QString kOutsideArea
    = QStringLiteral("You are not currently within the depot attendance area.");
const QString kPoorAccuracy
    = QStringLiteral("Location accuracy is not good enough. Move to an open area and try again.");
const QString kNotEligible
    = QStringLiteral("This shift is not within the arrival verification window.");
// Marks a row whose expected result is the server's message exactly as sent.
const QString kServerMessage = QStringLiteral("<server message>");

// Rows are filled by position. The two last fields have defaults, so most rows stop after the
// expected sentence. A row that names a key must also give details, if only as {}.
struct RestCase
{
    // The number is the rule's place in the order the mapper tries them. It repeats where one rule
    // has several triggers, and the order table refers to the same numbers.
    const char *name;
    QString message;
    QString code;
    QString expected;
    QString details = {};
    // The default leaves it to the error's own text to show which unique key was hit.
    SupabaseWriteErrorMapper::UniqueKey key = SupabaseWriteErrorMapper::UniqueKey::namedByError;
};

void expectRestCases(const std::vector<RestCase> &cases)
{
    for (const RestCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The error takes its details right after the code, whereas a row has the expected
        // sentence in between. Mixing up the two orders would still compile, since they are all
        // strings.
        const platform::RestError error(c.message, c.code, c.details);
        // Swaps the marker for the row's own message: row 45 therefore expects "Cannot change
        // status from open to closed" back, letter for letter.
        const QString expected = c.expected == kServerMessage ? c.message : c.expected;
        // Both sides are converted so that a mismatch is printed as readable text.
        EXPECT_EQ(SupabaseWriteErrorMapper::map(error, c.key).toStdString(),
                  expected.toStdString());
    }
}

// Capitals do not matter for matching: "Duplicate key in vehicles" and "DepotDevice presence" both
// find their rules. Each message must also avoid all earlier rules, so a new or widened rule near
// the top can change the result of rows far below it.
TEST(SupabaseWriteErrorMapper, EachRestRuleGivesItsSentence)
{
    // Rows marked 100 pass the server's text through because of a single word, such as "mileage"
    // or "defect". They come almost last, so each of those words has to be free of the stricter
    // rules above. Row 101 then shows that an unknown message is not passed through but replaced
    // by the generic sentence.
    expectRestCases({
        {"1 unique violation on a vehicle registration",
         "duplicate key value violates unique constraint \"vehicles_registration_key\"", "23505",
         kRegistration},
        {"2 duplicate key on the vehicles table", "Duplicate key in vehicles", "", kRegistration},
        {"3 unique and registration", "Registration must be unique", "", kRegistration},
        {"4 cannot newly assign", "Cannot newly assign this vehicle", "", kOutOfServiceAssign},
        {"5 out of service and assign", "Out of service vehicles: cannot assign", "",
         kOutOfServiceAssign},
        {"6 outofservice and assign", "Status outOfService blocks assignment", "",
         kOutOfServiceAssign},
        {"7 must belong to the same company", "Driver must belong to the same company", "",
         kInvalidForCompany},
        {"8 must be an active driver", "Assignee must be an active driver", "", kInvalidForCompany},
        {"9 vehicle not found", "Vehicle not found", "", kInvalidForCompany},
        {"10 shift must belong", "Shift must belong to the company", "", kInvalidForCompany},
        {"11 depot must belong", "Depot must belong to the company", "", kInvalidForCompany},
        {"12 rota week must belong", "Rota week must belong to the company", "",
         kInvalidForCompany},
        {"13 permission", "Permission denied for table shifts", "", kNoPermission},
        {"14 only office", "Only office users may do that", "", kNoPermission},
        {"15 only drivers", "Only drivers may do that", "", kNoPermission},
        {"16 row-level security", "new row breaks row-level security policy", "", kNoPermission},
        {"17 code 42501", "insufficient privilege", "42501", kNoPermission},
        {"18 end must be after", "Shift end must be after start", "", kShiftEnd},
        {"19 scheduled_end", "bad scheduled_end value", "", kShiftEnd},
        {"20 shifts_end_after_start", "check shifts_end_after_start failed", "", kShiftEnd},
        {"21 network", "Network is unreachable", "", kNetwork},
        {"22 failed host lookup", "Failed host lookup: example", "", kNetwork},
        {"23 idempoten", "Idempotency replay detected", "", kAlreadySubmitted},
        {"24 client_operation", "client_operation_id was seen before", "", kAlreadySubmitted},
        {"25 already submitted", "Check already submitted", "", kAlreadySubmitted},
        {"26 already checked in", "Driver already checked in", "", kCheckedIn},
        {"27 already checked out", "Driver already checked out", "",
         QStringLiteral("You have already checked out of this shift.")},
        {"28 cannot check out before check-in", "Cannot check out before check-in", "",
         kNotCheckedIn},
        {"29 not checked in", "Driver is not checked in", "", kNotCheckedIn},
        {"30 attendance is disabled", "Attendance is disabled", "", kAttendanceOff},
        {"31 attendance is not enabled", "Attendance is not enabled here", "", kAttendanceOff},
        {"32 manual check-in is disabled", "Manual check-in is disabled", "", kManualOff},
        {"33 manual check-in is not enabled", "Manual check-in is not enabled", "", kManualOff},
        {"34 location for manual check-in", "Location is required for manual check-in", "",
         QStringLiteral("Location is required to check in for this shift.")},
        {"35 location for manual check-out", "Location is required for manual check-out", "",
         QStringLiteral("Location is required to check out of this shift.")},
        {"36 only cancelled shifts can be deleted",
         "Only cancelled shifts can be permanently deleted", "", kCancelledOnly},
        {"37 cancelled shift could not be deleted", "Cancelled shift could not be deleted", "",
         kCancelledOnly},
        {"38 cancelled and shift", "Shift was cancelled", "", kCancelled},
        {"39 adjustment reason", "Adjustment reason missing", "",
         QStringLiteral("An adjustment reason is required.")},
        {"40 attendance already completed", "Attendance already completed", "", kCheckedIn},
        {"41 depotdevice presence", "DepotDevice presence is server-only", "", kDepotDevice},
        {"42 depot-device presence", "Depot-device presence is server-only", "", kDepotDevice},
        {"43 maximum of 5 photos", "Maximum of 5 photos", "", kMaxPhotos},
        {"44 maximum of and photos per defect", "Maximum of six photos per defect", "", kMaxPhotos},
        {"45 cannot change status from", "Cannot change status from open to closed", "",
         kServerMessage},
        {"46 defect not found", "Defect not found", "", QStringLiteral("Defect not found.")},
        {"47 invalid defect severity", "Invalid defect severity", "",
         QStringLiteral("Invalid defect severity.")},
        {"48 invalid defect status", "Invalid defect status", "",
         QStringLiteral("Invalid defect status.")},
        {"49 invalid vehicle status", "Invalid vehicle status", "",
         QStringLiteral("Invalid vehicle status.")},
        {"50 defect description is required", "Defect description is required", "",
         QStringLiteral("Defect description is required.")},
        {"51 storage path must start", "Storage path must start with the company id", "",
         kPhotoPath},
        {"52 storage path is required", "Storage path is required", "", kPhotoPath},
        {"53 drivers may only attach", "Drivers may only attach to their defects", "",
         QStringLiteral("You can only attach photos to your own defects.")},
        {"54 note is required", "Note is required", "", QStringLiteral("A note is required.")},
        {"55 walkaround check not found", "Walkaround check not found", "", kCheckMismatch},
        {"56 walkaround check vehicle does not match", "Walkaround check vehicle does not match",
         "", kCheckMismatch},
        {"57 this vehicle is restricted", "This vehicle is restricted", "", kRestricted},
        {"58 confirm before use", "Please confirm before use", "", kRestricted},
        {"59 outofservice vehicle", "Cannot use outOfService vehicle", "", kOutOfServiceUse},
        {"60 out of service and cannot be used", "Van is out of service and cannot be used", "",
         kOutOfServiceUse},
        {"61 start usage on outofservice", "Cannot start vehicle usage on outOfService", "",
         kOutOfServiceUse},
        {"62 vehicle already has an active usage", "Vehicle already has an active usage", "",
         kInUse},
        {"63 active vehicle usage conflict", "Active vehicle usage conflict", "", kInUse},
        {"64 drivers can only end their own", "Drivers can only end their own usage", "",
         kOwnUsage},
        {"65 drivers can only link checks", "Drivers can only link checks to their own usage", "",
         kOwnUsage},
        {"66 only start vehicle usage on your own", "You may only start vehicle usage on your own",
         "", kOwnUsage},
        {"67 vehicle usage not found", "Vehicle usage not found", "",
         QStringLiteral("Vehicle usage not found.")},
        {"68 end mileage is required", "End mileage is required", "",
         QStringLiteral("Enter the vehicle end mileage before finishing this session.")},
        {"69 driver fuel checks are not enabled", "Driver fuel checks are not enabled", "",
         QStringLiteral("Fuel checks are turned off. Ask your office to enable them in Settings.")},
        {"69 tyre tread depth checks are not enabled", "Tyre tread depth checks are not enabled",
         "",
         QStringLiteral("Tyre tread depth checks are turned off. Ask your office to enable them in "
                        "Settings.")},
        {"70 this job is no longer open", "This job is no longer open", "",
         QStringLiteral("This job is no longer open.")},
        {"71 you can only complete jobs assigned", "You can only complete jobs assigned to you", "",
         QStringLiteral("You can only complete jobs assigned to you.")},
        {"72 invalid job kind", "Invalid job kind", "", kJobKind},
        {"73 invalid job status", "Invalid job status", "", kJobKind},
        {"74 job not found", "Job not found", "", QStringLiteral("That job could not be found.")},
        {"75 not permitted to end vehicle usage", "Not permitted to end vehicle usage", "",
         kNoPermission},
        {"76 inactive vehicles cannot be used", "Inactive vehicles cannot be used", "",
         QStringLiteral("Inactive vehicles cannot be used.")},
        {"77 check driver must match", "Check driver must match", "", kUsageMismatch},
        {"78 check vehicle must match", "Check vehicle must match", "", kUsageMismatch},
        {"79 code 25006", "cannot execute in this state", "25006", kReload},
        {"80 read-only transaction", "cannot execute UPDATE in a read-only transaction", "",
         kReload},
        {"81 minimum notice", "Requests need a minimum notice of 14 days", "", kServerMessage},
        {"82 a reason is required", "A reason is required", "",
         QStringLiteral("A reason is required for availability requests.")},
        {"83 exceeds maximum", "Request exceeds maximum length of 10 days", "", kServerMessage},
        {"84 overlapping availability", "Overlapping availability exists", "",
         QStringLiteral("That overlaps another availability request.")},
        {"85 requires an attachment", "Sickness requires an attachment", "",
         QStringLiteral("This availability type needs an attachment.")},
        {"86 authentication required", "Authentication required", "",
         QStringLiteral("Your session has expired. Sign in again and retry.")},
        {"87a missing arrival function by code", "Could not find public.verify_arrival", "PGRST202",
         kArrivalMissing},
        {"87a missing geofence function by message",
         "Could not find the function public.geofence_check", "", kArrivalMissing},
        {"87b missing run-out function", "function driver_vehicle_job_start() does not exist", "",
         kRunOutsMissing},
        {"87c missing other function", "Could not find the function public.list_rota", "", kReload},
        {"88a ambiguous arrival function",
         "Could not choose the best candidate function between: verify_arrival(a), "
         "verify_arrival(b)",
         "", kArrivalAmbiguous},
        {"88b ambiguous other function", "function is not unique: list_rota", "", kReload},
        {"89 outside_geofence", "outside_geofence", "", kOutsideArea},
        {"90 not currently within", "Driver is not currently within the zone", "", kOutsideArea},
        {"91 not close enough", "Not close enough to the depot", "", kOutsideArea},
        {"92 poor_accuracy", "poor_accuracy", "", kPoorAccuracy},
        {"93 accuracy is not good enough", "GPS accuracy is not good enough", "", kPoorAccuracy},
        {"94 not_eligible", "not_eligible", "", kNotEligible},
        {"95 not within the window", "Shift is not within the arrival verification window", "",
         kNotEligible},
        {"96 empty message", "", "", kGeneric},
        {"97 violates", "new row violates check constraint \"level_range\"", "", kGeneric},
        {"98 postgres", "Postgres raised an error", "", kGeneric},
        {"99 at least 15 minutes", "Checks must last at least 15 minutes", "",
         QStringLiteral(
             "Plimsorra checks must take at least 15 minutes before they can be submitted.")},
        {"100 no active company", "No active company for user", "", kServerMessage},
        {"100 mileage", "Mileage must be greater than the previous reading", "", kServerMessage},
        {"100 walkaround status", "Walkaround status is final", "", kServerMessage},
        {"100 office note", "Office note is too long", "", kServerMessage},
        {"100 already checked", "Vehicle already checked today", "", kServerMessage},
        {"100 location is required", "Location is required here", "", kServerMessage},
        {"100 attendance", "Attendance record is locked", "", kServerMessage},
        {"100 alert not found", "Alert not found", "", kServerMessage},
        {"100 shift not found", "Shift not found", "", kServerMessage},
        {"100 defect", "Defect is closed", "", kServerMessage},
        {"100 storage path", "Storage path is malformed", "", kServerMessage},
        {"100 vehicle usage", "Vehicle usage is closed", "", kServerMessage},
        {"100 restricted", "Restricted hours apply", "", kServerMessage},
        {"100 outofservice", "Van is OutOfService", "", kServerMessage},
        {"100 availability", "Availability window is closed", "", kServerMessage},
        {"101 otherwise", "Something odd happened", "", kGeneric},
    });
}

// Each message here fits at least two rules, and the expected sentence belongs to the earlier one.
// Moving a rule in the mapper should break a row here even if the single-rule table still passes.
TEST(SupabaseWriteErrorMapper, EarlierRulesShadowLaterOnes)
{
    // "Could not find the function get_mileage" contains "mileage", which would let it through as
    // a server message. The missing-function rule has to settle it first, so users never see a
    // function's name. Codes take part in the order too: "end must be after start" with 42501 is
    // about permission, and 25006 with an empty message still gives kReload.
    expectRestCases({
        {"permission (13) before network (21)", "permission lost on network", "", kNoPermission},
        {"only drivers (15) before assigned jobs (71)", "Only drivers can complete assigned jobs",
         "", kNoPermission},
        {"cancelled shift (38) before a vehicle-usage server message (100)",
         "Cannot start vehicle usage on a cancelled or missed shift", "", kCancelled},
        {"vehicle not found (9) before no active company (100)",
         "Vehicle not found in active company", "", kInvalidForCompany},
        {"deletable cancelled shift (36) before cancelled shift (38)",
         "Only cancelled shifts can be permanently deleted", "", kCancelledOnly},
        {"maximum photos (43) before defect (100)", "Maximum of 5 photos per defect", "",
         kMaxPhotos},
        {"status change (45) before invalid defect status (48)",
         "Cannot change status from open: invalid defect status", "", kServerMessage},
        {"end mileage (68) before mileage (100)", "End mileage is required", "",
         QStringLiteral("Enter the vehicle end mileage before finishing this session.")},
        {"code 25006 (79) before an empty message (96)", "", "25006", kReload},
        {"violates (97) before mileage (100)",
         "Mileage must be greater than the previous reading: violates check", "", kGeneric},
        {"missing function (87) is never a later rule", "Could not find the function get_mileage",
         "", kReload},
        {"ambiguous function (88) is never a later rule", "function is not unique: get_attendance",
         "", kReload},
        {"missing function (87) before ambiguous function (88)",
         "function verify_arrival does not exist; function is not unique", "", kArrivalMissing},
        {"code 42501 (17) before a shift-end rule (18)", "end must be after start", "42501",
         kNoPermission},
    });
}

// Blanks and capitals are ignored when matching but kept in the result: the mileage message comes
// back with its two blanks on either side. State errors differ, since their message is trimmed.
TEST(SupabaseWriteErrorMapper, ServerMessagesAreReturnedAsReceived)
{
    expectRestCases({
        {"blanks kept", "  Mileage must be greater than 1200  ", "", kServerMessage},
        {"capitals kept", "MINIMUM NOTICE is 7 days", "", kServerMessage},
    });
}

// Code 23505 says only that some unique key was hit. The vehicles table or a registration must be
// named before the user is told about one, otherwise the error goes on to the later rules.
TEST(SupabaseWriteErrorMapper, UniqueViolationSpeaksOfRegistrationsOnlyForVehicles)
{
    // "uq_fleet_reg" names neither the table nor a registration, so the second row depends on the
    // details, "Key (company_id, registration)". The invite key finds no hint in either place and
    // falls through to the "violates" rule. The check's key falls through as well, but
    // client_operation in its name stops it earlier, at the already-submitted rule.
    expectRestCases({
        {"constraint on the vehicles table",
         "duplicate key value violates unique constraint \"vehicles_company_fleet_key\"", "23505",
         kRegistration},
        {"registration named only in the details",
         "duplicate key value violates unique constraint \"uq_fleet_reg\"", "23505", kRegistration,
         "Key (company_id, registration)=(c1, AB12 CDE) already exists."},
        {"duplicate key about a vehicle without a code",
         "duplicate key value violates unique constraint \"vehicles_registration_key\"", "",
         kRegistration},
        {"resubmitted check reaches the already-submitted rule",
         "duplicate key value violates unique constraint "
         "\"walkaround_checks_client_operation_id_key\"",
         "23505", kAlreadySubmitted},
        {"other unique key reaches the generic sentence",
         "duplicate key value violates unique constraint \"driver_invites_code_key\"", "23505",
         kGeneric, "Key (code)=(QV-1) already exists."},
        {"empty message with the unique code", "", "23505", kGeneric},
    });
}

// A writer knows which key it may collide with, so its hint takes precedence over what the text
// suggests. The hint matters only for unique violations: 42501 on a rota week still gives the
// permission sentence.
TEST(SupabaseWriteErrorMapper, TheWritersUniqueKeyChoosesTheUniqueSentence)
{
    using Key = SupabaseWriteErrorMapper::UniqueKey;
    // Contains "violates" but no word about vehicles or registrations, so without the hint it can
    // only end in the generic sentence.
    const QString rotaWeekKey = QStringLiteral("duplicate key value violates unique constraint "
                                               "\"rota_weeks_company_id_week_start_date_key\"");
    const QString rotaWeekDetails
        = QStringLiteral("Key (company_id, week_start_date)=(c1, 2025-06-02) already exists.");
    // With the hint, either sign of a unique violation is enough: the duplicate-key text without a
    // code, or code 23505 with an empty message. Without it, that empty message would give the
    // generic sentence, as the table above shows.
    expectRestCases({
        {"a lost rota-week race", rotaWeekKey, "23505", kRotaWeekTaken, rotaWeekDetails,
         Key::rotaWeek},
        {"a rota week's duplicate key without a code",
         rotaWeekKey,
         "",
         kRotaWeekTaken,
         {},
         Key::rotaWeek},
        {"a rota week's unique code with no message",
         "",
         "23505",
         kRotaWeekTaken,
         {},
         Key::rotaWeek},
        {"the same race left to the error is no registration", rotaWeekKey, "23505", kGeneric,
         rotaWeekDetails},
        {"a vehicle write whose key names no registration",
         "duplicate key value",
         "23505",
         kRegistration,
         {},
         Key::vehicleRegistration},
        {"a rota week's other failures keep their rules",
         "permission denied for rota_weeks",
         "42501",
         kNoPermission,
         {},
         Key::rotaWeek},
    });
}

// State errors carry sentences already written for the user, so their text is shown without going
// through the REST rules.
TEST(SupabaseWriteErrorMapper, StateErrorsGiveTheirTrimmedMessage)
{
    // A derived class with nothing of its own. It fails if the mapper compares exact types instead
    // of accepting anything derived from StateError.
    class ScopeError : public platform::StateError
    {
    public:
        using platform::StateError::StateError;
    };
    // The line break at the end is removed along with the blanks, so the sentence fits a one-line
    // notice.
    EXPECT_EQ(SupabaseWriteErrorMapper::map(
                  platform::StateError(QStringLiteral("  No active workplace selected.\n"))),
              QStringLiteral("No active workplace selected."));
    EXPECT_EQ(SupabaseWriteErrorMapper::map(ScopeError(QStringLiteral("Office access only."))),
              QStringLiteral("Office access only."));
    // Emptiness is judged after trimming: three blanks count as no message, just like the null
    // string below.
    EXPECT_EQ(SupabaseWriteErrorMapper::map(platform::StateError(QStringLiteral("   "))), kGeneric);
    EXPECT_EQ(SupabaseWriteErrorMapper::map(platform::StateError(QString())), kGeneric);
}

TEST(SupabaseWriteErrorMapper, ArgumentErrorsGiveTheirMessageAsText)
{
    using Kind = platform::ArgumentError::Kind;
    // Built without a value, so there is nothing to show and the fallback applies.
    EXPECT_EQ(SupabaseWriteErrorMapper::map(platform::ArgumentError()), kGeneric);
    // The value is a JSON number, not a string, and is turned into text. The explicit optional
    // selects the constructor that takes a value.
    EXPECT_EQ(SupabaseWriteErrorMapper::map(platform::ArgumentError(std::optional<Json>(42))),
              QStringLiteral("42"));
    // The fraction is kept: 2.0 must read "2.0" and not "2", so whole doubles and integers stay
    // distinct. The kind, here Range, adds nothing to the text.
    EXPECT_EQ(SupabaseWriteErrorMapper::map(
                  platform::ArgumentError(std::optional<Json>(2.0), Kind::Range)),
              QStringLiteral("2.0"));
    // A string value appears without JSON quotes and is trimmed like a state error's message.
    EXPECT_EQ(SupabaseWriteErrorMapper::map(
                  platform::ArgumentError(QStringLiteral(" Index too big "), Kind::Index)),
              QStringLiteral("Index too big"));
    EXPECT_EQ(SupabaseWriteErrorMapper::map(platform::ArgumentError(QStringLiteral("  "))),
              kGeneric);
}

// Here the error's own message is dropped, however readable it is.
TEST(SupabaseWriteErrorMapper, OtherFailuresGiveTheGenericSentence)
{
    // "Photo too large." would make sense to a user, yet the mapper does not show it. Code that
    // wants such text on screen has to take it from the exception itself.
    EXPECT_EQ(SupabaseWriteErrorMapper::map(platform::DomainException(
                  QStringLiteral("DefectException"), QStringLiteral("Photo too large."))),
              kGeneric);
    EXPECT_EQ(SupabaseWriteErrorMapper::map(platform::FormatError(QStringLiteral("bad date"))),
              kGeneric);
    EXPECT_EQ(SupabaseWriteErrorMapper::map(platform::TypeError(QStringLiteral("not a string"))),
              kGeneric);
    EXPECT_EQ(SupabaseWriteErrorMapper::map(std::runtime_error("boom")), kGeneric);
    // An int can be thrown but is no std::exception, so a handler for that base class alone would
    // let it escape from the mapper.
    EXPECT_EQ(SupabaseWriteErrorMapper::map(std::make_exception_ptr(7)), kGeneric);
    // std::rethrow_exception requires a pointer that holds an exception, so the empty one has to
    // be recognised before any rethrow.
    EXPECT_EQ(SupabaseWriteErrorMapper::map(std::exception_ptr()), kGeneric);
}

// Callers that hold only a std::exception_ptr must get the same sentence as those that pass the
// error itself, so the concrete type has to be recovered from the pointer.
TEST(SupabaseWriteErrorMapper, CaughtFailuresMapLikeTheFailureItself)
{
    // P0001 has no rule in these tables. The message decides, with the same result as row 74,
    // which has no code.
    EXPECT_EQ(SupabaseWriteErrorMapper::map(std::make_exception_ptr(
                  platform::RestError(QStringLiteral("Job not found"), QStringLiteral("P0001")))),
              QStringLiteral("That job could not be found."));
    // Trimming applies on this route too, which shows that the state error is treated as one and
    // not as an unknown failure.
    EXPECT_EQ(SupabaseWriteErrorMapper::map(std::make_exception_ptr(
                  platform::StateError(QStringLiteral(" Company not found. ")))),
              QStringLiteral("Company not found."));
}

} // namespace

} // namespace supabase_write_error_mapper_test
