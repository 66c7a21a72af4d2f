/*
 * Checks that the tyre defect panel shows the entries it is given and reports each edit to its
 * owner through callbacks, without relying on the owner to answer. A recorder supplies those
 * callbacks and writes every call to a log in order, so a test works a control and compares the
 * log. Some tests then play the owner and hand entries back through setEntries, which must update
 * the cards without disturbing a field in use. Others cover which positions are offered for a
 * vehicle's layout and the touch sheet used on the phone.
 */
#include "widgets/tyre_defect_details_panel.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "app/target_platform.h"
#include "platform/ui/picker_sheet.h"
#include "support/await_task.h"
#include "support/window_clicks.h"
#include "widgets/defect_photo_tiles.h"

namespace tyre_defect_details_panel_test {

namespace {

// Returns a whole encoded picture, not raw pixels, because entries hold their photos as file
// bytes.
QByteArray defectPhotoPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// No position means the tyre is not chosen yet. The description is read as Latin-1, so it must not
// hold characters beyond that set. Photos are 120 by 80, off square on purpose of the cropping
// check below.
TyreDefectEntry tyreEntry(std::optional<QString> position, const char *description, int photos = 0)
{
    TyreDefectEntry entry;
    entry.tyrePosition = std::move(position);
    entry.description = QString::fromLatin1(description);
    for (int i = 0; i < photos; ++i)
        entry.photos.append(defectPhotoPng(120, 80));
    return entry;
}

// Labels come from the helper by way of an item that has only a title, so the wording checked in
// the tests is the helper's own.
PositionedDefectLabels tyreLabels()
{
    ChecklistItem item;
    item.title = QStringLiteral("Tyres");
    return TyreChecklistHelper::labelsFor(item);
}

// What the owner was told, in order.
struct PanelCalls
{
    QStringList log;
    // Grows together with the "changed" lines of the log, so the first such line belongs to the
    // entry at index 0 here.
    QList<TyreDefectEntry> changed;

    // The callbacks hold this, so the recorder must stay where it is and outlive the panel; the
    // tests declare it ahead of the panel for that reason.
    TyreDefectPanelActions actions()
    {
        TyreDefectPanelActions out;
        out.entryChanged = [this](int index, TyreDefectEntry entry) {
            log.append(QStringLiteral("changed %1").arg(index));
            changed.append(std::move(entry));
        };
        out.addEntry = [this] { log.append(QStringLiteral("add")); };
        out.removeEntry = [this](int index) { log.append(QStringLiteral("remove %1").arg(index)); };
        // A QCoro task starts running at once, so the line is in the log by the time the call
        // returns, with no pumping needed.
        out.addPhotos = [this](int index) -> QCoro::Task<> {
            log.append(QStringLiteral("photos %1").arg(index));
            co_return;
        };
        out.removeAllPhotos
            = [this](int index) { log.append(QStringLiteral("remove all %1").arg(index)); };
        // The log puts the entry first and the photo second: "remove photo 1 1" is the second
        // photo of the second entry.
        out.removePhoto = [this](int index, int photo) {
            log.append(QStringLiteral("remove photo %1 %2").arg(index).arg(photo));
        };
        return out;
    }
};

QString chipOf(TyreDefectEntryCard *card)
{
    return card->findChild<QLabel *>(QStringLiteral("entryChipLabel"))->text();
}

TEST(TyreDefectDetailsPanel, NumbersTicksAndOffersRemovalByTheEntriesItShows)
{
    struct Case
    {
        const char *name;
        QList<TyreDefectEntry> entries;
        QStringList chips;
        bool removable;
        bool canAdd;
    };
    // Seven entries on seven different positions use up what can be chosen, so the add button must
    // be off.
    QList<TyreDefectEntry> seven;
    for (const QString &position : TyreChecklistHelper::defectPositionOrder().mid(0, 7))
        seven.append(tyreEntry(position, "Cut"));
    // Chips count from 1 in list order. The tick needs both a position and a description that is
    // more than spaces: "Cut" without a position gets none, nor does "   " at Nearside front. A
    // lone entry cannot be removed.
    const Case cases[] = {
        {"one without a position", {tyreEntry(std::nullopt, "Cut")}, {"Tyre 1"}, false, true},
        {"blank description and a complete one",
         {tyreEntry(QStringLiteral("Nearside front"), "   "),
          tyreEntry(QStringLiteral("Offside front"), "Bulge")},
         {"Tyre 1", "✓ Tyre 2"},
         true,
         true},
        {"one a position",
         seven,
         {"✓ Tyre 1", "✓ Tyre 2", "✓ Tyre 3", "✓ Tyre 4", "✓ Tyre 5", "✓ Tyre 6", "✓ Tyre 7"},
         true,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelCalls calls;
        TyreDefectDetailsPanel panel(QStringLiteral("tyres"), tyreLabels(), c.entries,
                                     calls.actions());
        panel.show();
        QStringList chips;
        for (TyreDefectEntryCard *card : panel.cards()) {
            chips.append(chipOf(card));
            // Asks whether the button would show within the panel, so the answer does not hang on
            // the window really being on screen.
            EXPECT_EQ(card->findChild<QToolButton *>(QStringLiteral("removeEntryButton"))
                          ->isVisibleTo(&panel),
                      c.removable);
        }
        EXPECT_EQ(chips, c.chips);
        auto *add = panel.findChild<QPushButton *>(QStringLiteral("addEntryButton"));
        EXPECT_EQ(add->text(), QStringLiteral("Add another tyre"));
        EXPECT_EQ(add->isEnabled(), c.canAdd);
        // Clicked even when disabled; the log must then stay empty.
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_EQ(calls.log, c.canAdd ? QStringList{"add"} : QStringList());
    }
}

TEST(TyreDefectDetailsPanel, TheAddTileReadsByThePhotosAndGoesAtThree)
{
    struct Case
    {
        int photos;
        const char *tile;
        bool removeAll;
    };
    // A null tile text means no add tile at all, which is the case once the three photos allowed
    // are there.
    for (const Case &c : {Case{0, "Add photo", false}, Case{1, "Add more", true},
                          Case{2, "Add more", true}, Case{3, nullptr, true}}) {
        SCOPED_TRACE(c.photos);
        PanelCalls calls;
        TyreDefectDetailsPanel panel(QStringLiteral("tyres"), tyreLabels(),
                                     {tyreEntry(QStringLiteral("Nearside front"), "Cut", c.photos)},
                                     calls.actions());
        panel.show();
        EXPECT_EQ(panel.findChildren<PhotoThumbnail *>().size(), c.photos);
        auto *tile = panel.findChild<AddPhotoTile *>();
        EXPECT_EQ(tile != nullptr, c.tile != nullptr);
        if (tile) {
            EXPECT_EQ(tile->text(), QString::fromLatin1(c.tile));
            // The accessible name stays the same even when the visible text turns to "Add more".
            EXPECT_EQ(tile->accessibleName(), QStringLiteral("Add photo"));
            QTest::mouseClick(tile, Qt::LeftButton);
            EXPECT_EQ(calls.log, QStringList{"photos 0"});
        }
        EXPECT_EQ(panel.findChild<QPushButton *>(QStringLiteral("removeAllPhotosButton"))
                      ->isVisibleTo(&panel),
                  c.removeAll);
        EXPECT_EQ(panel.findChild<QLabel *>(QStringLiteral("photoNoteLabel"))->text(),
                  QStringLiteral("Optional · up to 3 per tyre"));
    }
}

TEST(TyreDefectDetailsPanel, EveryControlTellsTheOwnerForItsOwnEntry)
{
    PanelCalls calls;
    const QList<TyreDefectEntry> entries{tyreEntry(QStringLiteral("Nearside front"), "Cut"),
                                         tyreEntry(std::nullopt, "", 2)};
    TyreDefectDetailsPanel panel(QStringLiteral("tyres"), tyreLabels(), entries, calls.actions());
    panel.show();
    // Everything below is done on the second card, so every index in the log must be 1; a control
    // tied to the wrong card would log 0.
    TyreDefectEntryCard *second = panel.cards().at(1);

    auto *picker = second->findChild<QComboBox *>(QStringLiteral("positionCombo"));
    QStringList offered;
    for (int i = 0; i < picker->count(); ++i)
        offered.append(picker->itemText(i));
    EXPECT_FALSE(offered.contains(QStringLiteral("Nearside front")))
        << "a position the first entry holds is not offered to the second";
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(picker->placeholderText(), QStringLiteral("Select tyre"));
    // Stops here if the first row differs, as the key press below is expected to choose it.
    ASSERT_EQ(picker->itemText(0), QStringLiteral("Offside front"));
    picker->setFocus();
    // From no choice, index -1, one press of Down goes to row 0 and gives the first "changed 1".
    QTest::keyClick(picker, Qt::Key_Down);

    auto *description = second->findChild<QPlainTextEdit *>(QStringLiteral("descriptionEdit"));
    description->setFocus();
    // Two letters give two reports, one for each key, so the log holds three "changed 1" lines in
    // all.
    QTest::keyClicks(description, "Bu");

    QList<PhotoThumbnail *> thumbnails = second->findChildren<PhotoThumbnail *>();
    ASSERT_EQ(thumbnails.size(), 2);
    EXPECT_EQ(thumbnails.at(1)->picture().size(), QSize(88, 88)) << "cropped to the square";
    // The recorder only logs and never hands back new entries, so the card keeps both photos and
    // the remove-all button is still there to be clicked next.
    QTest::mouseClick(thumbnails.at(1)->removeButton(), Qt::LeftButton);
    QTest::mouseClick(second->findChild<QPushButton *>(QStringLiteral("removeAllPhotosButton")),
                      Qt::LeftButton);
    QTest::mouseClick(second->findChild<QToolButton *>(QStringLiteral("removeEntryButton")),
                      Qt::LeftButton);
    EXPECT_EQ(calls.log,
              QStringList({"changed 1", "changed 1", "changed 1", "remove photo 1 1",
                           "remove all 1", "remove 1"}));
    ASSERT_EQ(calls.changed.size(), 3);
    EXPECT_EQ(calls.changed.at(0).tyrePosition, QStringLiteral("Offside front"));
    EXPECT_EQ(calls.changed.at(2).description, QStringLiteral("Bu"));
    // The reported entry is the whole entry with the edit applied, not just the field that
    // changed.
    EXPECT_EQ(calls.changed.at(2).photos.size(), 2) << "an edit keeps the entry's photos";
}

TEST(TyreDefectDetailsPanel, OnlyTheVehiclesOwnTyresAreOfferedNamedAsItsTreadStepNamesThem)
{
    const struct
    {
        const char *name;
        // The first flag stands for twin rear wheels and the second for a spare, as the case names
        // and their lists show.
        TyreLayout layout;
        QStringList offered;
    } cases[] = {
        {"single rear wheels, no spare",
         {false, false},
         {"Nearside front", "Offside front", "Nearside rear", "Offside rear"}},
        {"twin rear wheels",
         {true, false},
         {"Nearside front", "Offside front", "Nearside rear outer", "Offside rear outer",
          "Nearside rear inner", "Offside rear inner"}},
        {"a spare",
         {false, true},
         {"Nearside front", "Offside front", "Nearside rear", "Offside rear", "Spare wheel"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PanelCalls calls;
        TyreDefectDetailsPanel panel(QStringLiteral("tyres"), tyreLabels(),
                                     {tyreEntry(std::nullopt, "")}, calls.actions(), c.layout);
        panel.show();
        auto *picker = panel.findChild<QComboBox *>(QStringLiteral("positionCombo"));
        ASSERT_NE(picker, nullptr);
        QStringList offered;
        for (int i = 0; i < picker->count(); ++i)
            offered.append(picker->itemText(i));
        // Compares the whole list, so the order counts too. With single rear wheels the name drops
        // "outer", while twin wheels are told apart as outer and inner.
        EXPECT_EQ(offered, c.offered);
    }

    // The rear tyre of a single-wheeled vehicle is kept by its one stored name.
    PanelCalls calls;
    TyreDefectDetailsPanel panel(QStringLiteral("tyres"), tyreLabels(),
                                 {tyreEntry(std::nullopt, "")}, calls.actions(), {false, false});
    panel.show();
    auto *picker = panel.findChild<QComboBox *>(QStringLiteral("positionCombo"));
    picker->setFocus();
    // Three presses from no choice go to rows 0, 1 and 2: Nearside front, Offside front, Nearside
    // rear. The last report is therefore the rear tyre.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(picker, Qt::Key_Down);
    ASSERT_FALSE(calls.changed.isEmpty());
    // What is stored is the full position name, though the driver saw the shorter "Nearside rear".
    EXPECT_EQ(calls.changed.last().tyrePosition, QStringLiteral("Nearside rear outer"));
    // Handing the stored name back must show the short one again, or a saved entry would look as
    // if it had no position or a different one.
    panel.setEntries({calls.changed.last()});
    EXPECT_EQ(panel.findChild<QComboBox *>(QStringLiteral("positionCombo"))->currentText(),
              QStringLiteral("Nearside rear"));
}

// The phone build's widgets while it lives, whatever the case ends with.
struct TyrePanelOnPhone
{
    TyrePanelOnPhone() { setBuildTargetPlatformForTests(TargetPlatform::phone); }
    // Clears the override in the destructor, so later tests get the normal platform even when an
    // assertion leaves the test early.
    ~TyrePanelOnPhone() { setBuildTargetPlatformForTests(std::nullopt); }
    // Not copyable, since a copy going out of scope would clear the override while the first one
    // still needs it.
    TyrePanelOnPhone(const TyrePanelOnPhone &) = delete;
    TyrePanelOnPhone &operator=(const TyrePanelOnPhone &) = delete;
};

TEST(TyreDefectDetailsPanel, OnThePhoneThePositionIsChosenFromTheTouchSheet)
{
    // Set before the panel is built and, being declared first, undone after everything else here
    // is gone.
    const TyrePanelOnPhone phone;
    PanelCalls calls;
    QString chosen;
    {
        // The window lives in an inner block, so the recorder and the chosen name outlive it and
        // are checked once it is destroyed.
        QWidget window;
        window.resize(412, 880);
        auto *layout = new QVBoxLayout(&window);
        auto *panel = new TyreDefectDetailsPanel(QStringLiteral("tyres"), tyreLabels(),
                                                 {tyreEntry(std::nullopt, "")}, calls.actions());
        layout->addWidget(panel);
        window.show();
        auto *picker = panel->findChild<QComboBox *>(QStringLiteral("positionCombo"));
        ASSERT_NE(picker, nullptr);
        testsupport::clickInWindow(picker);
        platform::ui::PickerSheet *sheet = nullptr;
        // The sheet is looked for under the window, not under the field, and may need some turns
        // of the event loop before it shows.
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            sheet = window.findChild<platform::ui::PickerSheet *>();
            return sheet != nullptr && sheet->isVisible();
        }));
        // The combo box's own list must stay closed, or two choosers would be open at once.
        EXPECT_FALSE(picker->view()->isVisible());
        EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("pickerSheetTitle"))->text(),
                  QStringLiteral("Which tyre?"));
        const QList<QPushButton *> rows
            = sheet->findChildren<QPushButton *>(QStringLiteral("pickerSheetOption"));
        QStringList offered;
        for (int i = 0; i < picker->count(); ++i)
            offered.append(picker->itemText(i));
        QStringList shown;
        for (const QPushButton *row : rows)
            shown.append(row->accessibleName());
        EXPECT_EQ(shown, offered) << "the sheet offers the field's positions";
        ASSERT_GE(rows.size(), 2);
        // The second row is taken, so code that always picked the first would fail. The name is
        // copied because the row is destroyed with the window.
        chosen = rows.at(1)->accessibleName();
        testsupport::clickInWindow(rows.at(1));
        ASSERT_TRUE(testsupport::pumpUntil([&] { return !calls.changed.isEmpty(); }));
    }
    EXPECT_EQ(calls.log, QStringList{"changed 0"});
    EXPECT_EQ(calls.changed.at(0).tyrePosition, chosen);
}

TEST(TyreDefectDetailsPanel, TheOwnersRebuildLeavesTheTypingAloneAndShowsWhatChanged)
{
    PanelCalls calls;
    TyreDefectDetailsPanel panel(QStringLiteral("tyres"), tyreLabels(),
                                 {tyreEntry(QStringLiteral("Nearside front"), "")},
                                 calls.actions());
    panel.show();
    auto *description
        = panel.cards().at(0)->findChild<QPlainTextEdit *>(QStringLiteral("descriptionEdit"));
    // The key presses go to this field, and the focus check further down needs it to have had the
    // focus to begin with.
    description->setFocus();
    // The owner as the checklist screen is: each change comes back as the new entries.
    QObject::connect(description, &QPlainTextEdit::textChanged, &panel,
                     [&] { panel.setEntries({calls.changed.last()}); });
    // Each letter goes round the loop: the panel reports the edit, the test hands that entry back.
    // The slot reads changed.last(), so the report has to come first; Qt runs slots in the order
    // they were connected, and the card was built earlier.
    QTest::keyClicks(description, "Worn");
    EXPECT_EQ(description->toPlainText(), QStringLiteral("Worn"));
    // Resetting the text on each rebuild would put the caret back at 0, and "Worn" would come out
    // as "nroW". Caret 4 shows that the field was left alone.
    EXPECT_EQ(description->textCursor().position(), 4);
    EXPECT_EQ(panel.cards().at(0)->findChild<QPlainTextEdit *>(QStringLiteral("descriptionEdit")),
              description)
        << "the same field, not a new one";
    // This is the panel's own record of its focused child, so it holds even if the window is not
    // the active one.
    EXPECT_EQ(panel.focusWidget(), description);
    // The position was there from the start, so the typed description completes the entry and
    // brings the tick.
    EXPECT_EQ(chipOf(panel.cards().at(0)), QStringLiteral("✓ Tyre 1"));

    // A restored draft reaches the field that was built empty.
    panel.setEntries({tyreEntry(QStringLiteral("Nearside front"), "Sidewall cut", 1),
                      tyreEntry(std::nullopt, "")});
    EXPECT_EQ(description->toPlainText(), QStringLiteral("Sidewall cut"));
    // The list grew from one entry to two, so a rebuild must add a card as well as refresh the
    // first.
    EXPECT_EQ(panel.cards().size(), 2);
    EXPECT_EQ(panel.cards().at(0)->findChildren<PhotoThumbnail *>().size(), 1);
    // The new entry has neither position nor description, so it is numbered but gets no tick.
    EXPECT_EQ(chipOf(panel.cards().at(1)), QStringLiteral("Tyre 2"));
}

} // namespace

} // namespace tyre_defect_details_panel_test
