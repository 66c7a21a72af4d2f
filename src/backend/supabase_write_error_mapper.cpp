/*
 * Turns errors from failed writes into one sentence that can be shown to the user. Backend errors
 * are lower-cased into a context and tried against ordered lists of phrases, where the first match
 * wins; other errors use a sentence they already carry, or a generic one. Checks for missing or
 * ambiguous server functions sit between the two lists, so a deployment problem is not mistaken
 * for a data problem. Because order decides the result, a new rule belongs before any broader rule
 * that would also match its message.
 */
#include "backend/supabase_write_error_mapper.h"

#include <optional>
#include <vector>

#include "backend/carried_sentence.h"
#include "backend/send_failure.h"
#include "platform/errors/errors.h"

namespace {

// The last resort, also used by rules that keep raw database wording away from the user.
const QString kWriteErrorMapperGenericSentence
    = QStringLiteral("Unable to save. Check the details and try again.");
const QString kRegistration = QStringLiteral("A vehicle with this registration already exists.");
const QString kRegistrationBlank = QStringLiteral("Enter a registration.");
// No rule in the lists leads here. It is chosen only when the writer names UniqueKey::rotaWeek,
// since the error text alone would not select it.
const QString kRotaWeekTaken = QStringLiteral(
    "This rota week was just set up by someone else. Reload the rota and try again.");
const QString kOutOfServiceAssign
    = QStringLiteral("That vehicle is out of service and cannot be assigned.");
const QString kInvalidForCompany
    = QStringLiteral("Invalid driver, depot, or vehicle for this company.");
const QString kNoPermission = QStringLiteral("You do not have permission for this action.");
const QString kShiftEnd = QStringLiteral("Shift end must be after the start time.");
const QString kNetwork = QStringLiteral("Network error. Check your connection and try again.");
const QString kAlreadySubmitted = QStringLiteral("This check was already submitted.");
// Also the answer for attendance that is already completed.
const QString kAlreadyCheckedIn = QStringLiteral("You have already checked in for this shift.");
const QString kNotCheckedIn = QStringLiteral("You have not checked in for this shift yet.");
const QString kAttendanceOff = QStringLiteral("Attendance is not enabled.");
const QString kManualOff = QStringLiteral("Manual check-in is not enabled.");
const QString kCancelledOnly = QStringLiteral("Only cancelled shifts can be permanently deleted.");
const QString kDepotDevice
    = QStringLiteral("Depot-device presence evidence cannot be forged by the client.");
const QString kMaxPhotos = QStringLiteral("Maximum of 5 photos per defect.");
const QString kPhotoPath = QStringLiteral("Invalid photo storage path.");
const QString kCheckMismatch
    = QStringLiteral("Invalid vehicle or walkaround check for this company.");
const QString kRestricted = QStringLiteral("This vehicle is restricted. Confirm before use.");
const QString kOutOfServiceUse
    = QStringLiteral("This vehicle is out of service and cannot be used.");
const QString kInUse = QStringLiteral("That vehicle is already in use.");
const QString kOwnUsage = QStringLiteral("You can only manage your own vehicle usage.");
// Shared by invalid job kinds and invalid job statuses, so the user sees the same sentence for
// both.
const QString kJobKind = QStringLiteral("That job type is not available.");
const QString kUsageMismatch
    = QStringLiteral("Walkaround check does not match this vehicle usage.");
// Used for read-only transactions and for server function problems that have no more specific
// sentence.
const QString kReload = QStringLiteral("Could not load this page. Pull to refresh and try again.");
const QString kOutsideArea
    = QStringLiteral("You are not currently within the depot attendance area.");
const QString kPoorAccuracy
    = QStringLiteral("Location accuracy is not good enough. Move to an open area and try again.");
const QString kNotEligible
    = QStringLiteral("This shift is not within the arrival verification window.");

// How a rule tests an error. Messages and codes are lower-cased before the test, so the phrases in
// a rule must be lower case or they can never match.
enum class Match {
    CodeIs, // the lower-cased code equals the one phrase
    AllOf, // the lower-cased message contains every phrase
    AnyOf, // the lower-cased message contains at least one phrase
    MessageEmpty,
};

struct Rule
{
    Match match;
    // CodeIs reads only the first entry and needs one to exist. AllOf with no phrases would match
    // every error, and AnyOf with none would match nothing.
    std::vector<QString> phrases;
    // Empty: the server's message as received.
    QString sentence;
    // A unique violation speaks of registrations only when it is about a vehicle; any other one
    // must reach the later rules (a resubmitted check, for one).
    bool onlyForVehicleRegistration = false;
};

// The error prepared once for all rules, so that lower-casing is not repeated for each phrase.
struct Context
{
    // Kept in its original letter case because some rules show it to the user unchanged.
    QString message; // M
    // Holds the message only. The error's details are not searched by the rules, so a phrase found
    // only there does not match.
    QString lower; // L
    QString code; // C
    // Has no default value, so it must be set before the context is given to firstMatch.
    bool concernsVehicleRegistration;

    bool contains(const QString &phrase) const { return lower.contains(phrase); }
};

bool matches(const Rule &rule, const Context &c)
{
    // Comes before the match itself, so a flagged rule is passed over even when its code or phrase
    // fits.
    if (rule.onlyForVehicleRegistration && !c.concernsVehicleRegistration)
        return false;
    switch (rule.match) {
    case Match::CodeIs:
        return c.code == rule.phrases.front();
    case Match::AllOf:
        // Phrases may appear in any order and anywhere in the message: {"unique", "registration"}
        // also fits a message that mentions the registration first.
        for (const QString &phrase : rule.phrases) {
            if (!c.contains(phrase))
                return false;
        }
        return true;
    case Match::AnyOf:
        for (const QString &phrase : rule.phrases) {
            if (c.contains(phrase))
                return true;
        }
        return false;
    case Match::MessageEmpty:
        return c.message.isEmpty();
    }
    return false;
}

// Returns the sentence of the first fitting rule and looks no further. Null means that no rule
// fitted, which lets _mapPostgrest go on to its next stage.
std::optional<QString> firstMatch(const std::vector<Rule> &rules, const Context &c)
{
    for (const Rule &rule : rules) {
        // An empty sentence marks a server message that is already fit to show, such as the one
        // containing "minimum notice".
        if (matches(rule, c))
            return rule.sentence.isEmpty() ? c.message : rule.sentence;
    }
    return std::nullopt;
}

// Builds a rule on the error code alone, so it fits whatever the message says. The value must be
// lower case.
Rule code(const char *value, const QString &sentence)
{
    return {Match::CodeIs, {QString::fromLatin1(value)}, sentence};
}

// Builds a rule that needs all the given phrases. Leaving out the sentence shows the server's
// message as received.
Rule has(std::vector<QString> phrases, const QString &sentence = {})
{
    return {Match::AllOf, std::move(phrases), sentence};
}

// The rules before the server-function checks, in the order they are tried.
const std::vector<Rule> &leadingRules()
{
    // Built once, on first use. The lambda is needed because two entries are changed after the
    // list is made, while the finished list stays const.
    static const std::vector<Rule> rules = [] {
        // Narrow rules come before wide ones. "Only cancelled shifts can be permanently deleted"
        // also contains "cancelled" and "shift", so its own rule must stand before that pair, or
        // the user would read that the shift has been cancelled. The same goes for the two rules
        // on location for manual check-in and check-out, whose longer sentences win over the plain
        // "location is required" phrase in the trailing rules.
        std::vector<Rule> r{
            code("23505", kRegistration), // 1
            has({"duplicate key"}, kRegistration), // 2
            has({"unique", "registration"}, kRegistration), // 3
            // The backend's own refusal of a vehicle without a registration.
            has({"registration_not_blank"}, kRegistrationBlank),
            has({"cannot newly assign"}, kOutOfServiceAssign), // 4
            has({"out of service", "assign"}, kOutOfServiceAssign), // 5
            has({"outofservice", "assign"}, kOutOfServiceAssign), // 6
            has({"must belong to the same company"}, kInvalidForCompany), // 7
            has({"must be an active driver"}, kInvalidForCompany), // 8
            has({"vehicle not found"}, kInvalidForCompany), // 9
            has({"shift must belong"}, kInvalidForCompany), // 10
            has({"depot must belong"}, kInvalidForCompany), // 11
            has({"rota week must belong"}, kInvalidForCompany), // 12
            has({"permission"}, kNoPermission), // 13
            has({"only office"}, kNoPermission), // 14
            has({"only drivers"}, kNoPermission), // 15
            has({"row-level security"}, kNoPermission), // 16
            code("42501", kNoPermission), // 17
            has({"end must be after"}, kShiftEnd), // 18
            has({"scheduled_end"}, kShiftEnd), // 19
            has({"shifts_end_after_start"}, kShiftEnd), // 20
            has({"network"}, kNetwork), // 21
            has({"failed host lookup"}, kNetwork), // 22
            has({"idempoten"}, kAlreadySubmitted), // 23
            has({"client_operation"}, kAlreadySubmitted), // 24
            has({"already submitted"}, kAlreadySubmitted), // 25
            has({"already checked in"}, kAlreadyCheckedIn), // 26
            has({"already checked out"},
                QStringLiteral("You have already checked out of this shift.")), // 27
            has({"cannot check out before check-in"}, kNotCheckedIn), // 28
            has({"not checked in"}, kNotCheckedIn), // 29
            has({"attendance is disabled"}, kAttendanceOff), // 30
            has({"attendance is not enabled"}, kAttendanceOff), // 31
            has({"manual check-in is disabled"}, kManualOff), // 32
            has({"manual check-in is not enabled"}, kManualOff), // 33
            has({"location is required for manual check-in"},
                QStringLiteral("Location is required to check in for this shift.")), // 34
            has({"location is required for manual check-out"},
                QStringLiteral("Location is required to check out of this shift.")), // 35
            has({"only cancelled shifts can be permanently deleted"}, kCancelledOnly), // 36
            has({"cancelled shift could not be deleted"}, kCancelledOnly), // 37
            has({"cancelled", "shift"}, QStringLiteral("This shift has been cancelled.")), // 38
            has({"adjustment reason"}, QStringLiteral("An adjustment reason is required.")), // 39
            has({"attendance already completed"}, kAlreadyCheckedIn), // 40
            has({"depotdevice presence"}, kDepotDevice), // 41
            has({"depot-device presence"}, kDepotDevice), // 42
            has({"maximum of 5 photos"}, kMaxPhotos), // 43
            has({"maximum of", "photos per defect"}, kMaxPhotos), // 44
            has({"cannot change status from"}), // 45
            has({"defect not found"}, QStringLiteral("Defect not found.")), // 46
            has({"invalid defect severity"}, QStringLiteral("Invalid defect severity.")), // 47
            has({"invalid defect status"}, QStringLiteral("Invalid defect status.")), // 48
            has({"invalid vehicle status"}, QStringLiteral("Invalid vehicle status.")), // 49
            has({"defect description is required"},
                QStringLiteral("Defect description is required.")), // 50
            has({"storage path must start"}, kPhotoPath), // 51
            has({"storage path is required"}, kPhotoPath), // 52
            has({"drivers may only attach"},
                QStringLiteral("You can only attach photos to your own defects.")), // 53
            has({"note is required"}, QStringLiteral("A note is required.")), // 54
            has({"walkaround check not found"}, kCheckMismatch), // 55
            has({"walkaround check vehicle does not match"}, kCheckMismatch), // 56
            has({"this vehicle is restricted"}, kRestricted), // 57
            has({"confirm before use"}, kRestricted), // 58
            has({"outofservice vehicle"}, kOutOfServiceUse), // 59
            has({"out of service and cannot be used"}, kOutOfServiceUse), // 60
            has({"cannot start vehicle usage on outofservice"}, kOutOfServiceUse), // 61
            has({"vehicle already has an active usage"}, kInUse), // 62
            has({"active vehicle usage conflict"}, kInUse), // 63
            has({"drivers can only end their own"}, kOwnUsage), // 64
            has({"drivers can only link checks to their own"}, kOwnUsage), // 65
            has({"only start vehicle usage on your own"}, kOwnUsage), // 66
            has({"vehicle usage not found"}, QStringLiteral("Vehicle usage not found.")), // 67
            has({"end mileage is required"},
                QStringLiteral(
                    "Enter the vehicle end mileage before finishing this session.")), // 68
            has({"driver fuel checks are not enabled"},
                QStringLiteral("Fuel checks are turned off. Ask your office to enable them in "
                               "Settings.")), // 69
            // The server's own refusal when the company switched tread checks off after the
            // form loaded; the driver needs the same pointer to Settings as for fuel.
            has({"tyre tread depth checks are not enabled"},
                QStringLiteral("Tyre tread depth checks are turned off. Ask your office to enable "
                               "them in Settings.")),
            has({"this job is no longer open"},
                QStringLiteral("This job is no longer open.")), // 70
            has({"you can only complete jobs assigned"},
                QStringLiteral("You can only complete jobs assigned to you.")), // 71
            has({"invalid job kind"}, kJobKind), // 72
            has({"invalid job status"}, kJobKind), // 73
            has({"job not found"}, QStringLiteral("That job could not be found.")), // 74
            has({"not permitted to end vehicle usage"}, kNoPermission), // 75
            has({"inactive vehicles cannot be used"},
                QStringLiteral("Inactive vehicles cannot be used.")), // 76
            has({"check driver must match"}, kUsageMismatch), // 77
            has({"check vehicle must match"}, kUsageMismatch), // 78
            code("25006", kReload), // 79
            has({"read-only transaction"}, kReload), // 80
            has({"minimum notice"}), // 81
            has({"a reason is required"},
                QStringLiteral("A reason is required for availability requests.")), // 82
            has({"exceeds maximum"}), // 83
            has({"overlapping availability"},
                QStringLiteral("That overlaps another availability request.")), // 84
            has({"requires an attachment"},
                QStringLiteral("This availability type needs an attachment.")), // 85
            has({"authentication required"},
                QStringLiteral("Your session has expired. Sign in again and retry.")), // 86
        };
        // These positions refer to the first two entries above, the code and the "duplicate key"
        // phrase. A rule inserted before them would shift the flag onto the wrong entries. Without
        // the flag, a resubmitted check whose constraint name contains "client_operation" would be
        // reported as a duplicate registration instead of as already submitted.
        r[0].onlyForVehicleRegistration = true;
        r[1].onlyForVehicleRegistration = true;
        return r;
    }();
    return rules;
}

// The rules after the server-function checks.
const std::vector<Rule> &trailingRules()
{
    // The "violates" and "postgres" rules must stay before the last one, which shows the server's
    // message unchanged. For example, 'new row for relation "defects" violates check constraint'
    // contains "defect" and would otherwise reach the user as raw database text; here it gets the
    // generic sentence. New phrases in the last rule should therefore be ones whose messages read
    // well to a user.
    static const std::vector<Rule> rules{
        has({"outside_geofence"}, kOutsideArea), // 89
        has({"not currently within"}, kOutsideArea), // 90
        has({"not close enough"}, kOutsideArea), // 91
        has({"poor_accuracy"}, kPoorAccuracy), // 92
        has({"accuracy is not good enough"}, kPoorAccuracy), // 93
        has({"not_eligible"}, kNotEligible), // 94
        has({"not within the arrival verification window"}, kNotEligible), // 95
        {Match::MessageEmpty, {}, kWriteErrorMapperGenericSentence}, // 96
        has({"violates"}, kWriteErrorMapperGenericSentence), // 97
        has({"postgres"}, kWriteErrorMapperGenericSentence), // 98
        has({"at least 15 minutes"},
            QStringLiteral("Plimsorra checks must take at least 15 minutes before they can be "
                           "submitted.")), // 99
        {Match::AnyOf,
         {"no active company", "mileage", "walkaround status", "office note", "already checked",
          "location is required", "attendance", "alert not found", "shift not found", "defect",
          "storage path", "vehicle usage", "restricted", "outofservice", "availability"},
         {}}, // 100
    };
    return rules;
}

// Recognises arrival checks by word stems in the message, so "verify" and "verification" both
// count through "verif". It only selects a more specific sentence once a server function problem
// has been found.
bool mentionsArrivalVerification(const Context &c)
{
    return c.contains(QStringLiteral("verif")) || c.contains(QStringLiteral("arrival"))
        || c.contains(QStringLiteral("geofence"));
}

} // namespace

// Backend errors are tested first because their text has to go through the rules. The key matters
// only for them; other errors ignore it.
QString SupabaseWriteErrorMapper::map(const std::exception &error, UniqueKey key)
{
    if (const auto *rest = dynamic_cast<const platform::RestError *>(&error))
        return _mapPostgrest(*rest, key);
    if (const auto sentence = CarriedSentence::of(error))
        return *sentence;
    // The error's own text is not shown, since nothing marks it as written for users.
    return kWriteErrorMapperGenericSentence;
}

// For errors held as a pointer, as in a catch block that cannot name the type. The lambda carries
// the key along, because the helper passes it only the exception, and then uses the overload
// above.
QString SupabaseWriteErrorMapper::map(std::exception_ptr error, UniqueKey key)
{
    return CarriedSentence::mapHeld(error, kWriteErrorMapperGenericSentence,
                                    [key](const std::exception &e) { return map(e, key); });
}

// Never returns normally. The original error travels with the sentence, so code further up can
// still inspect the cause.
void SupabaseWriteErrorMapper::throwAsStateError(std::exception_ptr error, UniqueKey key)
{
    throw MappedWriteError(map(error, key), error);
}

// Works in stages: a key named by the writer, the leading rules, the server function checks, the
// trailing rules, then the generic sentence. A named key settles a unique violation at once:
// rotaWeek gets the rota sentence and any other named key the registration one, so a new UniqueKey
// value needs its own branch here. A named key has no effect on other kinds of error.
QString SupabaseWriteErrorMapper::_mapPostgrest(const platform::RestError &error, UniqueKey key)
{
    Context c;
    c.message = error.message();
    c.lower = c.message.toLower();
    // Lower-cased like the message, which is why codes containing letters are written in lower
    // case below, as in "pgrst202".
    c.code = error.code().toLower();
    // A unique violation (what rules 1 and 2 recognise) is about the key the writing repository
    // names when it names one; the constraint in the error is only a guess at it.
    if (key != UniqueKey::namedByError
        && (c.code == QStringLiteral("23505") || c.contains(QStringLiteral("duplicate key"))))
        return key == UniqueKey::rotaWeek ? kRotaWeekTaken : kRegistration;
    // The constraint name travels in the message; the offending key ("Key (registration)=...")
    // in the details.
    const QString about = c.lower + QLatin1Char('\n') + error.details().toLower();
    // Either word is enough, in the message or in the details. The plural "vehicles" is required,
    // so a column such as vehicle_id does not by itself make a violation look like a registration
    // clash.
    c.concernsVehicleRegistration = about.contains(QStringLiteral("registration"))
        || about.contains(QStringLiteral("vehicles"));

    // Runs before the function checks, so a message that fits a leading rule keeps that sentence
    // even if it also mentions a function.
    if (auto sentence = firstMatch(leadingRules(), c))
        return *sentence;

    // A missing or ambiguous server function is a deployment problem, whatever else its message
    // says, so it never reaches the rules below.
    if (c.code == QStringLiteral("pgrst202")
        || c.contains(QStringLiteral("could not find the function"))
        || (c.contains(QStringLiteral("function"))
            && c.contains(QStringLiteral("does not exist")))) {
        // The arrival test goes first, so a message that mentions both arrival and
        // driver_vehicle_job gets the arrival sentence.
        if (mentionsArrivalVerification(c))
            return QStringLiteral("Arrival verification is not available on the server yet. Ask "
                                  "your office to update the PlimSorra database.");
        if (c.contains(QStringLiteral("driver_vehicle_job")))
            return QStringLiteral("Run outs are not fully set up on the server yet. Ask your "
                                  "office to update the PlimSorra database.");
        // Without this return, "function record_attendance() does not exist" would go on to the
        // trailing rules, match "attendance" and be shown to the user as it stands.
        return kReload;
    }
    // Here the server has several functions that fit the call, rather than none, so the arrival
    // sentence speaks of a wrong setup instead of a missing feature.
    if (c.contains(QStringLiteral("could not choose the best candidate"))
        || c.contains(QStringLiteral("function is not unique"))) {
        if (mentionsArrivalVerification(c))
            return QStringLiteral("Arrival verification is misconfigured on the server. Ask your "
                                  "office to run the latest PlimSorra database update.");
        return kReload;
    }

    if (auto sentence = firstMatch(trailingRules(), c))
        return *sentence;
    // Reached when the message is not empty and no rule knows it; the text is withheld rather than
    // shown unexplained.
    return kWriteErrorMapperGenericSentence;
}
