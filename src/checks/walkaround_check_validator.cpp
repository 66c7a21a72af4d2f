/*
 * Decides whether a checklist may be submitted by collecting a label for everything still missing,
 * first readings, then tread depths, then items. validate drives this, itemLabels answers for a
 * single item, and blockingMessage turns the labels into one sentence. The check is valid exactly
 * when no label was collected.
 */
#include "checks/walkaround_check_validator.h"

#include <QStringList>
#include <algorithm>

#include "checks/tyre_checklist_helper.h"
#include "checks/tyre_tread_depth.h"

namespace {

// Needs at least one label. The number counts labels, not items: a missing mileage plus one failed
// item lacking both notes and photo gives "3 remaining".
QString blockingMessage(const QStringList &missing)
{
    if (missing.size() == 1)
        return QStringLiteral("Complete %1 before submitting.").arg(missing.front());
    return QStringLiteral("Complete all required items before submitting (%1 remaining).")
        .arg(missing.size());
}

QStringList itemLabels(const ChecklistItem &item, const WalkaroundCheckValidator::Input &input)
{
    // An untouched item is incomplete whatever its status, because the default status clear would
    // otherwise pass for an answer.
    if (!input.touchedIds.contains(item.id))
        return {item.title};
    if (!ChecklistItemStatusX::isFailure(item.status))
        return {};
    QStringList labels;
    const QList<TyreDefectEntry> entries = input.tyreEntries.value(item.id);
    if (TyreChecklistHelper::requiresPositionedDefect(item)) {
        // One complete entry is enough; further unfinished entries do not block.
        if (std::none_of(entries.cbegin(), entries.cend(), TyreChecklistHelper::isEntryComplete))
            labels.append(TyreChecklistHelper::labelsFor(item).missingLabel);
    } else if (item.notesRequiredOnFailure && item.defectNotes.trimmed().isEmpty()) {
        labels.append(item.title + QStringLiteral(" defect notes"));
    }
    if (item.photoRequiredOnFailure) {
        // A photo on any tyre entry satisfies the rule, even when that entry is itself incomplete.
        const bool entryPhoto
            = std::any_of(entries.cbegin(), entries.cend(),
                          [](const TyreDefectEntry &e) { return !e.photos.isEmpty(); });
        if (input.itemPhotos.value(item.id).isEmpty() && !entryPhoto)
            labels.append(item.title + QStringLiteral(" photo"));
    }
    return labels;
}

} // namespace

WalkaroundCheckValidation WalkaroundCheckValidator::validate(const Input &input)
{
    WalkaroundCheckValidation result;
    QStringList missing;
    // A mileage of 0 or below counts as not entered.
    if (!input.mileage || *input.mileage <= 0)
        missing.append(QStringLiteral("Mileage"));
    if (!input.fuelLevel)
        missing.append(QStringLiteral("Fuel level"));
    if (input.adblueRequired && !input.adblueLevel)
        missing.append(QStringLiteral("AdBlue level"));
    // Taken before tread and item labels are added, so it covers only mileage, fuel and AdBlue.
    result.missingReadings = !missing.isEmpty();
    if (input.treadDepthsRequired) {
        const QStringList tread = TyreTreadDepth::missingLabels(input.treadReadings, false, false);
        result.missingTreadDepths = !tread.isEmpty();
        missing.append(tread);
    }
    if (input.items.isEmpty())
        missing.append(QStringLiteral("Checklist"));
    for (const ChecklistItem &item : input.items) {
        const QStringList labels = itemLabels(item, input);
        if (!labels.isEmpty() && !result.firstIncompleteItemId)
            result.firstIncompleteItemId = item.id;
        missing.append(labels);
    }
    result.isValid = missing.isEmpty();
    if (!result.isValid)
        result.blockingMessage = blockingMessage(missing);
    return result;
}
