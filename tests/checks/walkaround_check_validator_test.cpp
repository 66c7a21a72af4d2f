/*
 * Checks that the walkaround validator passes a filled-in check and otherwise blocks it with one
 * message, and that the tyre helper picks labels, free positions and notes. The validator cases
 * start from readyInput(), which passes as it stands, and each alters it through its own lambda,
 * so a message can be traced to that change. A lone gap is named in the message, while several are
 * only counted.
 */
#include <functional>
#include <gtest/gtest.h>

#include "checks/tyre_checklist_helper.h"
#include "checks/walkaround_check_validator.h"

namespace walkaround_check_validator_test {

namespace {

ChecklistItem item(const char *id, const char *title, ChecklistItemStatus status)
{
    ChecklistItem value;
    value.id = QString::fromLatin1(id);
    value.title = QString::fromLatin1(title);
    value.status = status;
    return value;
}

WalkaroundCheckValidator::Input readyInput()
{
    WalkaroundCheckValidator::Input input;
    input.fuelLevel = FuelLevelReading::full;
    input.mileage = 84210;
    // The id has to match the one in touchedIds, or the baseline itself would hold an untouched
    // item and no longer pass.
    input.items = {item("horn", "Horn", ChecklistItemStatus::clear)};
    input.touchedIds = {QStringLiteral("horn")};
    return input;
}

TEST(WalkaroundCheckValidator, NamesTheOneGapOrCountsThemAll)
{
    struct Case
    {
        const char *name;
        std::function<void(WalkaroundCheckValidator::Input &)> change;
        const char *message;
    };
    const Case cases[] = {
        {"ready", [](auto &) {}, ""},
        {"no mileage", [](auto &i) { i.mileage.reset(); }, "Complete Mileage before submitting."},
        {"untouched item", [](auto &i) { i.touchedIds.clear(); },
         "Complete Horn before submitting."},
        {"fault without notes",
         [](auto &i) { i.items = {item("horn", "Horn", ChecklistItemStatus::fault)}; },
         "Complete Horn defect notes before submitting."},
        {"fault without notes or photo",
         [](auto &i) {
             // Missing notes and a missing photo are separate gaps, so this one faulty item gives
             // a count of 2.
             ChecklistItem horn = item("horn", "Horn", ChecklistItemStatus::fault);
             horn.photoRequiredOnFailure = true;
             i.items = {horn};
         },
         "Complete all required items before submitting (2 remaining)."},
        {"tyre fault without an entry",
         [](auto &i) { i.items = {item("horn", "Tyres", ChecklistItemStatus::fault)}; },
         "Complete Tyres tyre defects before submitting."},
        {"no checklist", [](auto &i) { i.items.clear(); }, "Complete Checklist before submitting."},
        {"tread required", [](auto &i) { i.treadDepthsRequired = true; },
         "Complete all required items before submitting (4 remaining)."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Building the input afresh keeps one case's change out of the next.
        WalkaroundCheckValidator::Input input = readyInput();
        c.change(input);
        const WalkaroundCheckValidation result = WalkaroundCheckValidator::validate(input);
        // When there is no message, value_or gives a null QString, which compares equal to the
        // empty text the ready case expects.
        EXPECT_EQ(result.blockingMessage.value_or(QString()), QString::fromLatin1(c.message));
        EXPECT_EQ(result.isValid, QByteArray(c.message).isEmpty());
    }
}

TEST(TyreChecklistHelper, WheelNutsWinAndEntriesNeverShareAPosition)
{
    const ChecklistItem both = item("x", "Tyre and wheel nut check", ChecklistItemStatus::fault);
    EXPECT_TRUE(TyreChecklistHelper::requiresPositionedDefect(both));
    EXPECT_EQ(TyreChecklistHelper::labelsFor(both).noun, QStringLiteral("Wheel"));

    TyreDefectEntry first;
    first.tyrePosition = QStringLiteral("Nearside front");
    TyreDefectEntry second;
    QList<TyreDefectEntry> entries{first, second};
    // Entry 0 holds Nearside front, so that position is missing from the six offered to entry 1,
    // which has none yet.
    EXPECT_EQ(TyreChecklistHelper::availablePositions(entries, 1).size(), 6);
    entries[1].tyrePosition = QStringLiteral("Spare wheel");
    // A position taken by another entry is withheld, but an entry's own position stays on offer to
    // it.
    EXPECT_FALSE(TyreChecklistHelper::availablePositions(entries, 0).contains("Spare wheel"));
    EXPECT_TRUE(TyreChecklistHelper::availablePositions(entries, 0).contains("Nearside front"));

    entries[0].description = QStringLiteral("Cut");
    // Entry 1 has a position but no description, and adds nothing to the notes.
    EXPECT_EQ(TyreChecklistHelper::formatAllDefectNotes(entries),
              QStringLiteral("Nearside front: Cut"));
}

} // namespace

} // namespace walkaround_check_validator_test
