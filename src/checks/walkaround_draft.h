#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "checks/walkaround_check.h"
#include "fleet/shift_vehicle_usage.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

// The step the walkaround was last saved from. JSON form = the name.
enum class WalkaroundResumeStep { mileage, tread, checklist };

// The one walkaround in progress on the device, as the step screens save it. Photos are never
// part of it (image bytes have no place in the preferences store); only which items had some,
// so that a restored checklist can say where they must be added again.
struct WalkaroundDraft
{
    QString vehicleId; // never empty
    QString registration;
    QString mileage; // as typed, trimmed
    WalkaroundResumeStep resumeStep = WalkaroundResumeStep::mileage;
    std::optional<QString> shiftId;
    std::optional<QString> shiftVehicleUsageId;
    std::optional<QString> mileageOverrideReason;
    bool mileageOverrideConfirmed = false;
    // A speedo reading, tenth and all.
    std::optional<double> previousMileageRecorded;
    QStringList touched;
    QHash<QString, ChecklistItemStatus> itemStatuses;
    QHash<QString, QString> itemNotes;
    std::optional<QString> startedAt;
    std::optional<QString> fuelLevel;
    std::optional<QString> adblueLevel;
    QList<TyreTreadReading> tyreTreadDepths;
    Json tyreDefectEntries = Json::object(); // item id to a list of entry draft objects
    std::optional<QString> resumeSection;
    std::optional<double> scrollOffset;
    std::optional<QString> generalDefectNotes;
    std::optional<QString> clientOperationId;
    // Items that had photos, on the item or on one of its tyre entries. JSON "itemsWithPhotos",
    // written only when not empty.
    QStringList itemsWithPhotos;

    Json toJson() const;
    // None for a missing or blank vehicle id; every other key falls back to its default.
    static std::optional<WalkaroundDraft> tryParse(const std::optional<Json> &stored);
    // The stored start when it parses, else the fallback: a walkaround's start never moves.
    static platform::DateTime lockStartedAt(const std::optional<QString> &stored,
                                            const platform::DateTime &fallback);

    bool canResumeMileage() const;
    bool canResumeTread() const;
    bool canResumeChecklist() const;
    bool canResumeMileageFor(const QString &vehicleId) const;
    bool canResumeTreadFor(const QString &vehicleId) const;
    bool canResumeChecklistFor(const QString &vehicleId) const;

    QString mileageRoute() const;
    QString treadRoute() const;
    QString checklistRoute() const;

    bool operator==(const WalkaroundDraft &) const = default;
};

class WalkaroundResume
{
public:
    WalkaroundResume() = delete;

    // Where "Start Plimsorra" leads. A stored draft is offered only while the driver has an
    // active usage without a check, and only for that usage's vehicle.
    static QString destination(const std::optional<Json> &stored, bool activeUsageWithoutCheck,
                               const std::optional<QString> &shiftId,
                               const std::optional<QString> &usageId,
                               const std::optional<QString> &usageRegistration,
                               const std::optional<QString> &usageVehicleId);
    // The same for the driver's usage on the shift (none: no usage): its draft is offered while
    // the usage is active and has no check yet.
    static QString destinationForUsage(const std::optional<Json> &stored,
                                       const std::optional<ShiftVehicleUsage> &usage,
                                       const std::optional<QString> &shiftId);
};
