/*
 * Converts checks, checklist items, tyre readings and defect entries between their in-memory form
 * and stored text or JSON, and makes changed copies of them. Statuses go through constant tables
 * that serve both writing and reading, so the two directions cannot drift apart. The JSON readers
 * tolerate malformed input by leaving fields at their defaults, and the writers omit optional
 * values that are unset. The copy methods leave the source untouched and share the helpers that
 * treat an empty optional as "keep the current value".
 */
#include "checks/walkaround_check.h"

#include "backend/wire_value_table.h"
#include "checks/walkaround_check_rows.h"

namespace {

template <typename T> void assignIfGiven(T &field, const std::optional<T> &value)
{
    if (value)
        field = *value;
}

// Needed for fields that are themselves optional, where the overload above cannot deduce a single
// T. Neither overload can reset a field to none, which is why some copy methods take a separate
// clear flag.
template <typename T> void assignIfGiven(std::optional<T> &field, const std::optional<T> &value)
{
    if (value)
        field = value;
}

// These texts are both written and matched, so changing one means that values already stored under
// the old text no longer match.
constexpr WireValue<WalkaroundCheckStatus> kWalkaroundCheckStatusWire[] = {
    {WalkaroundCheckStatus::draft, "draft"},
    {WalkaroundCheckStatus::pass, "pass"},
    {WalkaroundCheckStatus::defectReported, "defectReported"},
};

constexpr WireValue<ChecklistItemStatus> kChecklistItemStatusWire[] = {
    {ChecklistItemStatus::clear, "clear"},
    {ChecklistItemStatus::fault, "fault"},
    {ChecklistItemStatus::ok, "ok"},
    {ChecklistItemStatus::defect, "defect"},
    {ChecklistItemStatus::notApplicable, "notApplicable"},
};

// A JSON value as a depth: numbers as they are, other values through their text form.
std::optional<double> depthOf(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_number())
        return value.get<double>();
    // A depth stored as the string "7.5" is still read. Unlike parseMm, a decimal comma is not
    // converted, so "7,5" gives none, as does a boolean, whose text is not a number.
    const QString text
        = value.is_string() ? platform::json::string(value) : platform::json::dumpString(value);
    bool ok = false;
    const double depth = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return depth;
}

// Only a JSON true counts; a missing key, the number 1 or the string "true" is false.
bool isTrue(const Json &object, const char *key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

} // namespace

namespace WalkaroundCheckStatusX {

QString name(WalkaroundCheckStatus status)
{
    return wireTableText(kWalkaroundCheckStatusWire, status);
}

} // namespace WalkaroundCheckStatusX

// The row reader's parser lives here, beside the table it reads.
WalkaroundCheckStatus
SupabaseRowMappers::walkaroundStatusFromString(const std::optional<QString> &text)
{
    // Text that matches no status becomes draft, so an unknown value does not pass for a submitted
    // result.
    return wireTableMatch(kWalkaroundCheckStatusWire, text).value_or(WalkaroundCheckStatus::draft);
}

namespace ChecklistItemStatusX {

QString name(ChecklistItemStatus status)
{
    return wireTableText(kChecklistItemStatusWire, status);
}

ChecklistItemStatus parse(const std::optional<QString> &text)
{
    // Text that matches no entry becomes clear, which isFailure does not count as a failure.
    return wireTableMatch(kChecklistItemStatusWire, wireTextTrimmed(text))
        .value_or(ChecklistItemStatus::clear);
}

bool isFailure(ChecklistItemStatus status)
{
    return status == ChecklistItemStatus::fault || status == ChecklistItemStatus::defect;
}

} // namespace ChecklistItemStatusX

// The two arguments behave differently: an empty status keeps the old one, but the notes are
// replaced on each call. Pass the current notes to keep them.
ChecklistItem ChecklistItem::copyWith(std::optional<ChecklistItemStatus> newStatus,
                                      QString newDefectNotes) const
{
    ChecklistItem copy = *this;
    assignIfGiven(copy.status, newStatus);
    copy.defectNotes = std::move(newDefectNotes);
    return copy;
}

Json TyreTreadReading::toJson() const
{
    Json json = Json::object();
    json["position"] = position;
    // Unset values are left out instead of written as null or false, so a spare marked not
    // applicable with no depth becomes position plus "na": true. fromJson restores the same state
    // from the missing key.
    if (millimetres)
        json["mm"] = *millimetres;
    if (notApplicable)
        json["na"] = true;
    return json;
}

TyreTreadReading TyreTreadReading::fromJson(const Json &json)
{
    TyreTreadReading reading;
    if (!json.is_object())
        return reading;
    const Json &position = platform::json::valueAt(json, "position");
    if (!position.is_null())
        reading.position = position.is_string() ? platform::json::string(position)
                                                : platform::json::dumpString(position);
    const Json &mm = platform::json::valueAt(json, "mm");
    // The longer key is tried only when "mm" is null. An unreadable "mm" such as "abc" gives no
    // depth and does not fall back.
    reading.millimetres = depthOf(mm.is_null() ? platform::json::valueAt(json, "millimetres") : mm);
    reading.notApplicable = isTrue(json, "na") || isTrue(json, "notApplicable");
    return reading;
}

QList<TyreTreadReading> TyreTreadReading::listFromJson(const Json &json)
{
    QList<TyreTreadReading> readings;
    if (!json.is_array())
        return readings;
    for (const Json &element : json) {
        if (!element.is_object())
            continue;
        TyreTreadReading reading = fromJson(element);
        // Readings are looked up by position, so one without a position could not be found again
        // and is dropped. Bad elements are skipped singly and the rest of the list survives.
        if (!reading.position.isEmpty())
            readings.append(std::move(reading));
    }
    return readings;
}

// Clearing wins over a new depth given in the same call. The not-applicable mark is overwritten
// each time, so pass the current value to keep it.
TyreTreadReading TyreTreadReading::copyWith(std::optional<double> newMillimetres,
                                            bool clearMillimetres, bool newNotApplicable) const
{
    TyreTreadReading copy = *this;
    if (clearMillimetres)
        copy.millimetres.reset();
    else
        assignIfGiven(copy.millimetres, newMillimetres);
    copy.notApplicable = newNotApplicable;
    return copy;
}

// Photos are not part of the draft, so an entry read back by fromDraftJson has only its position
// and description.
Json TyreDefectEntry::toDraftJson() const
{
    Json json = Json::object();
    if (tyrePosition && !tyrePosition->trimmed().isEmpty())
        json["tyrePosition"] = *tyrePosition;
    json["description"] = description;
    return json;
}

TyreDefectEntry TyreDefectEntry::fromDraftJson(const Json &json)
{
    TyreDefectEntry entry;
    if (!json.is_object())
        return entry;
    const Json &position = platform::json::valueAt(json, "tyrePosition");
    // Stricter than the tread reading's position: a value that is not a string is ignored, not
    // turned into text.
    if (position.is_string())
        entry.tyrePosition = platform::json::string(position);
    const Json &description = platform::json::valueAt(json, "description");
    if (description.is_string())
        entry.description = platform::json::string(description);
    return entry;
}

TyreDefectEntry TyreDefectEntry::copyWith(const Changes &changes) const
{
    TyreDefectEntry copy = *this;
    // The clear flag is needed because an empty position in the changes means "keep", and it wins
    // if both are given.
    if (changes.clearTyrePosition)
        copy.tyrePosition.reset();
    else
        assignIfGiven(copy.tyrePosition, changes.tyrePosition);
    assignIfGiven(copy.description, changes.description);
    assignIfGiven(copy.photos, changes.photos);
    return copy;
}

// Lists such as items and tyreTreadDepths are replaced whole, not merged, so pass the full list. A
// field added to Changes has no effect until it gets its own line here.
WalkaroundCheck WalkaroundCheck::copyWith(const Changes &changes) const
{
    WalkaroundCheck copy = *this;
    assignIfGiven(copy.id, changes.id);
    assignIfGiven(copy.companyId, changes.companyId);
    assignIfGiven(copy.status, changes.status);
    assignIfGiven(copy.items, changes.items);
    assignIfGiven(copy.officeNote, changes.officeNote);
    assignIfGiven(copy.durationSeconds, changes.durationSeconds);
    assignIfGiven(copy.defectIds, changes.defectIds);
    assignIfGiven(copy.shiftVehicleUsageId, changes.shiftVehicleUsageId);
    assignIfGiven(copy.templateKey, changes.templateKey);
    assignIfGiven(copy.templateVersion, changes.templateVersion);
    assignIfGiven(copy.tyreTreadDepths, changes.tyreTreadDepths);
    assignIfGiven(copy.endMileage, changes.endMileage);
    assignIfGiven(copy.endFuelLevel, changes.endFuelLevel);
    assignIfGiven(copy.endAdblueLevel, changes.endAdblueLevel);
    assignIfGiven(copy.endReadingsAt, changes.endReadingsAt);
    return copy;
}
