#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "checks/checklist_template_document.h"
#include "fleet/level_readings.h"
#include "fleet/vehicle.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

// Wire value = the name.
enum class WalkaroundCheckStatus { draft, pass, defectReported };

namespace WalkaroundCheckStatusX {
QString name(WalkaroundCheckStatus status);
} // namespace WalkaroundCheckStatusX

// fault and defect are the failed answers (defect only on older stored checks); clear, ok and
// notApplicable are no fault. Wire value = the name.
enum class ChecklistItemStatus { clear, fault, ok, defect, notApplicable };

namespace ChecklistItemStatusX {
QString name(ChecklistItemStatus status);
// Trimmed, exact match of a name; anything else, and no text, is clear.
ChecklistItemStatus parse(const std::optional<QString> &text);
bool isFailure(ChecklistItemStatus status);
} // namespace ChecklistItemStatusX

// One answered checklist item.
struct ChecklistItem
{
    QString id;
    QString section;
    QString title;
    std::optional<QString> description;
    ChecklistItemStatus status = ChecklistItemStatus::clear;
    QString defectNotes;
    ChecklistItemType itemType = ChecklistItemType::faultCheck;
    std::optional<QString> itemKey;
    std::optional<QString> sectionKey;
    bool required = true;
    bool coreLocked = true;
    bool photoRequiredOnFailure = false;
    bool notesRequiredOnFailure = true;

    // The notes always replace the current ones; the status only when given.
    ChecklistItem copyWith(std::optional<ChecklistItemStatus> newStatus,
                           QString newDefectNotes) const;

    bool operator==(const ChecklistItem &) const = default;
};

// One tyre's tread depth. A position marked not applicable carries no depth.
struct TyreTreadReading
{
    QString position;
    std::optional<double> millimetres;
    bool notApplicable = false;

    // {"position", "mm" when measured, "na": true when not applicable}.
    Json toJson() const;
    // Also reads the longer keys "millimetres" and "notApplicable"; never fails.
    static TyreTreadReading fromJson(const Json &json);
    // Only the objects of a list, and only those with a position, in order.
    static QList<TyreTreadReading> listFromJson(const Json &json);
    // clearMillimetres wins over a given depth; the position is always kept.
    TyreTreadReading copyWith(std::optional<double> newMillimetres, bool clearMillimetres,
                              bool newNotApplicable) const;

    bool operator==(const TyreTreadReading &) const = default;
};

// A tyre defect written up during a check; lives only in the device's draft, without its
// photos.
struct TyreDefectEntry
{
    std::optional<QString> tyrePosition;
    QString description;
    QList<QByteArray> photos;

    Json toDraftJson() const;
    static TyreDefectEntry fromDraftJson(const Json &json);

    struct Changes
    {
        std::optional<QString> tyrePosition{};
        // Wins over tyrePosition.
        bool clearTyrePosition = false;
        std::optional<QString> description{};
        std::optional<QList<QByteArray>> photos{};
    };
    TyreDefectEntry copyWith(const Changes &changes) const;

    bool operator==(const TyreDefectEntry &) const = default;
};

// One vehicle check as submitted or read back; also the readings-only records (template keys
// "operational_readings" and "tyre_tread_readings").
struct WalkaroundCheck
{
    QString id; // empty until stored
    QString companyId;
    Vehicle vehicle; // as it was at the check
    QString driverId;
    QString driverNameSnapshot;
    double mileage = 0; // in the vehicle's odometer unit
    platform::DateTime startedAt;
    std::optional<platform::DateTime> submittedAt;
    WalkaroundCheckStatus status = WalkaroundCheckStatus::draft;
    QList<ChecklistItem> items;
    std::optional<QString> officeNote;
    std::optional<int> durationSeconds;
    QStringList defectIds;
    std::optional<QString> shiftId;
    std::optional<QString> shiftVehicleUsageId;
    std::optional<QString> templateId;
    std::optional<QString> templateKey;
    std::optional<int> templateVersion;
    std::optional<FuelLevelReading> fuelLevel;
    std::optional<AdBlueLevelReading> adblueLevel;
    QList<TyreTreadReading> tyreTreadDepths;
    std::optional<QString> mileageOverrideReason;
    bool mileageOverrideConfirmed = false;
    std::optional<double> previousMileageRecorded;
    std::optional<double> endMileage;
    std::optional<FuelLevelReading> endFuelLevel;
    std::optional<AdBlueLevelReading> endAdblueLevel;
    std::optional<platform::DateTime> endReadingsAt;
    // Set by the backend when this record was folded into another check.
    std::optional<QString> mergedIntoCheckId;

    // A field left unset keeps its value, so a nullable field cannot be cleared here.
    struct Changes
    {
        std::optional<QString> id{};
        std::optional<QString> companyId{};
        std::optional<WalkaroundCheckStatus> status{};
        std::optional<QList<ChecklistItem>> items{};
        std::optional<QString> officeNote{};
        std::optional<int> durationSeconds{};
        std::optional<QStringList> defectIds{};
        std::optional<QString> shiftVehicleUsageId{};
        std::optional<QString> templateKey{};
        std::optional<int> templateVersion{};
        std::optional<QList<TyreTreadReading>> tyreTreadDepths{};
        std::optional<double> endMileage{};
        std::optional<FuelLevelReading> endFuelLevel{};
        std::optional<AdBlueLevelReading> endAdblueLevel{};
        std::optional<platform::DateTime> endReadingsAt{};
    };
    WalkaroundCheck copyWith(const Changes &changes) const;

    bool operator==(const WalkaroundCheck &) const = default;
};
