/*
 * Decides from an item's key and title whether its defects are recorded per tyre or per wheel, and
 * supplies the form texts for that case. Entries filled in on such a form pass through the
 * completeness test and are then joined into one notes text. The position picker combines the
 * vehicle's layout with what the other entries hold, so one tyre is not offered twice. Nothing
 * here keeps state apart from one constant list.
 */
#include "checks/tyre_checklist_helper.h"

#include <QSet>

#include "checks/tyre_tread_depth.h"

// The keys must match in full, while the title needs only to contain the word in either spelling,
// so "Spare Tyre pressure" qualifies with no key at all.
bool TyreChecklistHelper::requiresTyrePosition(const ChecklistItem &item)
{
    const QString key = item.itemKey.value_or(QString()).toLower();
    const QString title = item.title.toLower();
    return key == QLatin1String("tyre_condition") || key == QLatin1String("tread_depth")
        || title.contains(QLatin1String("tyre")) || title.contains(QLatin1String("tire"));
}

bool TyreChecklistHelper::requiresWheelNutsPosition(const ChecklistItem &item)
{
    return item.itemKey.value_or(QString()).toLower() == QLatin1String("wheel_nuts")
        || item.title.toLower().contains(QLatin1String("wheel nut"));
}

bool TyreChecklistHelper::requiresPositionedDefect(const ChecklistItem &item)
{
    return requiresTyrePosition(item) || requiresWheelNutsPosition(item);
}

PositionedDefectLabels TyreChecklistHelper::labelsFor(const ChecklistItem &item)
{
    // This test has to come first: a title such as "Tyres and wheel nuts" satisfies both rules,
    // and the tyre texts below are the fallback for everything else.
    if (requiresWheelNutsPosition(item))
        return {QStringLiteral("Record each affected wheel separately"),
                QStringLiteral("Wheel"),
                QStringLiteral("Which wheel?"),
                QStringLiteral("Select wheel"),
                QStringLiteral("What is wrong with the wheel nuts?"),
                QStringLiteral("Add another wheel"),
                QStringLiteral("Remove wheel"),
                QStringLiteral("per wheel"),
                item.title + QStringLiteral(" wheel defects")};
    return {QStringLiteral("Record each affected tyre separately"),
            QStringLiteral("Tyre"),
            QStringLiteral("Which tyre?"),
            QStringLiteral("Select tyre"),
            QStringLiteral("What is wrong with this tyre?"),
            QStringLiteral("Add another tyre"),
            QStringLiteral("Remove tyre"),
            QStringLiteral("per tyre"),
            item.title + QStringLiteral(" tyre defects")};
}

bool TyreChecklistHelper::isEntryComplete(const TyreDefectEntry &entry)
{
    return !entry.tyrePosition.value_or(QString()).trimmed().isEmpty()
        && !entry.description.trimmed().isEmpty();
}

// Both parts are trimmed before joining: " Nearside front " with "cut" gives "Nearside front:
// cut". If one part is blank the other stands alone without the colon, and two blanks give an
// empty text.
QString TyreChecklistHelper::formatDefectNotes(const QString &description,
                                               const std::optional<QString> &position)
{
    const QString p = position.value_or(QString()).trimmed();
    const QString d = description.trimmed();
    if (p.isEmpty())
        return d;
    if (!d.isEmpty())
        return p + QStringLiteral(": ") + d;
    return p;
}

QString TyreChecklistHelper::formatAllDefectNotes(const QList<TyreDefectEntry> &entries)
{
    QStringList lines;
    for (const TyreDefectEntry &entry : entries) {
        // Half-filled entries are left out silently, so callers that must not lose them need to
        // check completeness first.
        if (isEntryComplete(entry))
            lines.append(formatDefectNotes(entry.description, entry.tyrePosition));
    }
    return lines.join(QLatin1Char('\n'));
}

// Picker order, which differs from the report order: it pairs the two sides and puts the outer
// rear tyres before the inner ones.
const QStringList &TyreChecklistHelper::defectPositionOrder()
{
    static const QStringList order{
        TyreTreadDepth::nearsideFront,     TyreTreadDepth::offsideFront,
        TyreTreadDepth::nearsideRearOuter, TyreTreadDepth::offsideRearOuter,
        TyreTreadDepth::nearsideRearInner, TyreTreadDepth::offsideRearInner,
        TyreTreadDepth::spareWheel,
    };
    return order;
}

// With the default layout and entries holding "Nearside front" and "Offside front", index 0 gets
// six choices: its own "Nearside front" and the five that are free. An index outside the list,
// such as -1, has no position of its own, so both held ones are left out.
QStringList TyreChecklistHelper::availablePositions(const QList<TyreDefectEntry> &entries,
                                                    qsizetype index, const TyreLayout &layout)
{
    const QStringList fitted = TyreTreadDepth::positions(layout);
    QSet<QString> taken;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i != index && entries.at(i).tyrePosition)
            taken.insert(*entries.at(i).tyrePosition);
    }
    // The bounds test must precede at(), which requires a valid index. An empty optional equals no
    // position in the loop below.
    const std::optional<QString> own
        = index >= 0 && index < entries.size() ? entries.at(index).tyrePosition : std::nullopt;
    QStringList result;
    for (const QString &position : defectPositionOrder()) {
        // An entry keeps a position it already holds, even one the layout no longer has.
        if ((fitted.contains(position) && !taken.contains(position)) || position == own)
            result.append(position);
    }
    return result;
}
