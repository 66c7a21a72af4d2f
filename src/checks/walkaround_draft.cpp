/*
 * Keeps an unfinished vehicle check as JSON, reads it back tolerantly and picks the screen where
 * the driver continues. toJson writes the draft and tryParse restores it, trimming ids and
 * converting older keys on the way. WalkaroundResume::destination parses the stored draft, asks
 * the canResume methods for the vehicle in use and returns the route of the first that agrees. The
 * route methods do not test those conditions themselves, so the matching canResume method has to
 * be asked first.
 */
#include "checks/walkaround_draft.h"

#include <cmath>

#include "app/app_routes.h"
#include "backend/strict_columns.h"
#include "backend/wire_value_table.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

const Json &at(const Json &object, const char *key)
{
    return platform::json::valueAt(object, key);
}

// Any value as text; null is empty.
QString walkaroundDraftTextForm(const Json &value)
{
    if (value.is_null())
        return {};
    // A string is taken directly because dumping it would add quotation marks; a number such as 7
    // reads as "7".
    if (value.is_string())
        return platform::json::string(value);
    return platform::json::dumpString(value);
}

// Text or null only; another kind reads as its text form, so no caller fails on it.
std::optional<QString> walkaroundDraftTextOrNull(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return walkaroundDraftTextForm(value);
}

// Blank text counts as none here, while walkaroundDraftTextOrNull keeps an empty string as a
// value.
std::optional<QString> trimmedOrNone(const Json &value)
{
    const QString text = walkaroundDraftTextForm(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Serves both toJson and stepOf, so changing a text here makes drafts already stored under the old
// one fall back to the guess in stepOf.
constexpr WireValue<WalkaroundResumeStep> kWalkaroundResumeStepWire[] = {
    {WalkaroundResumeStep::mileage, "mileage"},
    {WalkaroundResumeStep::tread, "tread"},
    {WalkaroundResumeStep::checklist, "checklist"},
};

// A recognised stored step wins. Otherwise the step is inferred from signs of progress: a draft
// with no resumeStep but one touched item resumes at the checklist, and one without such signs at
// the mileage. The tread step is never inferred.
WalkaroundResumeStep stepOf(const Json &json)
{
    const std::optional<WalkaroundResumeStep> stored = wireTableMatch(
        kWalkaroundResumeStepWire, walkaroundDraftTextForm(at(json, "resumeStep")));
    if (stored)
        return *stored;
    const Json &started = at(json, "startedAt");
    const Json &touched = at(json, "touched");
    // Any one sign is enough. A start time counts only when it is stored as text, while a resume
    // section of another kind counts through its text form.
    const bool inProgress
        = (started.is_string() && !walkaroundDraftTextForm(started).trimmed().isEmpty())
        || trimmedOrNone(at(json, "resumeSection")).has_value()
        || (touched.is_array() && !touched.empty());
    return inProgress ? WalkaroundResumeStep::checklist : WalkaroundResumeStep::mileage;
}

// A number as stored; a text is read as a real number. Booleans and the rest read as none.
std::optional<double> walkaroundDraftReading(const Json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (!value.is_string())
        return std::nullopt;
    bool ok = false;
    const double parsed = walkaroundDraftTextForm(value).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(parsed))
        return std::nullopt;
    return parsed;
}

// Prefers the entries per item and converts the older map of item id to a single position when
// they are absent or empty. {"item7": "front left"} becomes {"item7": [{"tyrePosition": "front
// left"}]}, so later code meets only one shape.
Json tyreEntriesOf(const Json &json)
{
    const Json &entries = at(json, "tyreDefectEntries");
    if (entries.is_object() && !entries.empty())
        return entries;
    const Json &older = at(json, "tyrePositions");
    Json converted = Json::object();
    if (older.is_object()) {
        for (auto it = older.begin(); it != older.end(); ++it)
            converted[it.key()]
                = Json::array({Json{{"tyrePosition", walkaroundDraftTextForm(it.value())}}});
    }
    return converted;
}

// Shared by the tread and checklist routes, so a value both steps need has to be copied here.
// Answers, notes and tyre entries are not passed along.
AppRoutes::WalkaroundStepArgs stepArgs(const WalkaroundDraft &draft)
{
    AppRoutes::WalkaroundStepArgs args;
    args.vehicleId = draft.vehicleId;
    args.registration = draft.registration;
    args.mileage = draft.mileage;
    args.shiftId = draft.shiftId;
    args.shiftVehicleUsageId = draft.shiftVehicleUsageId;
    args.mileageOverrideReason = draft.mileageOverrideReason;
    args.mileageOverrideConfirmed = draft.mileageOverrideConfirmed;
    args.previousMileageRecorded = draft.previousMileageRecorded;
    args.fuelLevel = draft.fuelLevel;
    args.adblueLevel = draft.adblueLevel;
    return args;
}

// An empty id matches nothing, not even a draft whose own id is empty. Only the argument is
// trimmed, since tryParse has already trimmed the draft's id.
bool sameVehicle(const WalkaroundDraft &draft, const QString &vehicleId)
{
    const QString trimmed = vehicleId.trimmed();
    return !trimmed.isEmpty() && trimmed == draft.vehicleId;
}

} // namespace

// Most unset values are written as null, but the previous mileage, the client operation id and the
// list of items with photos are left out altogether. tryParse reads both forms as unset.
Json WalkaroundDraft::toJson() const
{
    Json json = Json::object();
    json["vehicleId"] = vehicleId;
    json["registration"] = registration;
    json["mileage"] = mileage;
    json["resumeStep"] = wireTableText(kWalkaroundResumeStepWire, resumeStep);
    json["shiftId"] = orNull(shiftId);
    json["shiftVehicleUsageId"] = orNull(shiftVehicleUsageId);
    json["mileageOverrideReason"] = orNull(mileageOverrideReason);
    json["mileageOverrideConfirmed"] = mileageOverrideConfirmed;
    if (previousMileageRecorded)
        json["previousMileageRecorded"] = *previousMileageRecorded;
    json["touched"] = platform::json::fromStringList(touched);
    Json statuses = Json::object();
    for (auto it = itemStatuses.cbegin(); it != itemStatuses.cend(); ++it)
        statuses[it.key().toStdString()] = ChecklistItemStatusX::name(it.value());
    json["itemStatuses"] = statuses;
    Json notes = Json::object();
    for (auto it = itemNotes.cbegin(); it != itemNotes.cend(); ++it)
        notes[it.key().toStdString()] = it.value();
    json["itemNotes"] = notes;
    json["startedAt"] = orNull(startedAt);
    json["fuelLevel"] = orNull(fuelLevel);
    json["adblueLevel"] = orNull(adblueLevel);
    Json treads = Json::array();
    for (const TyreTreadReading &reading : tyreTreadDepths)
        treads.push_back(reading.toJson());
    json["tyreTreadDepths"] = treads;
    // Anything but an object is replaced by an empty one, so the stored key has the same kind in
    // every draft.
    json["tyreDefectEntries"] = tyreDefectEntries.is_object() ? tyreDefectEntries : Json::object();
    json["resumeSection"] = orNull(resumeSection);
    json["scrollOffset"] = scrollOffset ? Json(*scrollOffset) : Json();
    json["generalDefectNotes"] = orNull(generalDefectNotes);
    if (clientOperationId)
        json["clientOperationId"] = *clientOperationId;
    // Only the item ids are kept; the pictures themselves are not part of the draft.
    if (!itemsWithPhotos.isEmpty())
        json["itemsWithPhotos"] = platform::json::fromStringList(itemsWithPhotos);
    return json;
}

// Only a value that is not an object, or a draft without a vehicle id, is refused. Other fields of
// an unexpected kind fall back to a default or to their text form, so one bad value does not lose
// the driver's work.
std::optional<WalkaroundDraft> WalkaroundDraft::tryParse(const std::optional<Json> &stored)
{
    if (!stored || !stored->is_object())
        return std::nullopt;
    const Json &json = *stored;
    WalkaroundDraft draft;
    draft.vehicleId = walkaroundDraftTextForm(at(json, "vehicleId")).trimmed();
    if (draft.vehicleId.isEmpty())
        return std::nullopt;
    draft.registration = walkaroundDraftTextForm(at(json, "registration")).trimmed();
    draft.mileage = walkaroundDraftTextForm(at(json, "mileage")).trimmed();
    // Looks at the raw JSON rather than the draft, so it does not depend on the fields parsed
    // further down.
    draft.resumeStep = stepOf(json);
    draft.shiftId = trimmedOrNone(at(json, "shiftId"));
    draft.shiftVehicleUsageId = trimmedOrNone(at(json, "shiftVehicleUsageId"));
    draft.mileageOverrideReason = trimmedOrNone(at(json, "mileageOverrideReason"));
    const Json &confirmed = at(json, "mileageOverrideConfirmed");
    // The kind is tested first because get<bool> throws on other kinds. The text "true" therefore
    // reads as not confirmed.
    draft.mileageOverrideConfirmed = confirmed.is_boolean() && confirmed.get<bool>();
    draft.previousMileageRecorded = walkaroundDraftReading(at(json, "previousMileageRecorded"));
    const Json &touched = at(json, "touched");
    if (touched.is_array()) {
        // Ids are kept untrimmed, blank ones included, whereas itemsWithPhotos below trims its ids
        // and drops the blank ones.
        for (const Json &id : touched)
            draft.touched.append(walkaroundDraftTextForm(id));
    }
    const Json &statuses = at(json, "itemStatuses");
    if (statuses.is_object()) {
        // A null or unknown status still gives an entry, with status clear, so the item id is not
        // lost.
        for (auto it = statuses.begin(); it != statuses.end(); ++it)
            draft.itemStatuses.insert(
                QString::fromStdString(it.key()),
                ChecklistItemStatusX::parse(walkaroundDraftTextOrNull(it.value())));
    }
    const Json &notes = at(json, "itemNotes");
    if (notes.is_object()) {
        for (auto it = notes.begin(); it != notes.end(); ++it)
            draft.itemNotes.insert(QString::fromStdString(it.key()),
                                   walkaroundDraftTextForm(it.value()));
    }
    // Kept as stored, without trimming or checking that it is a time; lockStartedAt deals with
    // both when the value is used.
    draft.startedAt = walkaroundDraftTextOrNull(at(json, "startedAt"));
    draft.fuelLevel = walkaroundDraftTextOrNull(at(json, "fuelLevel"));
    draft.adblueLevel = walkaroundDraftTextOrNull(at(json, "adblueLevel"));
    draft.tyreTreadDepths = TyreTreadReading::listFromJson(at(json, "tyreTreadDepths"));
    // Since older positions are converted here, saving the draft again stores them under the newer
    // key.
    draft.tyreDefectEntries = tyreEntriesOf(json);
    draft.resumeSection = trimmedOrNone(at(json, "resumeSection"));
    const Json &offset = at(json, "scrollOffset");
    // Unlike the previous mileage, an offset stored as text is ignored.
    if (offset.is_number())
        draft.scrollOffset = offset.get<double>();
    draft.generalDefectNotes = walkaroundDraftTextOrNull(at(json, "generalDefectNotes"));
    draft.clientOperationId = trimmedOrNone(at(json, "clientOperationId"));
    const Json &withPhotos = at(json, "itemsWithPhotos");
    if (withPhotos.is_array()) {
        for (const Json &id : withPhotos) {
            const QString text = walkaroundDraftTextForm(id).trimmed();
            if (!text.isEmpty())
                draft.itemsWithPhotos.append(text);
        }
    }
    return draft;
}

platform::DateTime WalkaroundDraft::lockStartedAt(const std::optional<QString> &stored,
                                                  const platform::DateTime &fallback)
{
    // The fallback serves both a missing start time and a text that does not parse.
    if (!stored)
        return fallback;
    return platform::DateTime::parseIso8601(stored->trimmed()).value_or(fallback);
}

// Ignores resumeStep and the mileage, so a draft saved at a later step can still reopen the
// mileage screen.
bool WalkaroundDraft::canResumeMileage() const
{
    return !vehicleId.isEmpty() && !registration.isEmpty();
}

bool WalkaroundDraft::canResumeTread() const
{
    // The mileage only has to be non-empty text; whether it is a number is not checked here.
    return resumeStep == WalkaroundResumeStep::tread && canResumeMileage() && !mileage.isEmpty();
}

bool WalkaroundDraft::canResumeChecklist() const
{
    return resumeStep == WalkaroundResumeStep::checklist && canResumeMileage()
        && !mileage.isEmpty();
}

bool WalkaroundDraft::canResumeMileageFor(const QString &id) const
{
    return canResumeMileage() && sameVehicle(*this, id);
}

bool WalkaroundDraft::canResumeTreadFor(const QString &id) const
{
    return canResumeTread() && sameVehicle(*this, id);
}

bool WalkaroundDraft::canResumeChecklistFor(const QString &id) const
{
    return canResumeChecklist() && sameVehicle(*this, id);
}

// The draft's mileage and levels are not part of this route, unlike the two routes below.
QString WalkaroundDraft::mileageRoute() const
{
    return AppRoutes::mileageFor(vehicleId, registration, shiftId, shiftVehicleUsageId);
}

QString WalkaroundDraft::treadRoute() const
{
    return AppRoutes::walkaroundTreadFor(stepArgs(*this));
}

QString WalkaroundDraft::checklistRoute() const
{
    return AppRoutes::checklistFor(stepArgs(*this));
}

QString WalkaroundResume::destination(const std::optional<Json> &stored,
                                      bool activeUsageWithoutCheck,
                                      const std::optional<QString> &shiftId,
                                      const std::optional<QString> &usageId,
                                      const std::optional<QString> &usageRegistration,
                                      const std::optional<QString> &usageVehicleId)
{
    // Without an active usage that still lacks a check, the stored draft is not even parsed and
    // the driver goes to vehicle selection.
    if (activeUsageWithoutCheck) {
        const std::optional<WalkaroundDraft> draft = WalkaroundDraft::tryParse(stored);
        const QString vehicleId = usageVehicleId.value_or(QString()).trimmed();
        const QString registration = usageRegistration.value_or(QString()).trimmed();
        // The order matters: the checklist and tread tests each demand their own step, but the
        // mileage test accepts any step and would hide both if asked first. A checklist draft for
        // this vehicle with an empty mileage fails the first two and opens the mileage screen.
        if (draft && draft->canResumeChecklistFor(vehicleId))
            return draft->checklistRoute();
        if (draft && draft->canResumeTreadFor(vehicleId))
            return draft->treadRoute();
        if (draft && draft->canResumeMileageFor(vehicleId))
            return draft->mileageRoute();
        // Reached when there is no draft or it belongs to another vehicle. The route is then built
        // from the usage alone, and needs both its vehicle id and registration.
        if (!vehicleId.isEmpty() && !registration.isEmpty())
            return AppRoutes::mileageFor(vehicleId, registration, shiftId, usageId);
    }
    return AppRoutes::selectVehicleFor(shiftId, usageId, usageVehicleId);
}

QString WalkaroundResume::destinationForUsage(const std::optional<Json> &stored,
                                              const std::optional<ShiftVehicleUsage> &usage,
                                              const std::optional<QString> &shiftId)
{
    // With no usage there is no vehicle to match a draft against, so this leads to vehicle
    // selection.
    if (!usage)
        return destination(stored, false, shiftId, std::nullopt, std::nullopt, std::nullopt);
    // Both conditions must hold: a usage that is no longer active, or one that already lists a
    // check, does not reopen a draft.
    const bool withoutCheck
        = usage->status == ShiftVehicleUsageStatus::active && usage->walkaroundCheckIds.isEmpty();
    return destination(stored, withoutCheck, shiftId, usage->id, usage->vehicleRegistrationSnapshot,
                       usage->vehicleId);
}
