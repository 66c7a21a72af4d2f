/*
 * Declares the check that runs before submission, with its input gathered in one struct and its
 * result giving both the sentence to show and the place to go.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "checks/walkaround_check.h"
#include "fleet/level_readings.h"

struct WalkaroundCheckValidation
{
    bool isValid = true;
    // Set only when isValid is false.
    std::optional<QString> blockingMessage;
    bool missingReadings = false;
    bool missingTreadDepths = false;
    // Stays unset when only readings, tread depths or the whole checklist are missing.
    std::optional<QString> firstIncompleteItemId;
};

// What stops a checklist from being submitted, as one sentence.
class WalkaroundCheckValidator
{
public:
    WalkaroundCheckValidator() = delete;

    struct Input
    {
        std::optional<FuelLevelReading> fuelLevel;
        std::optional<AdBlueLevelReading> adblueLevel;
        QList<ChecklistItem> items;
        std::optional<double> mileage;
        // Keyed by item id, like touchedIds and tyreEntries.
        QHash<QString, QList<QByteArray>> itemPhotos;
        bool adblueRequired = false;
        bool treadDepthsRequired = false;
        // Items the driver has answered; the others count as incomplete.
        QSet<QString> touchedIds;
        QHash<QString, QList<TyreDefectEntry>> tyreEntries;
        QList<TyreTreadReading> treadReadings;
    };

    static WalkaroundCheckValidation validate(const Input &input);
};
