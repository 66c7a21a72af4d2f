#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "checks/tyre_tread_depth.h"
#include "checks/walkaround_check.h"

// The texts of a per-tyre or per-wheel defect form.
struct PositionedDefectLabels
{
    QString instruction;
    QString noun;
    QString pickerLabel;
    QString pickerHint;
    QString descriptionHint;
    QString addLabel;
    QString removeLabel;
    QString photoUnit;
    QString missingLabel;

    bool operator==(const PositionedDefectLabels &) const = default;
};

// Which checklist items record their defect per tyre or per wheel, and how those entries read.
class TyreChecklistHelper
{
public:
    TyreChecklistHelper() = delete;

    static bool requiresTyrePosition(const ChecklistItem &item);
    static bool requiresWheelNutsPosition(const ChecklistItem &item);
    static bool requiresPositionedDefect(const ChecklistItem &item);
    // The wheel-nut texts win when both apply.
    static PositionedDefectLabels labelsFor(const ChecklistItem &item);
    // A position and a description, both not blank.
    static bool isEntryComplete(const TyreDefectEntry &entry);
    static QString formatDefectNotes(const QString &description,
                                     const std::optional<QString> &position);
    // The complete entries, one line each.
    static QString formatAllDefectNotes(const QList<TyreDefectEntry> &entries);
    // The positions the entry at the index may choose: none another entry holds, plus its own.
    // Only the positions of the vehicle's layout are offered; by default all seven.
    static QStringList availablePositions(const QList<TyreDefectEntry> &entries, qsizetype index,
                                          const TyreLayout &layout = {});
    static const QStringList &defectPositionOrder();
};
