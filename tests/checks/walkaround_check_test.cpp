/*
 * Covers the value types of a walkaround check without a backend: their JSON forms, how loosely
 * typed input is read, and how copies are made. Tread readings and tyre defect drafts are written
 * and read back to show which parts survive. The copy tests separate fields that are kept when not
 * given from those that are always replaced.
 */
#include <gtest/gtest.h>

#include "checks/walkaround_check.h"

namespace {

// A missing depth leaves out mm, and the na key appears only when it is true. A reading with
// neither, such as the spare, is therefore reduced to its position.
TEST(TyreTreadReading, WritesOnlyTheKeysItHasAndReadsThemBack)
{
    const TyreTreadReading notApplicable{QStringLiteral("Offside front"), std::nullopt, true};
    EXPECT_EQ(notApplicable.toJson(), (Json{{"position", "Offside front"}, {"na", true}}));
    EXPECT_EQ(TyreTreadReading::fromJson(notApplicable.toJson()), notApplicable);

    const TyreTreadReading measured{QStringLiteral("Nearside rear"), 3.2, false};
    EXPECT_EQ(measured.toJson(), (Json{{"position", "Nearside rear"}, {"mm", 3.2}}));
    const TyreTreadReading spare{QStringLiteral("Spare"), std::nullopt, false};
    EXPECT_EQ(spare.toJson(), (Json{{"position", "Spare"}}));
}

TEST(TyreTreadReading, ReadsDepthsFromNumbersOrNumberTextAndFlagsOnlyFromTrue)
{
    struct Case
    {
        const char *name;
        Json json;
        std::optional<double> depth;
        bool notApplicable;
    };
    // Depth text is read with a decimal point only, so "4.5" gives 4.5 while "4,5" gives no depth
    // and no error. A null mm counts as absent, so millimetres is tried next. The flag has two
    // accepted key names but needs a JSON true; the text "true" does not count.
    const Case cases[] = {
        {"mm as text with a point", Json{{"position", "A"}, {"mm", "4.5"}}, 4.5, false},
        {"millimetres with a decimal comma", Json{{"position", "A"}, {"millimetres", "4,5"}},
         std::nullopt, false},
        {"null mm falls back to millimetres",
         Json{{"position", "A"}, {"mm", nullptr}, {"millimetres", 2}}, 2.0, false},
        {"na as text is not true", Json{{"position", "A"}, {"na", "true"}}, std::nullopt, false},
        {"notApplicable true", Json{{"position", "A"}, {"notApplicable", true}}, std::nullopt,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TyreTreadReading reading = TyreTreadReading::fromJson(c.json);
        EXPECT_EQ(reading.millimetres, c.depth);
        EXPECT_EQ(reading.notApplicable, c.notApplicable);
    }
}

TEST(TyreTreadReading, ListsKeepOnlyObjectsWithAPosition)
{
    // Anything but an array gives an empty list, including a single reading that was not wrapped
    // in one.
    EXPECT_TRUE(TyreTreadReading::listFromJson(Json{{"position", "A"}}).isEmpty());
    EXPECT_TRUE(TyreTreadReading::listFromJson(Json(3)).isEmpty());
    EXPECT_TRUE(TyreTreadReading::listFromJson(Json()).isEmpty());
    // Of the three entries, the plain text and the one with an empty position are dropped without
    // an error, leaving only B.
    const QList<TyreTreadReading> readings = TyreTreadReading::listFromJson(Json::array(
        {"Nearside front", Json{{"position", ""}}, Json{{"position", "B"}, {"mm", 5}}}));
    ASSERT_EQ(readings.size(), 1);
    EXPECT_EQ(readings.front().position, QStringLiteral("B"));
}

TEST(TyreTreadReading, MarkingNotApplicableClearsTheDepthAndADepthClearsTheMark)
{
    const TyreTreadReading measured{QStringLiteral("A"), 4.0, false};
    // A reading holds either a depth or the mark, so setting one must remove the other. Here 4.0
    // disappears when the mark is set, and the later 2.5 comes with the mark turned off.
    const TyreTreadReading marked = measured.copyWith(std::nullopt, true, true);
    EXPECT_EQ(marked, (TyreTreadReading{QStringLiteral("A"), std::nullopt, true}));
    EXPECT_EQ(marked.copyWith(2.5, false, false),
              (TyreTreadReading{QStringLiteral("A"), 2.5, false}));
}

TEST(TyreDefectEntry, TheDraftKeepsAPositionOnlyWhenItIsNotBlankAndNeverThePhotos)
{
    TyreDefectEntry entry;
    // Spaces alone count as blank, so the position key is left out of the draft.
    entry.tyrePosition = QStringLiteral("   ");
    entry.description = QStringLiteral("Cut in sidewall");
    entry.photos = {QByteArray("jpeg")};
    EXPECT_EQ(entry.toDraftJson(), (Json{{"description", "Cut in sidewall"}}));

    entry.tyrePosition = QStringLiteral("Offside rear");
    const TyreDefectEntry restored = TyreDefectEntry::fromDraftJson(entry.toDraftJson());
    EXPECT_EQ(restored.tyrePosition, QStringLiteral("Offside rear"));
    EXPECT_EQ(restored.description, entry.description);
    // Photos are not part of the draft, so a restored entry has none and they must be kept or
    // added separately.
    EXPECT_TRUE(restored.photos.isEmpty());

    // The clear flag wins over a position given in the same change.
    TyreDefectEntry::Changes clear;
    clear.tyrePosition = QStringLiteral("ignored");
    clear.clearTyrePosition = true;
    EXPECT_FALSE(entry.copyWith(clear).tyrePosition.has_value());
}

TEST(ChecklistItemStatus, ParsesTrimmedExactNamesAndFallsBackToClear)
{
    struct Case
    {
        std::optional<QString> text;
        ChecklistItemStatus status;
    };
    // The text is trimmed first and then compared with exact case, so " fault " is accepted but
    // "Fault" is not. Missing, empty and unknown text all give clear, which means a misspelt fault
    // reads as no fault.
    const Case cases[] = {
        {QStringLiteral(" fault "), ChecklistItemStatus::fault},
        {QStringLiteral("notApplicable"), ChecklistItemStatus::notApplicable},
        {QStringLiteral("defect"), ChecklistItemStatus::defect},
        {QStringLiteral("Fault"), ChecklistItemStatus::clear},
        {QString(), ChecklistItemStatus::clear},
        {std::nullopt, ChecklistItemStatus::clear},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.value_or(QStringLiteral("<null>")).toStdString());
        EXPECT_EQ(ChecklistItemStatusX::parse(c.text), c.status);
    }
}

TEST(WalkaroundCheck, CopiesKeepWhatIsNotGivenAndItemNotesAlwaysReplace)
{
    WalkaroundCheck check;
    check.officeNote = QStringLiteral("Seen");
    check.templateVersion = 2;
    WalkaroundCheck::Changes changes;
    changes.status = WalkaroundCheckStatus::pass;
    const WalkaroundCheck copy = check.copyWith(changes);
    EXPECT_EQ(copy.officeNote, QStringLiteral("Seen"));
    EXPECT_EQ(copy.templateVersion, 2);
    EXPECT_EQ(copy.status, WalkaroundCheckStatus::pass);

    ChecklistItem item;
    item.status = ChecklistItemStatus::fault;
    item.defectNotes = QStringLiteral("Cracked");
    // The notes argument has no way to say "keep": empty text erases the old notes, so a caller
    // who wants them must pass them again. A missing status, by contrast, keeps the current one,
    // as the last assertion shows.
    const ChecklistItem cleared = item.copyWith(ChecklistItemStatus::clear, QString());
    EXPECT_EQ(cleared.status, ChecklistItemStatus::clear);
    EXPECT_TRUE(cleared.defectNotes.isEmpty());
    EXPECT_EQ(item.copyWith(std::nullopt, QStringLiteral("x")).status, ChecklistItemStatus::fault);
}

} // namespace
